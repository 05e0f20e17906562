#pragma once
// The first lines of a file, read without the cost of a stream: the song
// lists read the title and author of every song of a folder at each
// opening, and twenty thousand stream objects cost more than the reading.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace lyravo::files {

// A bound that no header line of ours reaches; a longer one is cut there.
inline constexpr std::size_t kLeadingLinesLimit = 1 << 20;

// The bytes of `file` up to and including its `lineCount`-th '\n', or the
// whole file when it has fewer, read at most up to `limit` bytes. Nothing
// when the file cannot be opened or read.
std::optional<std::string> readLeadingLines(const std::filesystem::path& file, int lineCount,
                                            std::size_t limit = kLeadingLinesLimit);

}  // namespace lyravo::files
