#pragma once
// Song folders for the library tests: files written and read back, and a
// minimal song file. The folders themselves are support/TempFolder.h; the
// view is support/RecordingView.h.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/RecordingView.h"
#include "support/TempFolder.h"

namespace lyravo::test {

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A minimal song file whose header gives `title` (Windows-1252 bytes, may
// carry "+=" and a staff composition) and `author`.
inline std::string songFile(const std::string& title, const std::string& author) {
  return "\"" + title + "\"\r\n\"" + author +
         "\"\r\n\"2\"\r\n\"2\"\r\n\"\"\r\n\"\"\r\n\"1\"\r\n\"FinDePRM\"\r\n"
         "\"1 FM   76 64    120\"\r\n\"1 nFM  76  0      0\"\r\n\"FinDesNotes\"\r\n";
}

}  // namespace lyravo::test
