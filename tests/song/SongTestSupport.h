#pragma once
// A headless session for the song-loading tests: in-memory devices, a
// virtual clock, a wave player that plays nothing, and a view that records
// the message boxes, texts and list of the tempo panel.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "support/RecordingView.h"

namespace lyravo::test {

inline std::string songFixture(const std::string& name) { return std::string(LYRAVO_TEST_DATA) + "/songs/" + name; }
inline std::string demoSong(const std::string& name) { return std::string(LYRAVO_DATA_DIR) + "/songs/" + name; }

inline std::vector<std::string> demoSongs() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(std::string(LYRAVO_DATA_DIR) + "/songs")) {
    if (e.path().extension() == ".q@n") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SongSession {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  RecordingView view;
  app::Session session{app::Platform{devices, timer, wave, view}};

  SongSession() {
    view.unscriptedAnswer = app::Answer::Ok;
    // Recognisable texts for the messages the loader shows.
    for (int n : {69, 73, 74, 228, 251, 870, 971, 1230, 1231}) session.messages.at(n) = "M" + std::to_string(n);
    session.screen.screenState = 4;
  }
  song::Song& song() { return session.song; }
};

}  // namespace lyravo::test
