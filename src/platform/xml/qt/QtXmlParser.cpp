/*
 * Builds the element tree from QXmlStreamReader tokens, keeping a stack of open elements and their
 * pending text. Each text is trimmed and stored when its element closes. Exceeding the element
 * count or depth, a second root or a reader error stops the parse, and on any error the partial
 * tree is dropped.
 */
#include "platform/xml/qt/QtXmlParser.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <vector>

namespace lyravo::xml::qt {

namespace {

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace

Document parseXml(std::string_view text, const Limits& limits) {
  Document doc;
  // Wraps the caller's bytes without copying; `text` only needs to live until this function
  // returns.
  const QByteArray bytes = QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size()));
  QXmlStreamReader reader(bytes);
  // Open elements, innermost last; the root is built in place.
  std::vector<Element*> open;
  // Parallel to `open`: one text buffer per open element, pushed and popped together with it.
  std::vector<std::string> pendingText;
  std::size_t elements = 0;
  bool rootSeen = false;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (++elements > limits.maxElements) {
        doc.error = "more than " + std::to_string(limits.maxElements) + " elements";
        break;
      }
      // Checked before pushing: with maxDepth 64, the 65th nested level is refused.
      if (static_cast<int>(open.size()) >= limits.maxDepth) {
        doc.error = "elements nested more than " + std::to_string(limits.maxDepth) + " deep";
        break;
      }
      Element* e = nullptr;
      if (open.empty()) {
        if (rootSeen) {
          doc.error = "a second root element";
          break;
        }
        rootSeen = true;
        e = &doc.root;
      } else {
        // Pointers in `open` stay valid: only the innermost element's children grow, and none of
        // those children is open.
        e = &open.back()->children.emplace_back();
      }
      e->name = reader.name().toUtf8().toStdString();
      const QXmlStreamAttributes attributes = reader.attributes();
      e->attributes.reserve(static_cast<std::size_t>(attributes.size()));
      for (const QXmlStreamAttribute& a : attributes) {
        e->attributes.emplace_back(a.name().toUtf8().toStdString(), a.value().toUtf8().toStdString());
      }
      open.push_back(e);
      pendingText.emplace_back();
    } else if (token == QXmlStreamReader::EndElement) {
      // Stops on an end tag with no matching open element instead of popping an empty stack.
      if (open.empty()) break;
      open.back()->text = trimmed(pendingText.back());
      open.pop_back();
      pendingText.pop_back();
    } else if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference) {
      // The blanks that lay the elements out are no text of theirs.
      if (!pendingText.empty() && !reader.isWhitespace()) pendingText.back() += reader.text().toUtf8().toStdString();
    }
  }
  if (doc.error.empty() && reader.hasError()) {
    // Only the first error is kept: a limit error set inside the loop is not overwritten by the
    // reader's own.
    doc.error = "line " + std::to_string(reader.lineNumber()) + ": " + reader.errorString().toStdString();
  }
  if (doc.error.empty() && !rootSeen) doc.error = "no element";
  // Callers see either a full tree or an empty root with a message, never a partial tree.
  if (!doc.ok()) doc.root = Element{};
  return doc;
}

}  // namespace lyravo::xml::qt
