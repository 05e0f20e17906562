#pragma once
// The notes a singer or an acoustic instrument plays, heard through a
// microphone: pitch (YIN) and onsets (spectral flux) from aubio, gated by
// the pitch confidence and by the level, so that a sung or bowed note gives
// one note-on at its onset with its MIDI pitch.
//
// YIN often takes a voice, a choir above all, for its octave below or
// above. Given the range of the part being played, each pitch heard is
// taken in the octave that lies in that range, nearest to the note before;
// without a range, as the median of the note's start hears it.
//
// A note starts at an onset of the sound, at a change of the steady pitch
// to another semitone (a slur, where the sound never stops; the pitch
// window shows the new note about a window after it began), or when sound
// comes out of silence. The same note again is a new note only where the
// sound dips and swells again (a re-attack): the onsets the library finds
// inside a held note (a bow change, vibrato) are not notes. The pitch is
// decided once the pitch window has moved past the onset: always
// kDetectionLatencyFrames after the onset frame, so that every note is
// known the same time after it began; the note's time is the time it was
// heard with that latency subtracted. No onset in silence, no note without
// a confident pitch.
//
// Plain C++, deterministic: the same frames give the same notes.
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "platform/audio/AudioInput.h"

namespace lyravo::playback::listen {

// One hop of analysis, and the pitch window (YIN needs two periods of the
// lowest note: 1024 frames reach down to F2, 87 Hz, at 44.1 kHz; a longer
// window would be later to hear a change of note).
constexpr std::size_t kHopFrames = 256;
constexpr std::size_t kPitchWindowFrames = 1024;
constexpr std::size_t kOnsetWindowFrames = 1024;
// From a note's onset to the decision on its pitch: twice the pitch window
// (a bowed or sung note takes about a window to sound over the one before)
// and three hops more to see the pitch hold.
constexpr std::size_t kDetectionLatencyFrames = 2 * kPitchWindowFrames + 3 * kHopFrames;

struct DetectedNote {
  int pitch = 0;          // MIDI note number
  double onsetMs = 0.0;   // when the note began, on the capture clock
  double heardMs = 0.0;   // when the detector knew it (onsetMs + the latency)
};

class NoteDetector {
 public:
  explicit NoteDetector(int sampleRate);
  ~NoteDetector();
  NoteDetector(const NoteDetector&) = delete;
  NoteDetector& operator=(const NoteDetector&) = delete;

  // Takes the next captured frames (any number); the notes decided meanwhile
  // are added to `notes`, in onset order.
  void feed(const audio::CapturedBlock& block, std::vector<DetectedNote>& notes);

  // The note sounding now (the last one detected), -1 in silence; for the
  // display that lets a singer check the microphone.
  int soundingPitch() const { return current_; }
  int sampleRate() const { return rate_; }
  // The lowest and highest notes of the part the soloist plays; a pitch
  // heard is then taken in the octave of that range (see above).
  void setRange(int lowest, int highest);
  // The detection latency in milliseconds at this sample rate.
  double latencyMs() const;

 private:
  struct Hop {
    std::size_t endFrame = 0;  // the analysis window ends here
    float midi = 0.0F;         // 0: no confident pitch; else in the octave taken
    bool loud = false;
    float db = 0.0F;           // the level of the hop
  };
  struct Candidate {
    std::size_t frame = 0;
    bool reattack = false;  // the sound dipped and swelled: the same note may start again
  };

  void analyseHop();
  void decide(const Candidate& c, std::vector<DetectedNote>& notes);
  void addCandidate(std::size_t frame, bool reattack);
  // Where the sound dipped and now swells again, the frame of the dip.
  bool reattackAt(std::size_t& frame) const;
  double msOfFrame(std::size_t frame) const;
  // The octave shift (a multiple of 12) that brings `midi` into the range.
  float octaveShift(float midi) const;

  int rate_;
  struct Aubio;  // the library's objects, kept out of this header
  std::unique_ptr<Aubio> aubio_;
  std::size_t filled_ = 0;       // frames of the hop being gathered
  std::size_t frames_ = 0;       // frames taken so far
  std::size_t anchorFrame_ = 0;  // a frame whose capture time is known
  double anchorMs_ = 0.0;
  std::deque<Hop> hops_;          // the recent hops, oldest first
  std::deque<Candidate> pending_;  // onsets whose pitch is not decided yet
  std::size_t lastCandidate_ = 0;
  std::size_t lastOnset_ = 0;  // the last onset the library found
  bool anyOnset_ = false;
  bool anyCandidate_ = false;
  int current_ = -1;
  float tuning_ = 0.0F;  // how far the soloist's notes lie from equal temperament at A440, in semitones
  int lowest_ = 0, highest_ = 0;  // no range when highest_ is 0
  std::size_t silentHops_ = 0;
};

}  // namespace lyravo::playback::listen
