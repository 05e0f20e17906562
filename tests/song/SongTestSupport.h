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

class SongView : public app::View {
 public:
  struct Box {
    std::string text, title;
  };
  void setText(std::string_view c, std::string_view t) override { texts[std::string(c)] = std::string(t); }
  std::string text(std::string_view c) const override {
    auto it = texts.find(std::string(c));
    return it == texts.end() ? std::string() : it->second;
  }
  void setChecked(std::string_view c, bool v) override { checked[std::string(c)] = v; }
  bool isChecked(std::string_view c) const override {
    auto it = checked.find(std::string(c));
    return it != checked.end() && it->second;
  }
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons) override {
    boxes.push_back({std::string(text), std::string(title)});
    return app::Answer::Ok;
  }
  void clearList(std::string_view) override { items.clear(), index = -1; }
  void addListItem(std::string_view, std::string_view item) override { items.emplace_back(item); }
  int listCount(std::string_view) const override { return static_cast<int>(items.size()); }
  std::string listItem(std::string_view, int i) const override {
    return i >= 0 && i < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(i)] : std::string();
  }
  int listIndex(std::string_view) const override { return index; }
  void setListIndex(std::string_view, int i) override { index = i; }
  void setListTopIndex(std::string_view, int i) override { top = i; }
  void setFocus(std::string_view c) override { focus = std::string(c); }
  void setValue(std::string_view c, int v) override { values[std::string(c)] = v; }
  int value(std::string_view c) const override {
    auto it = values.find(std::string(c));
    return it == values.end() ? 0 : it->second;
  }

  std::map<std::string, std::string> texts;
  std::map<std::string, bool> checked;
  std::map<std::string, int> values;
  std::vector<Box> boxes;
  std::vector<std::string> items;  // lstChoix, the only list these tests use
  int index = -1, top = -1;
  std::string focus;
};

struct SongSession {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  audio::NullWavePlayer wave;
  SongView view;
  app::Session session{app::Platform{devices, timer, wave, view}};

  SongSession() {
    // Recognisable texts for the messages the loader shows.
    for (int n : {69, 73, 74, 228, 251, 971, 1230, 1231}) session.messages.at(n) = "M" + std::to_string(n);
    session.screen.screenState = 4;
  }
  song::Song& song() { return session.song; }
};

}  // namespace lyravo::test
