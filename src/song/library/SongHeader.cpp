#include "song/library/SongHeader.h"

#include <fstream>

#include "platform/text/Cp1252.h"
#include "song/library/Records.h"

namespace lyravo::song::library {

std::string titleWithoutComposition(std::string title) {
  auto cut = title.find("+=");
  if (cut != std::string::npos) title.erase(cut);
  return title;
}

std::optional<SongHeader> readSongHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string first;
  std::string second;
  if (!std::getline(in, first) || !std::getline(in, second)) return std::nullopt;
  SongHeader header;
  header.title = text::cp1252ToUtf8(titleWithoutComposition(decodeRecord(first)));
  header.author = text::cp1252ToUtf8(decodeRecord(second));
  return header;
}

}  // namespace lyravo::song::library
