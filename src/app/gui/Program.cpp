#include "app/gui/Program.h"

#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "control/notebynote/NoteByNote.h"
#include "control/song/MidiOpening.h"
#include "playback/Scheduler.h"
#include "playback/WindowTimers.h"

namespace lyravo::app {

namespace {

// The panel procedures, for the callers that reach them through the load slots.
void connectPanels(song::LoadHooks& hooks) {
  hooks.Cacher = [](Session& s) { Cacher(s); };
  hooks.Photo = [](Session& s) { Photo(s); };
  hooks.EnableFrame2 = [](Session& s) { EnableFrame2(s); };
  hooks.EnableFrame4 = [](Session& s) { EnableFrame4(s); };
  hooks.EnableMenu = [](Session& s) { EnableMenu(s); };
  hooks.DisableFrame2 = [](Session& s) { DisableFrame2(s); };
  hooks.DisableFrame4 = [](Session& s) { DisableFrame4(s); };
  hooks.DisableMenu = [](Session& s) { DisableMenu(s); };
  hooks.Traduire = [](Session& s) { Traduire(s); };
}

playback::WindowTimers windowTimers(const ProgramPlatform& p) { return {p.timerVB6, p.timerVB7}; }

bool attach(ui::frmMain& window, Session& session) {
  window.attach(session);
  return true;
}

}  // namespace

Program::Program(ProgramPlatform platform)
    : session(Platform{platform.devices, platform.timer, platform.wave, window}),
      windowAttached_(attach(window, session)),
      library(session),
      modes(session),
      navigation(session),
      noteByNote(session, &window),
      interpretations(session),
      soundPanels(session),
      platform_(platform) {
  control::notebynote::connectNavigation(noteByNote.npn, navigation);
  songScreens = song::installSongScreens(session);

  connectPanels(session.loadHooks);
  // MIDI files open through the loader, from the MIDI list, the song lists and suites.
  song::installMidiImport(session.loadHooks);
  playback::connectWindowTimers(session.scheduler(), windowTimers(platform_));
  playback::connectSlowNoteOffTimer(session.midi(), platform_.slowNoteOffs);
  // Choosing another song disarms the next song of a suite.
  library.hooks.leavePerformance = [this] { platform_.timerVB6.stop(); };
}

Program::~Program() {
  library.hooks.leavePerformance = nullptr;
  playback::disconnectSlowNoteOffTimer(session.midi(), platform_.slowNoteOffs);
  playback::disconnectWindowTimers(session.scheduler(), windowTimers(platform_));
}

}  // namespace lyravo::app
