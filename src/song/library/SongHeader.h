#pragma once
// Title and author of a song file, as the song lists show them: the title is
// the first record up to its staff composition ("+="), the author the second.
#include <filesystem>
#include <optional>
#include <string>

namespace lyravo::song::library {

struct SongHeader {
  std::string title;   // UTF-8
  std::string author;  // UTF-8
};

// The title without the staff composition that may follow "+=".
std::string titleWithoutComposition(std::string title);

// Reads the first two records of a song file (Windows-1252 on disk).
// Nothing when the file cannot be opened or has fewer than two lines.
std::optional<SongHeader> readSongHeader(const std::filesystem::path& file);

}  // namespace lyravo::song::library
