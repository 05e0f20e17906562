#pragma once
// The text of song files written by tests and benchmarks: one note line in
// the fixed columns the song reader expects.
#include <cstdio>
#include <string>

namespace lyravo::test {

inline std::string noteLine(int staff, const char* kind, int note, int velocity, long delay) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "\"%2d%-5s%3d%3d%7ld\"\r\n", staff, kind, note, velocity, delay);
  return buf;
}

}  // namespace lyravo::test
