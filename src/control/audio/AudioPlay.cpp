#include "control/audio/AudioPlay.h"

#include <algorithm>

#include "app/Session.h"
#include "base/Text.h"
#include "i18n/SharedMessages.h"
#include "platform/audio/WaveCommands.h"
#include "playback/Scheduler.h"

namespace lyravo::control::audio {

namespace {

using i18n::kMsgSoloIsAudio;
constexpr int kMsgRecordingMissing = 1146;  // the recording cannot be played; the melody goes to the synthesizer
constexpr int kMsgNoSoundOutput = 1147;     // no sound output: the recording cannot be heard; the melody goes to the synthesizer
// The period of the play timer: a start latency within it is below what the
// scheduler itself can place.
constexpr long kTimerPeriodMs = 4;

bool isPhraseStart(const song::Event& e) { return e.kind == "FR"; }

void fallBackToDuo(app::Session& s) {
  s.settings.playMode = "Duo";
  s.settings.audioMode = kAudioNone;
  s.view().setText("lblMode", s.settings.playMode);
}

// The musician is told which file could not be played, and that the song
// goes on without it.
void tellRecordingMissing(app::Session& s, const std::string& path) {
  s.view().messageBox(s.messages(kMsgRecordingMissing) + std::string(base::kLineBreak) + path,
                      s.messages(kMsgSoloIsAudio), app::Buttons::Ok);
}

// Said once in a run: the musician who has read it knows why every later
// start in the "Audio" mode plays the melody on the synthesizer.
void tellNoSoundOutputOnce(app::Session& s) {
  if (s.app.noSoundOutputTold) return;
  s.app.noSoundOutputTold = true;
  s.view().messageBox(s.messages(kMsgNoSoundOutput), s.messages(kMsgSoloIsAudio), app::Buttons::Ok);
}

}  // namespace

long compensatedStartMs(long audioStartMs, long startLatencyMs) {
  const long start = std::max(audioStartMs, 0L);
  return startLatencyMs > kTimerPeriodMs ? start + startLatencyMs : start;
}

long firstMelodyLine(const app::Session& s) {
  const song::Song& song = s.song;
  long line = std::max(song.sectionStartOr0(2), 0L) + 1;
  while (line <= song.eventCount && song.at(line).kind != "FM" && song.at(line).kind != "FM+") ++line;
  return std::min(line, song.eventCount);
}

bool openRecording(app::Session& s) {
  // With nowhere to send sound the recording would run in silence and the
  // song would lose its melody.
  if (!s.platform.wave.hasSoundOutput()) {
    tellNoSoundOutputOnce(s);
    fallBackToDuo(s);
    return false;
  }
  const std::string& path = s.settings.audioFilePath;
  // Only wave files are played: anything else would be noise, or silence
  // that looks like a fault of the synthesizer.
  if (!path.empty() && ::lyravo::audio::isWaveFile(path)) {
    s.platform.wave.setFileName(path);
    if (s.platform.wave.command("open")) return true;
  }
  tellRecordingMissing(s, path);
  fallBackToDuo(s);
  return false;
}

AudioPlay::AudioPlay(app::Session& session) : s_(session) {
  s_.scheduler().hooks.playAudio = [this] { play(); };
  s_.keyHooks.alignAudioStart = [this] { alignStart(); };
  s_.loadHooks.resetSongSettings = [this](app::Session&) { resetForNewSong(); };
  s_.loadHooks.interpretationChosen = [this](app::Session&) { interpretationChosen(); };
}

AudioPlay::~AudioPlay() {
  s_.scheduler().hooks.playAudio = nullptr;
  s_.keyHooks.alignAudioStart = nullptr;
  s_.loadHooks.resetSongSettings = nullptr;
  s_.loadHooks.interpretationChosen = nullptr;
}

void AudioPlay::play() {
  auto& wave = s_.platform.wave;
  wave.setFrom(compensatedStartMs(s_.settings.audioStartMs, wave.startLatencyMs()));
  wave.command("Play");
}

// The recorded accompaniment can only start on a phrase: the start moves
// back to the phrase marker of the moment it was asked at.
void AudioPlay::alignStart() {
  if (!s_.settings.audioFlowOn) return;
  song::Song& song = s_.song;
  long cur = song.currentLine;
  if (cur < 1 || cur > song.eventCount || isPhraseStart(song.at(cur))) return;
  long timed = cur;
  while (timed <= song.eventCount && song.at(timed).delay <= 0) ++timed;
  if (timed > song.eventCount) return;
  for (long line = timed - 1; line >= 1; --line) {
    if (isPhraseStart(song.at(line))) {
      song.currentLine = line;
      return;
    }
    if (song.at(line).delay > 0) return;
  }
}

// A new song has no recording until its interpretation attaches one; the
// play mode of a song before it must not keep its melody silent.
void AudioPlay::resetForNewSong() {
  auto& st = s_.settings;
  st.audioMode = kAudioNone;
  st.audioFlowOn = false;
  if (st.playMode == "Audio") st.playMode = "Duo";
  // Nor the mode the post-load chain gives back to every song.
  if (s_.app.songFilePlayMode == "Audio") s_.app.songFilePlayMode = "Duo";
}

// The chosen interpretation plays with a recording: the recording must be
// there, and its start is the song's first melody note.
void AudioPlay::interpretationChosen() {
  auto& st = s_.settings;
  if (st.playMode != "Audio") return;
  if (st.audioFilePath.empty() || !::lyravo::audio::isWaveFile(st.audioFilePath)) {
    tellRecordingMissing(s_, st.audioFilePath);
    fallBackToDuo(s_);
    return;
  }
  s_.scheduler().setAudioStartLine(firstMelodyLine(s_));
  st.audioMode = kAudioChosen;
  s_.view().setText("lblMode", st.playMode);
}

}  // namespace lyravo::control::audio
