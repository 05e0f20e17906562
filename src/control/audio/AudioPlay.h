#pragma once
// The "Audio" play mode: a wave recording of the solo part sounds with the
// accompaniment the program plays. The recording is opened at the start of
// play, started at `audioStartMs` when the scheduler reaches the song's
// first melody note (`audioStartLine`), and stopped and closed with the
// song. A recording that is missing or is no wave file is said once, and
// the song plays on with its melody on the synthesizer.
//
//   control::audio::AudioPlay audio(session);  // lives as long as the window
#include <string>

namespace lyravo::app {
class Session;
}

namespace lyravo::control::audio {

// audioMode values (shared with the mode panel and the interpretations).
inline constexpr int kAudioNone = 0;
inline constexpr int kAudioChosen = 2;    // a recording attached, "Audio" chosen
inline constexpr int kAudioAttached = 3;  // a recording attached, another mode chosen
inline constexpr int kAudioAlone = 4;     // the recording plays alone on the violin set-up

// The recording's start is moved later by the wave player's start latency
// once that latency exceeds one period of the play timer: the first note
// of the recording then reaches the ear with the song's first melody note.
long compensatedStartMs(long audioStartMs, long startLatencyMs);

// The first melody note-on ("FM" or "FM+") after the body start; the last
// line when there is none.
long firstMelodyLine(const app::Session& s);

// At the start of play in the "Audio" mode: the recording is opened; false
// (after telling the musician) when it cannot be, or when the machine has
// no sound output (said once in a run): the song then plays in Duo with its
// melody on the synthesizer.
bool openRecording(app::Session& s);

class AudioPlay {
 public:
  explicit AudioPlay(app::Session& session);
  ~AudioPlay();
  AudioPlay(const AudioPlay&) = delete;
  AudioPlay& operator=(const AudioPlay&) = delete;

  // The scheduler reached audioStartLine.
  void play();

 private:
  void alignStart();
  void resetForNewSong();
  void interpretationChosen();

  app::Session& s_;
};

}  // namespace lyravo::control::audio
