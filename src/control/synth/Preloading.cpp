/*
 * Plays every note the song needs once, nearly silently, so that the samples are loaded before
 * play. The constructor plugs the object into the loader's, the keyboard's and the scheduler's
 * hook slots, and the destructor empties them all again, so the object must outlive any call
 * through them. JouerSteinberg builds the step list, takes over the Long label and the menus,
 * turns the main volume down and starts the scheduler's pattern. From then on the scheduler calls
 * step() on each tick until the list runs out or Space is pressed. finish() puts the label, the
 * volume and the screen back, then either returns to the performance screen or starts the closing
 * scale.
 */
#include "control/synth/Preloading.h"

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Text.h"
#include "platform/midi/MidiStatus.h"
#include "playback/MidiOutput.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"

namespace lyravo::control::synth {

namespace {

constexpr int kMsgProgress = 395;    // "% RAM chargés" / "Interrompre avec barre d'espace"
constexpr long kQuietVolume = 1;     // the preloading is meant to be felt by the sampler, not heard
constexpr long kMaxVolume = 127;
constexpr double kProgressFont = 24;
constexpr int kProgressStep = 10;    // the progress shows every ten per cent

// Every message of the preloading goes through the session's MIDI output with this single call.
void sendTo(playback::MidiOutput& out, long status, long data1, long data2) { out.EnvoyerMidi(status, data1, data2); }

}  // namespace

Preloading::Preloading(app::Session& session) : s_(session) {
  s_.loadHooks.JouerSteinberg = [this](app::Session&) { JouerSteinberg(); };
  s_.keyHooks.preloadRunning = [this] { return running_; };
  s_.keyHooks.stopPreload = [this] { requestStop(); };
  auto& h = s_.scheduler().hooks;
  h.preloadRunning = [this] { return running_; };
  h.preloadStep = [this] { return step(); };
  // Runs when the closing scale started by finish() has played; the menu and both frames become
  // usable again.
  h.preloadScaleEnded = [this] {
    app::EnableMenu(s_);
    app::EnableFrame2(s_);
    app::EnableFrame4(s_);
  };
}

Preloading::~Preloading() {
  s_.loadHooks.JouerSteinberg = nullptr;
  s_.keyHooks.preloadRunning = nullptr;
  s_.keyHooks.stopPreload = nullptr;
  auto& h = s_.scheduler().hooks;
  h.preloadRunning = nullptr;
  h.preloadStep = nullptr;
  h.preloadScaleEnded = nullptr;
}

void Preloading::JouerSteinberg() {
  auto& s = s_;
  // A second request while the preloading runs, or while a song plays, does nothing.
  if (running_ || s.screen.isPlaying) return;
  stopRequested_ = false;
  app::Cacher(s);
  app::Photo(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  app::DisableFrame2(s);
  // The steps cover the notes the song needs under its channel layout, with their waits timed at
  // the song's tempo.
  steps_ = lyravo::synth::preloadSteps(lyravo::synth::preloadNeeds(s.song, s.settings.channelLayout),
                                       s.settings.songTempo);
  next_ = 0;
  struck_.clear();
  totalMs_ = 0;
  // The sum of all waits is the 100 % mark of the progress; with no steps it stays 0 and no
  // progress is ever shown.
  for (const auto& st : steps_) totalMs_ += st.waitMs;
  playedMs_ = 0;
  // The first progress shown is 1 %, then 10 %, 20 % and so on (see showProgress).
  percent_ = 1;
  savedScreenState_ = s.screen.screenState;
  // The Long label is borrowed for the progress; its own size comes back at the end.
  savedLongFont_ = s.view().fontSize("lblLong");
  s.view().setFontSize("lblLong", kProgressFont);
  running_ = true;
  auto& out = s.midi();
  if (!out.DevicesOpen()) out.Ouverture();
  // The main volume of channel index 0 is set to 1, so the struck notes load the samples while
  // staying nearly inaudible; restoreVolume undoes this.
  sendTo(out, midi::controlChange(0), playback::MidiOutput::kMainVolume, kQuietVolume);
  s.scheduler().startPattern();
}

void Preloading::releaseStruck() {
  // Each note struck in the previous step gets its note-off with the velocity it was struck with.
  for (const auto& n : struck_) sendTo(s_.midi(), midi::kNoteOff, n.note, n.velocity);
  struck_.clear();
}

void Preloading::showProgress() {
  // Compares playedMs_ * 100 with totalMs_ * percent_ so that no division is needed. Example: with
  // totalMs_ 5000 and percent_ 10, the label changes once playedMs_ reaches 500. At most one
  // threshold is passed per step, even when a long wait passes several.
  if (totalMs_ <= 0 || playedMs_ * 100 < totalMs_ * static_cast<long>(percent_)) return;
  auto& v = s_.view();
  v.setForeColor("lblLong", 0);
  v.setText("lblLong", std::to_string(percent_) + s_.messages(kMsgProgress));
  // 1 becomes 10; after that each showing adds 10.
  percent_ = percent_ == 1 ? kProgressStep : percent_ + kProgressStep;
}

long Preloading::step() {
  // The previous step's notes are released first, so they end even on the call that finishes the
  // preloading.
  releaseStruck();
  if (!running_) return 0;
  // A stop request is only seen here, at the next step, which is why Space takes effect at the
  // following tick.
  if (stopRequested_ || next_ >= steps_.size()) {
    finish(stopRequested_);
    return 0;
  }
  // next_ moves past this step before its notes are struck.
  const auto& st = steps_[next_++];
  for (const auto& n : st.notes) {
    sendTo(s_.midi(), midi::kNoteOn, n.note, n.velocity);
    struck_.push_back(n);
  }
  playedMs_ += st.waitMs;
  showProgress();
  // The scheduler waits this long before calling step() again.
  return st.waitMs;
}

void Preloading::restoreVolume() {
  // The volume comes from the leading number of the saved volume text; anything outside 0 to 127
  // falls back to 127.
  long volume = base::leadingNumber(s_.settings.volumeSingleText);
  if (volume < 0 || volume > kMaxVolume) volume = kMaxVolume;
  sendTo(s_.midi(), midi::controlChange(0), playback::MidiOutput::kMainVolume, volume);
}

void Preloading::finish(bool stopped) {
  auto& s = s_;
  auto& v = s.view();
  // The play timer is switched off before the state is reset, so no further step() call arrives on
  // the old list.
  s.platform.timer.setEnabled(false);
  running_ = false;
  stopRequested_ = false;
  // The saved size is only put back when it was positive.
  if (savedLongFont_ > 0) v.setFontSize("lblLong", savedLongFont_);
  v.setText("lblLong", "");
  s.screen.screenState = savedScreenState_;
  restoreVolume();
  auto& song = s.song;
  if (stopped) {
    s.settings.songSettingsDirty = false;
    song.currentLine = std::max(song.sectionStartOr0(2), 1L);
    if (song.sectionCount >= 2) song.currentSection = 2;
    app::PointAJour(s);
    app::Cacher(s);
    app::Photo(s);
    app::EnableMenu(s);
    app::EnableFrame2(s);
    app::EnableFrame4(s);
    v.setFocus("cmdPlay");
    s.screen.screenState = app::screen::kPerformance;
    return;
  }
  // After a complete preloading the cursor returns to the first line.
  song.currentLine = 1;
  app::PointAJour(s);
  app::EnableMenu(s);
  app::EnableFrame2(s);
  app::EnableFrame4(s);
  v.setFocus("cmdPlay");
  // The closing scale says the song is ready; it returns to the performance screen.
  s.screen.screenState = app::screen::kPreloadScale;
  // running_ is already false here, so this second pattern is the closing scale and not further
  // preloading steps.
  s.scheduler().startPattern();
}

}  // namespace lyravo::control::synth
