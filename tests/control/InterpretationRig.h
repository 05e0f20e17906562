#pragma once
// A session with the interpretation dialogues, the sound panels and the
// closing of the small dialogues, on two in-memory devices, the virtual
// clock and a view that keeps texts, lists, slider values and message
// boxes. A demo song is copied into a folder of its own, so that the
// interpretations written beside it go away with the test.
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>

#include "control/ModesRig.h"
#include "control/interpretation/InterpretationDialogs.h"
#include "control/sound/SoundPanels.h"
#include "control/song/CloseDialog.h"
#include "control/song/Interpretations.h"

namespace lyravo::test {

class InterpretationView : public ListView {
 public:
  void removeListItem(std::string_view l, int i) override {
    auto& items = lists[std::string(l)];
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    items.erase(items.begin() + i);
    if (listIndex(l) >= static_cast<int>(items.size())) index[std::string(l)] = -1;
  }
  void setValue(std::string_view c, int v) override { values[std::string(c)] = v; }
  int value(std::string_view c) const override {
    auto it = values.find(std::string(c));
    return it == values.end() ? 0 : it->second;
  }
  void setClipboardText(std::string_view t) override { clipboard = std::string(t); }
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons b) override {
    boxes.push_back(std::string(text) + "|" + std::string(title));
    if (answers.empty()) return b == app::Buttons::YesNo ? app::Answer::Yes : app::Answer::Ok;
    const app::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  std::map<std::string, int> values;
  std::string clipboard;
  std::deque<app::Answer> answers;
};

class InterpretationRig : public SessionRig<InterpretationView> {
 public:
  explicit InterpretationRig(const std::string& demo = "Frere Jacques.q@n")
      : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    app::registerShellHandlers(session);
    std::filesystem::create_directories(folder);
    songPath = (folder / demo).string();
    std::filesystem::copy_file(std::string(LYRAVO_DATA_DIR) + "/songs/" + demo, songPath);
  }
  ~InterpretationRig() { std::filesystem::remove_all(folder); }

  // Opens the song as the musician does; the choice dialogue opens when
  // interpretations exist.
  bool load() { return song::loadSongFile(session, songPath).ok(); }
  std::string songName() const { return session.song.songName; }
  std::string qun(char letter) const { return song::interpretationPath(songName(), letter); }
  // Writes interpretation `letter` of the current settings, as a save would.
  void writeCurrent(char letter) {
    ASSERT_TRUE(song::writeInterpretationFile(qun(letter), song::captureInterpretation(session)));
  }

  void click(const std::string& control) { session.events.raise(control, app::ControlEvent::Click); }
  void pick(const std::string& list, int i) {
    view.setListIndex(list, i);
    click(list);
  }
  // A slider moved to `value`: dragged (scroll), then released (change).
  void slide(const std::string& slider, int value) {
    view.setValue(slider, value);
    session.events.raise(slider, app::ControlEvent::Scroll);
    session.events.raise(slider, app::ControlEvent::Change);
  }
  bool type(const std::string& control, int character) {
    app::EventArgs a;
    a.keyCode = character;
    session.events.raise(control, app::ControlEvent::KeyPress, a);
    return a.handled;
  }
  int state() const { return session.screen.screenState; }
  song::Song& song() { return session.song; }

  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("lyravo-interp-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::string songPath;
  control::interpretation::InterpretationDialogs dialogs{session};
  control::sound::SoundPanels panels{session};
  song::DialogCloser closer{session};
};

}  // namespace lyravo::test
