#include "song/library/Records.h"

#include "base/Text.h"

namespace lyravo::song::library {
namespace {

using base::isBlank;
using base::trimBlanks;

}  // namespace

std::string decodeRecord(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::string_view rest = line;
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    // Up to the last quote, so that a title holding a quote survives the
    // round trip; a line cut short before its closing quote keeps what it has.
    auto close = rest.rfind('"');
    return std::string(close == std::string_view::npos ? rest : rest.substr(0, close));
  }
  auto comma = rest.find(',');
  return std::string(trimBlanks(comma == std::string_view::npos ? rest : rest.substr(0, comma)));
}

std::string encodeRecord(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  out += '"';
  out += text;
  out += "\"\r\n";
  return out;
}

}  // namespace lyravo::song::library
