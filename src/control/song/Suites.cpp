#include "control/song/Suites.h"

#include "app/Session.h"
#include "control/song/LoadPipeline.h"
#include "playback/Scheduler.h"
#include "song/library/Catalogue.h"

namespace lyravo::song {

namespace {

constexpr int kMsgSuiteCommand = 1186;  // the menu caption, also the question's title
constexpr int kMsgSuiteExplained = 1187;
constexpr int kMsgSuiteEnded = 1189;

}  // namespace

SongSuites::SongSuites(app::Session& session, timer::OneShotTimer& timerVB6) : s_(session), timer_(timerVB6) {
  auto& ev = s_.events;
  ev.on("mnuSuiteSongs", app::ControlEvent::Click, [this](app::EventArgs&) { mnuSuiteSongs(); });
  ev.on("mnuDeleteSuiteChansons", app::ControlEvent::Click, [this](app::EventArgs&) { mnuDeleteSuiteChansons(); });
  s_.keyHooks.suiteTimerArmed = [this] { return pauseRunning(); };
  s_.keyHooks.stopSuiteTimer = [this] { timer_.stop(); };
  s_.scheduler().hooks.suiteNextSong = [this] { return openNextSong(); };
  s_.loadHooks.beforeOpening = [this](app::Session&) { takeSuiteSongs(); };
  s_.loadHooks.suiteStart = [this](app::Session&) { startSong(); };
}

SongSuites::~SongSuites() {
  s_.events.off("mnuSuiteSongs", app::ControlEvent::Click);
  s_.events.off("mnuDeleteSuiteChansons", app::ControlEvent::Click);
  s_.keyHooks.suiteTimerArmed = nullptr;
  s_.keyHooks.stopSuiteTimer = nullptr;
  s_.scheduler().hooks.suiteNextSong = nullptr;
  s_.loadHooks.beforeOpening = nullptr;
  s_.loadHooks.suiteStart = nullptr;
}

void SongSuites::mnuSuiteSongs() {
  const app::Answer answer =
      s_.view().messageBox(s_.messages(kMsgSuiteExplained), s_.messages(kMsgSuiteCommand), app::Buttons::OkCancel);
  if (answer != app::Answer::Ok) return;
  auto& a = s_.app;
  a.suiteMode = true;
  a.suiteStarting = true;
  a.suiteKeepOnOpen = true;
  a.suiteSongs.clear();
  failedInARow_ = 0;
  // The musician picks the folder and the first song as for one song.
  s_.events.raise("mnuOuvrir", app::ControlEvent::Click);
}

void SongSuites::mnuDeleteSuiteChansons() {
  s_.app.suiteMode = false;
  s_.app.suiteStarting = false;
  // The pause already running must not open another song.
  if (pauseRunning()) timer_.stop();
  s_.view().messageBox(s_.messages(kMsgSuiteEnded), "", app::Buttons::Ok);
}

bool SongSuites::pauseRunning() const {
  // The same timer also times the conductor cue while a song plays: only
  // the pause after a song's end belongs to the suite.
  return s_.app.suiteMode && timer_.active() && !s_.screen.isPlaying && s_.scheduler().suiteSongEnded();
}

// The suite's songs are those of the list its first song was chosen from,
// in the order shown; they are kept, so that the suite goes on whatever
// list is opened in the meantime.
void SongSuites::takeSuiteSongs() {
  auto& a = s_.app;
  if (!a.suiteMode || !a.suiteStarting || s_.song.reloading) return;
  const auto& c = s_.catalogue;
  a.suiteSongs.clear();
  if (c.midiList) return;
  for (const auto& e : c.entries) {
    a.suiteSongs.push_back(library::isPlainListedName(e.file) ? c.folder + e.file : std::string());
  }
}

bool SongSuites::openNextSong() {
  auto& a = s_.app;
  if (!a.suiteMode) return false;
  const LoadResult r = OuvrirSongChoisi(s_);
  if (r.ok()) {
    failedInARow_ = 0;
    return true;
  }
  // A song of the suite that has gone (deleted, damaged) is passed over after
  // the same pause; a suite none of whose songs opens any more ends.
  ++failedInARow_;
  const int count = static_cast<int>(a.suiteSongs.size());
  if (a.suiteMode && failedInARow_ < count) {
    timer_.start(playback::kSuitePauseMs);
  } else {
    a.suiteMode = false;
  }
  return true;
}

// The song starts as by a press of the pedal.
void SongSuites::startSong() {
  app::EventArgs key;
  key.keyCode = app::kPedalKey;
  s_.events.raise("frmMain", app::ControlEvent::KeyUp, key);
}

}  // namespace lyravo::song
