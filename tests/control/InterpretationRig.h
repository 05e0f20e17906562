#pragma once
// A session with the interpretation dialogues, the sound panels and the
// closing of the small dialogues, on two in-memory devices, the virtual
// clock and a view that keeps texts, lists, slider values and message
// boxes. A demo song is copied into a folder of its own, so that the
// interpretations written beside it go away with the test.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Shell.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "control/interpretation/InterpretationDialogs.h"
#include "control/sound/SoundPanels.h"
#include "control/song/CloseDialog.h"
#include "control/song/Interpretations.h"
#include "control/song/LoadPipeline.h"

namespace lyravo::test {

// The recording view with the one list operation the delete command needs.
class InterpretationView : public RecordingView {
 public:
  void removeListItem(std::string_view l, int i) override {
    auto& list = lists[std::string(l)];
    if (i < 0 || i >= static_cast<int>(list.size())) return;
    list.erase(list.begin() + i);
    if (listIndex(l) >= static_cast<int>(list.size())) index[std::string(l)] = -1;
  }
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
