#pragma once
// Parsing shared by the wave players: the command words and the device type
// are compared without regard to case ("close" is also written "Close").
#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

namespace lyravo::audio {

enum class WaveCommand { kUnknown, kOpen, kPlay, kStop, kClose };

inline std::string lowerAscii(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

inline WaveCommand parseWaveCommand(const std::string& word) {
  const std::string w = lowerAscii(word);
  if (w == "open") return WaveCommand::kOpen;
  if (w == "play") return WaveCommand::kPlay;
  if (w == "stop") return WaveCommand::kStop;
  if (w == "close") return WaveCommand::kClose;
  return WaveCommand::kUnknown;
}

// Only wave audio is played; an unset type counts as wave audio.
inline bool isWaveDevice(const std::string& type) { return type.empty() || lowerAscii(type) == "waveaudio"; }

// "open" fails at once for a file that is missing or cannot be read, rather
// than later inside the media framework.
inline bool readableFile(const std::string& path) {
  if (path.empty()) return false;
  std::ifstream f(path, std::ios::binary);
  char c;
  return f.good() && f.read(&c, 1).gcount() == 1;
}

// A wave file begins "RIFF" (or "RF64" when large), its size, then "WAVE".
inline bool isWaveFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  char head[12] = {};
  if (!f.read(head, sizeof head)) return false;
  const std::string riff(head, 4), wave(head + 8, 4);
  return (riff == "RIFF" || riff == "RF64") && wave == "WAVE";
}

}  // namespace lyravo::audio
