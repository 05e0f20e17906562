/*
 * Looks up children and attributes of an element by linear scan in document order. The first match
 * wins when names repeat, and a missing child or attribute gives null or an empty view rather than
 * an error.
 */
#include "platform/xml/XmlTree.h"

namespace lyravo::xml {

const Element* Element::child(std::string_view childName) const {
  for (const Element& c : children) {
    if (c.name == childName) return &c;
  }
  return nullptr;
}

std::string_view Element::childText(std::string_view childName) const {
  const Element* c = child(childName);
  // An empty child and a missing one both give an empty view; use child() to tell them apart.
  return c != nullptr ? std::string_view(c->text) : std::string_view();
}

std::string_view Element::attribute(std::string_view attributeName) const {
  for (const auto& [name, value] : attributes) {
    if (name == attributeName) return value;
  }
  return {};
}

bool Element::hasAttribute(std::string_view attributeName) const {
  for (const auto& a : attributes) {
    if (a.first == attributeName) return true;
  }
  return false;
}

}  // namespace lyravo::xml
