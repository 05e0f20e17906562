#pragma once
// A whole file read into memory, refused beyond a size: files the program
// opens (MIDI files, scores) are small, and a huge or endless one must not
// take the memory before anything says no.
//
//   const files::BoundedRead r = files::readBounded(path, kMaxMidiFileBytes);
//   if (r.error != files::BoundedReadError::None) ...
#include <cstdint>
#include <string>
#include <vector>

namespace lyravo::files {

enum class BoundedReadError { None, CannotRead, TooLarge };

struct BoundedRead {
  std::vector<std::uint8_t> bytes;
  BoundedReadError error = BoundedReadError::None;
};

[[nodiscard]] BoundedRead readBounded(const std::string& path, std::uintmax_t maxBytes);

}  // namespace lyravo::files
