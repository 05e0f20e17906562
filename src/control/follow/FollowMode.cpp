#include "control/follow/FollowMode.h"

#include <algorithm>
#include <chrono>

#include "app/AppSettingsFile.h"
#include "app/Session.h"
#include "control/follow/TempoTaken.h"
#include "control/keys/MidiPedal.h"
#include "platform/midi/MidiOutDevices.h"
#include "platform/midi/MidiStatus.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "platform/timer/HiTimer.h"
#include "song/EventKind.h"

namespace lyravo::control::follow {

namespace {

constexpr int kMsgCannotOpen = 966;      // "Impossible d'ouvrir l'entrée MIDI :"
constexpr int kMsgSoloistTitle = 1138;   // "Entrée MIDI du soliste"
constexpr int kMsgNotListening = 1139;   // nothing listens to the soloist: choose an input in the File menu
constexpr int kMsgSoloistGone = 1140;    // "L'entrée MIDI du soliste a disparu :"
constexpr int kMsgTempoKept = 1038;      // the soloist's tempo kept as local tempos: save the interpretation
constexpr int kMsgNoTempoToKeep = 1039;  // no tempo to keep: play the song in the follow mode first

// The File menu's check item of the octave slips.
constexpr const char* kOctaveSlipsItem = "mnuOctavesSoliste";

constexpr int kStatusKind = 0xF0;
constexpr int kNoteOnKind = 0x90;

int keyOf(std::uint8_t status, std::uint8_t note) { return ((status & 0x0F) << 8) | note; }

}  // namespace

double steadyNowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------
// The soloist's MIDI input

SoloistInput::SoloistInput(app::Session& session, midi::MidiInBackend* input) : s_(session), in_(input) {}

SoloistInput::~SoloistInput() {
  if (in_) in_->close();
}

std::vector<std::string> SoloistInput::ports() const {
  std::vector<std::string> names;
  if (!in_) return names;
  for (int i = 0, n = in_->portCount(); i < n; ++i) names.push_back(in_->portName(i));
  return names;
}

const std::string& SoloistInput::port() const { return s_.app.soloistPort; }

int SoloistInput::findPort(const std::string& name) const {
  if (name.empty()) return -1;
  const std::vector<std::string> names = ports();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (keys::samePort(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool SoloistInput::openPort(bool sayWhy) {
  if (in_) in_->close();
  connected_ = false;
  const std::string& name = s_.app.soloistPort;
  if (name.empty()) return true;
  const int port = findPort(name);
  const int rc = port < 0 || !in_ ? midi::kMidiBadDevice : in_->open(port, [this](const midi::MidiInMessage& m) {
    // The input thread: hand over, never wait.
    if (queue_.push(m) && wake) wake();
  });
  connected_ = rc == midi::kMidiOk;
  if (!connected_ && sayWhy) say(s_.messages(kMsgCannotOpen) + "\r\n" + name);
  return connected_;
}

bool SoloistInput::choose(const std::string& port) {
  s_.app.soloistPort = port;
  return openPort(true);
}

void SoloistInput::restore() {
  const std::string path = app::settingsFileToRead(s_.app);
  if (path.empty()) return;
  setOctaveSlips(app::readOctaveSlips(path));
  std::string saved;
  if (!app::readSoloistPort(path, saved)) return;
  s_.app.soloistPort = saved;
  // An instrument left unplugged since the last run is no news: it is
  // opened as soon as it appears.
  openPort(false);
}

bool SoloistInput::octaveSlips() const { return s_.app.soloistOctaveSlips; }

void SoloistInput::setOctaveSlips(bool allowed) {
  s_.app.soloistOctaveSlips = allowed;
  s_.view().setChecked(kOctaveSlipsItem, allowed);
}

void SoloistInput::drain() {
  midi::MidiInMessage m;
  while (queue_.pop(m)) {
    if (!connected_) continue;  // arrived before the port was closed
    if ((m.status & kStatusKind) == kNoteOnKind && m.data2 > 0 && notePlayed) notePlayed(m.data1);
  }
}

void SoloistInput::checkPort() {
  const std::string& name = s_.app.soloistPort;
  if (name.empty()) return;
  const bool present = findPort(name) >= 0;
  if (connected_ && !present) {
    if (in_) in_->close();
    connected_ = false;
    say(s_.messages(kMsgSoloistGone) + "\r\n" + name);
  } else if (!connected_ && present) {
    openPort(false);
  }
}

void SoloistInput::sayNotListening() { say(s_.messages(kMsgNotListening)); }

void SoloistInput::say(const std::string& text) {
  const std::string title = s_.messages(kMsgSoloistTitle);
  if (notify) notify(text, title);
  else s_.view().messageBox(text, title, app::Buttons::Ok);
}

// ---------------------------------------------------------------------------
// The accompaniment that follows

FollowPlay::FollowPlay(app::Session& session, Clock clock) : s_(session), clock_(std::move(clock)) {}

bool FollowPlay::start() {
  if (s_.settings.playMode.code() != song::PlayMode::Follow) return false;
  auto& song = s_.song;
  score_ = playback::follow::followScoreOf(song, song.currentLine);
  onLine_.clear();
  finished_ = false;
  placeLine_ = score_.firstLine - 1;
  atLong_ = false;
  follower_ = std::make_unique<playback::follow::Follower>(
      score_, matchOptions ? matchOptions() : playback::follow::MatchOptions{},
      [this](const playback::follow::SentMessage& m) { send(m); });
  startMs_ = clock_();
  follower_->begin(startMs_);
  auto& timer = s_.platform.timer;
  timer.setPeriodMs(playback::Scheduler::kPeriodMs);
  timer.setEnabled(true);
  // The start held its displays back for the first step's notes; no step
  // comes, and the accompaniment waits for the soloist's first note.
  s_.midi().showHeldDisplays();
  return true;
}

void FollowPlay::stop() {
  // The follower is kept for what it sent until the next start; the stop of
  // play silences the devices.
  finished_ = true;
}

void FollowPlay::notePlayed(int pitch) {
  if (!playing()) return;
  notePlayed(pitch, clock_());
}

void FollowPlay::notePlayed(int pitch, double playedMs) {
  if (!playing()) return;
  // Never before the start: a note heard as play began belongs to it.
  playedMs = std::max(playedMs, startMs_);
  follower_->notePlayed(pitch, playedMs);
  showPlace();
  if (reachedEnd()) end(clock_());
}

bool FollowPlay::resumeAtLong() {
  if (!playing() || !atLong_) return false;
  notePlayed(score_.melody[follower_->matcher().expected()].pitch);
  return true;
}

bool FollowPlay::tick() {
  if (!playing()) return false;
  if (beforeTick) beforeTick();
  if (!playing()) return true;
  const double now = clock_();
  follower_->advance(now);
  showPlace();
  if (reachedEnd()) end(now);
  return true;
}

void FollowPlay::send(const playback::follow::SentMessage& m) {
  const int key = keyOf(m.status, m.note);
  const bool on = (m.status & kStatusKind) == kNoteOnKind && m.velocity > 0;
  long line = m.line;
  if (line == 0) {
    // A release of the follower's own (a jump, the end): the note-off of
    // the line that struck the note.
    const auto it = onLine_.find(key);
    if (it == onLine_.end()) return;
    line = it->second;
  }
  auto& scheduler = s_.scheduler();
  long status = 0;
  playback::Verdict verdict = scheduler.lineVerdict(line, status);
  // A staff played through the latency sub-events has its status there.
  if (verdict == playback::Verdict::None) verdict = scheduler.subEventVerdict(line, status);
  if (verdict != playback::Verdict::Bonne || !midi::isNote(status)) return;
  const long channel = status - (midi::isNoteOn(status) ? midi::kNoteOn : midi::kNoteOff);
  auto& song = s_.song;
  auto& out = s_.midi();
  const long place = song.currentLine;
  song.currentLine = line;
  out.EmettreMidi(on ? midi::noteOn(channel) : midi::noteOff(channel));
  song.currentLine = place;
  if (on) {
    onLine_[key] = line;
  } else {
    onLine_.erase(key);
  }
}

void FollowPlay::showPlace() {
  auto& song = s_.song;
  auto& out = s_.midi();
  const double shown = follower_->shownScoreMs();
  long line = placeLine_ + 1;
  bool syllablePassed = false;
  for (; line <= song.eventCount && score_.msOfLine(line) <= shown; ++line) {
    const song::EventKind kind = song.at(line).kind.code();
    song.currentLine = line;
    if (song::isMeasureStart(kind)) s_.scheduler().measureReached(line);
    // Sending a section marker moves the section counter on, as a step does.
    if (song::isSectionMarker(kind) && line > 1) out.passSectionMarker();
    syllablePassed = syllablePassed || kind == song::EventKind::Lyric;
  }
  placeLine_ = line - 1;
  // The words follow the soloist's place as they follow the steps'.
  if (auto& words = s_.scheduler().hooks.lyricsShown; syllablePassed && words) words();
  // Past the note before a Long passage ends, the accompaniment waits for
  // the soloist: the Long label says so until the next note comes.
  const std::size_t next = follower_->matcher().expected();
  const bool atLong = next > 0 && next < score_.melody.size() && score_.melody[next].awaited;
  if (atLong != atLong_) s_.scheduler().longWaitByFollower(atLong);
  atLong_ = atLong;
}

bool FollowPlay::reachedEnd() const {
  if (!follower_->done()) return false;
  // The accompaniment is over; the song ends with the soloist's last note
  // (or once its place is past the table, when the last notes were missed).
  return follower_->matcher().expected() >= score_.melody.size() || follower_->shownScoreMs() >= score_.endMs;
}

void FollowPlay::end(double nowMs) {
  follower_->finish(nowMs);
  finished_ = true;
  // The end of the song as the steps reach it: the timer off, the pedal
  // press that stops play, the end shown.
  s_.scheduler().PourLeModule();
}

// ---------------------------------------------------------------------------
// Plugged into the session

FollowMode::FollowMode(app::Session& session, midi::MidiInBackend* in, FollowPlay::Clock clock)
    : FollowMode(session, in, nullptr, std::move(clock)) {}

FollowMode::FollowMode(app::Session& session, midi::MidiInBackend* in, lyravo::audio::AudioInput* mic, FollowPlay::Clock clock)
    : input(session, in), microphone(session, mic), play(session, std::move(clock)), s_(session) {
  input.notePlayed = [this](int pitch) { play.notePlayed(pitch); };
  play.matchOptions = [this] { return playback::follow::MatchOptions{input.octaveSlips()}; };
  microphone.notePlayed = [this](int pitch, double onsetMs) { play.notePlayed(pitch, onsetMs); };
  play.beforeTick = [this] { input.drain(); };
  auto& h = s_.keyHooks;
  h.startFollowing = [this] {
    if (!play.start()) return false;
    microphone.setPartRange(playback::listen::partRangeOf(play.score()));
    if (!input.connected() && !microphone.listening()) input.sayNotListening();
    return true;
  };
  h.stopFollowing = [this] { play.stop(); };
  h.followResume = [this] { return play.resumeAtLong(); };
  s_.scheduler().hooks.followTick = [this] { return play.tick(); };
}

bool FollowMode::keepTempoTaken() {
  const auto* follower = play.follower();
  const auto tempos = follower ? playback::follow::takenTempos(play.score(), follower->heard())
                               : std::vector<playback::follow::MeasureTempo>{};
  const bool kept = keepTakenTempos(s_, tempos);
  input.say(s_.messages(kept ? kMsgTempoKept : kMsgNoTempoToKeep));
  return kept;
}

FollowMode::~FollowMode() {
  microphone.notePlayed = nullptr;
  auto& h = s_.keyHooks;
  h.startFollowing = nullptr;
  h.stopFollowing = nullptr;
  h.followResume = nullptr;
  s_.scheduler().hooks.followTick = nullptr;
}

}  // namespace lyravo::control::follow
