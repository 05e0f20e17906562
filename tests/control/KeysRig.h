#pragma once
// A session with the musician's key handlers registered, two in-memory
// devices (accompaniment device 0, melody device 1), the virtual clock, a
// view that remembers what it was told, and helpers that press keys the
// way the window hands them over: KeyDown, then KeyUp, to the window first
// and then to the focused control.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/keys/Keys.h"
#include "support/RecordingView.h"
#include "support/SentMessages.h"
#include "support/SessionRig.h"

namespace lyravo::test {

// One line of a test song.
struct Line {
  std::string kind;
  long note = 0;
  long delayMs = 0;
  long longStart = 0;
  long longEnd = 0;
};

class KeysRig : public SessionRig<RecordingView> {
 public:
  KeysRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    session.screen.screenState = 14;
    timeOfDay.seconds = 100.0;
    view.unscriptedAnswer = app::Answer::Ok;
    keepVelocities();
    control::keys::registerKeyHandlers(session);
  }

  // A song of phrases: line 1 is the preamble's "FR" marker, each phrase
  // starts with its own "FR" line. Returns the first line of each phrase.
  std::vector<long> setSong(const std::vector<std::vector<Line>>& phrases) {
    auto& song = session.song;
    song.events.assign(1, song::Event{});
    song.sectionStart.assign(1, 0);
    song.sectionOrdinal.assign(1, 0);
    std::vector<long> starts;
    auto add = [&](const Line& l) {
      song::Event e;
      e.kind = l.kind;
      e.staff = 1;
      e.note = l.note;
      e.velocity = 64;
      e.delay = e.delayMs = l.delayMs;
      e.longStartMark = l.longStart;
      e.longEndMark = l.longEnd;
      e.redirect = static_cast<long>(song.events.size());
      song.events.push_back(e);
    };
    add({"FR"});
    song.sectionStart.push_back(1);
    song.sectionOrdinal.push_back(0);
    int ordinal = 0;
    for (const auto& phrase : phrases) {
      starts.push_back(static_cast<long>(song.events.size()));
      song.sectionStart.push_back(static_cast<long>(song.events.size()));
      song.sectionOrdinal.push_back(++ordinal);
      add({"FR"});
      for (const auto& l : phrase) add(l);
    }
    song.eventCount = static_cast<long>(song.events.size()) - 1;
    song.sectionOrdinalA = song.sectionOrdinal;
    song.sectionCount = static_cast<int>(song.sectionStart.size()) - 1;
    song.currentSection = 2;
    song.currentLine = starts.empty() ? 1 : starts.front();
    song.songSource = song::SongSource::Own;
    song.staffList = {0, 1, 101, 102};
    song.staffCount = 1;
    return starts;
  }

  // A full stroke; Space on the focused Play button also clicks it.
  void stroke(int key, int shift = 0, const std::string& focused = "cmdPlay") {
    keyDown(key, shift, focused);
    keyUp(key, shift, focused);
    if (key == 32 && focused == "cmdPlay") session.events.raise("cmdPlay", app::ControlEvent::Click);
  }
  void space() { stroke(32); }
  void mouse(app::ControlEvent e, int button, const std::string& control = "frmMain") {
    app::EventArgs a;
    a.button = button;
    session.events.raise(control, e, a);
  }
  void footPress() {
    mouse(app::ControlEvent::MouseDown, 2);
    mouse(app::ControlEvent::MouseUp, 2);
  }

  std::vector<midi::SentMessage> noteOns() const { return noteOnsOf(devices); }
  bool sentNoteOn(int note) const {
    for (const auto& m : noteOns()) {
      if (m.data1 == note) return true;
    }
    return false;
  }
  int soundingNotes() const { return soundingNotesOf(devices); }
  int openDevices() const { return devices.openCount(0) + devices.openCount(1); }
};

}  // namespace lyravo::test
