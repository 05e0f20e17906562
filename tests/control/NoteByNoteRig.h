#pragma once
// A session with the note-by-note mode and the musician's keys registered,
// two in-memory devices, the virtual clock and a view that keeps its list
// boxes, so that the tests read the note list as the musician sees it.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/keys/Keys.h"
#include "control/notebynote/NoteByNote.h"
#include "control/song/LoadPipeline.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"

namespace lyravo::test {

class NoteByNoteRig : public SessionRig<RecordingView> {
 public:
  NoteByNoteRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    view.unscriptedAnswer = app::Answer::Ok;
    session.screen.screenState = 14;
    keepVelocities();
    control::keys::registerKeyHandlers(session);
    npn = std::make_unique<control::notebynote::NoteByNote>(session);
  }

  bool load(const std::string& name) {
    const std::string path = std::string(LYRAVO_TEST_DATA) + "/songs/" + name;
    return song::loadSongFile(session, path, song::LoadStage::Expanded).ok();
  }
  bool loadDemo(const std::string& name) {
    const std::string path = std::string(LYRAVO_DATA_DIR) + "/songs/" + name;
    return song::loadSongFile(session, path, song::LoadStage::Expanded).ok();
  }
  void open() {
    session.screen.screenState = 14;
    session.events.raise("cmdNoteParNote", app::ControlEvent::Click);
  }

  // A key release as the window hands it over: the window first, then the
  // list, which holds the focus in this mode.
  void key(int code, int shift = 0) {
    app::EventArgs a;
    a.keyCode = code;
    a.shift = shift;
    session.events.raise("frmMain", app::ControlEvent::KeyUp, a);
    if (!a.handled) session.events.raise("lstListe", app::ControlEvent::KeyUp, a);
  }
  void character(int code) {
    app::EventArgs a;
    a.keyCode = code;
    session.events.raise("frmMain", app::ControlEvent::KeyPress, a);
    if (!a.handled) session.events.raise("lstListe", app::ControlEvent::KeyPress, a);
  }
  void click(const std::string& control) { session.events.raise(control, app::ControlEvent::Click); }

  const std::vector<std::string>& list() const { return view.items("lstListe"); }
  int selection() const { return view.listIndex("lstListe"); }
  std::string selected() const { return view.listItem("lstListe", selection()); }
  void select(int line) { view.setListIndex("lstListe", line); }
  // The first list line that begins with / contains `text`; -1 when none.
  int lineWith(const std::string& text) const {
    for (std::size_t i = 0; i < list().size(); ++i) {
      if (list()[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  long eventOf(int line) const { return npn->LocaliserSurListe(line); }
  song::Event& event(long line) { return session.song.at(line); }

  // Note-on messages sent, in order.
  std::vector<int> notesOn() const {
    std::vector<int> out;
    for (const auto& m : devices.sent()) {
      if ((m.status & 0xF0) == 0x90 && m.data2 > 0) out.push_back(m.data1);
    }
    return out;
  }

  std::unique_ptr<control::notebynote::NoteByNote> npn;
};

}  // namespace lyravo::test
