#include "song/library/SongHeader.h"

#include <string_view>

#include "platform/files/LeadingLines.h"
#include "platform/text/Cp1252.h"
#include "song/library/Records.h"

namespace lyravo::song::library {
namespace {

// Takes the next line of `rest` without its '\n', as a line reader would:
// a line needs at least one byte (a last line without its line break counts).
std::optional<std::string_view> nextLine(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  const auto end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

}  // namespace

std::string titleWithoutComposition(std::string title) {
  auto cut = title.find("+=");
  if (cut != std::string::npos) title.erase(cut);
  return title;
}

std::optional<SongHeader> readSongHeader(const std::filesystem::path& file) {
  const auto head = files::readLeadingLines(file, 2);
  if (!head) return std::nullopt;
  std::string_view rest = *head;
  const auto first = nextLine(rest);
  const auto second = first ? nextLine(rest) : std::nullopt;
  if (!second) return std::nullopt;
  SongHeader header;
  header.title = text::cp1252ToUtf8(titleWithoutComposition(decodeRecord(*first)));
  header.author = text::cp1252ToUtf8(decodeRecord(*second));
  return header;
}

}  // namespace lyravo::song::library
