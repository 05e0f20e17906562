#include "app/Stop.h"

#include <string>

#include "app/Session.h"
#include "base/Colours.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace lyravo::app {

namespace {

using namespace base::colours;

// Numbers as the listing writes them: a leading blank when not negative.
void appendNumber(std::string& out, long n) {
  if (n >= 0) out += ' ';
  out += std::to_string(n);
}

void appendListingLine(std::string& out, long i, const song::Event& e) {
  out += "\r\n";
  appendNumber(out, i);
  out += "     ";
  out += e.kind;
  out += "  ";
  appendNumber(out, e.note);
  out += "  ";
  appendNumber(out, e.velocity);
  out += "  ";
  appendNumber(out, e.delay);
  out += "  ";
  out += e.extras().measureLabel;
  out += "  ";
  out += e.extras().pedalMarks;
  out += "==";
  out += e.extras().pedalAction;
}

}  // namespace

void Interrompre(Session& session) {
  auto& midi = session.midi();
  auto& view = session.view();
  auto& scheduler = session.scheduler();
  auto& song = session.song;

  midi.AllNoteOff();
  view.setBackColor("cmdPlay", kColorWindowBackground);

  if (session.shell.keyboards.keyboardsShown && scheduler.hooks.resetKeyboards) scheduler.hooks.resetKeyboards();

  // The silencing releases the pedals after its slow note-offs, which may
  // still wait: a pedal still down is released after them as well, so that
  // the messages keep their order whether the wait is over or not.
  if (song.songHasPedalMarks) {
    midi.AfterSlowNoteOffs([&midi] { midi.releasePedal(midi::kSustainPedal); });
    view.setBackColor("lblArriere", kColorWindowBackground);
    if (scheduler.hooks.clearLiveCapture) scheduler.hooks.clearLiveCapture();
  }
  if (midi.pedalDown(midi::kSoftPedal)) {
    midi.AfterSlowNoteOffs([&midi] { midi.releasePedal(midi::kSoftPedal); });
    view.setBackColor("lblAvant", kColorWindowBackground);
  }

  const bool audio = session.settings.playMode.code() == song::PlayMode::Audio;
  scheduler.halt(audio);

  if (audio) {
    session.platform.wave.command("stop");
    session.platform.wave.command("close");
    session.events.raise("cmdDebut", ControlEvent::Click);
  }

  // The devices close, and the journal empties, once the slow note-offs
  // have left; the window does not wait for them.
  midi.FermerSynthe();
  midi.AfterSlowNoteOffs([&midi] { midi.ClearJournal(); });

  // Lines past the end of the song read as empty lines.
  static const song::Event kEmpty;
  std::string& dump = song.stopDump;
  for (long i = 1; i <= kStopListingLines; ++i) {
    const bool inSong = i <= song.eventCount && i < static_cast<long>(song.events.size());
    appendListingLine(dump, i, inSong ? song.at(i) : kEmpty);
  }
  view.setClipboardText(dump);
}

void cmdPlay_Click(Session& session) {
  auto& screen = session.screen;
  if (screen.screenState == screen::kViolin && screen.swallowPlayClick) {
    screen.swallowPlayClick = false;
    return;
  }
  if (screen.altState == 2) return;
  if (screen.altState == 1) screen.altState = 2;
  auto& view = session.view();
  view.setAlignment("lblLong", Align::Center);
  auto& hooks = session.scheduler().hooks;
  if (hooks.clearPendingMoves) hooks.clearPendingMoves();
  if (screen.spaceHandled) {
    screen.spaceHandled = false;
    return;
  }
  view.setBackColor("cmdPlay", kMagenta);
  EventArgs key;
  key.keyCode = kPedalKey;
  session.events.raise("frmMain", ControlEvent::KeyUp, key);
}

}  // namespace lyravo::app
