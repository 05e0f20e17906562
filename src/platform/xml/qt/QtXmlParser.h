#pragma once
// The XML parser of the program and the command-line tool: Qt's stream
// reader building the element tree of platform/xml/XmlTree.h. External
// entities are never fetched and entity expansion is bounded by Qt.
//
//   song::installMusicXmlImport(session.loadHooks, xml::qt::parseXml);
#include <string_view>

#include "platform/xml/XmlTree.h"

namespace lyravo::xml::qt {

Document parseXml(std::string_view text, const Limits& limits);

}  // namespace lyravo::xml::qt
