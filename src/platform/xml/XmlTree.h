#pragma once
// An XML document as a tree of elements, for the file formats the song
// layer reads from XML (MusicXML scores). The parsing itself is done by a
// backend the program's assembly hands over (Qt's stream reader, see
// platform/xml/qt), so that the song layer stays plain C++.
//
//   const xml::Document doc = parser(bytes, xml::Limits{});
//   if (!doc.ok()) say(doc.error);
//   for (const xml::Element& part : doc.root.children) ...
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lyravo::xml {

struct Element {
  std::string name;  // the local name, without a namespace prefix
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // the character data directly inside, blanks at both ends taken off
  std::vector<Element> children;

  // The first child named `childName`; nullptr when there is none.
  const Element* child(std::string_view childName) const;
  // The text of the first child named `childName`; empty when there is none.
  std::string_view childText(std::string_view childName) const;
  // The value of attribute `attributeName`; empty when it is absent.
  std::string_view attribute(std::string_view attributeName) const;
  bool hasAttribute(std::string_view attributeName) const;
};

// What a wrong or hostile file may make a parser build: beyond these the
// parse stops with an error instead of growing without end.
struct Limits {
  std::size_t maxElements = 4'000'000;
  int maxDepth = 64;
};

struct Document {
  Element root;
  std::string error;  // why the text is not well-formed XML or too large; empty when it parsed
  bool ok() const { return error.empty(); }
};

// Parses `text` (UTF-8 or as its XML declaration says) into a tree.
using Parser = std::function<Document(std::string_view text, const Limits& limits)>;

}  // namespace lyravo::xml
