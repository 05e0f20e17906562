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
// A note starts where its partials rise out of the sound, at an onset of
// the sound, or at a change of the steady pitch to another semitone (a
// slur the other two missed). A sung or bowed note often grows out of the
// release of the note before, which sounds on for a tenth of a second and
// more: the level does not move and the pitch heard is the old note's, or
// both notes' common period, until the new one is the louder. Its own
// partials (the harmonics of the note, in a short spectrum) rise from the
// start, though, while the old note's fall: the note whose partials rise
// most, above what rises everywhere (a bow's or a breath's noise), on two
// hops in a row, starts a note kRiseLagFrames before.
//
// The same note again is a new note only where the sound dips and swells
// again (a re-attack) or its own partials rise again: the onsets the
// library finds inside a held note (a bow change, vibrato) are not notes.
// A note started by a rise or an onset is decided kDetectionLatencyFrames
// after its onset, from the partials that rose since (in a longer
// spectrum, which tells neighbouring notes apart), else from the median
// pitch heard since; its time is the time it was decided with that latency
// subtracted. A slur found only by its steady pitch is known later than
// that: its onset is put two pitch windows before the first hop that no longer
// heard the note before, and it is handed over when it is decided. While a
// new note swells, the old one heard again in its release is not a note.
// No onset in silence, no note without a confident pitch or rising
// partials.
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
// The spectra whose partials are followed: a short one, to hear a note
// rise soon, and a longer one, where notes a semitone apart have partials
// of their own down to the lowest notes sung.
constexpr std::size_t kSpectrumWindowFrames = 2048;
constexpr std::size_t kFineSpectrumWindowFrames = 4096;
// From a note's onset to the decision on its pitch: twice the pitch window
// (a bowed or sung note takes about a window to sound over the one before)
// and three hops more to see the pitch hold; by then a note that swelled
// over the release of the one before has the louder partials in the longer
// spectrum too.
constexpr std::size_t kDetectionLatencyFrames = 2 * kPitchWindowFrames + 3 * kHopFrames;
// A note's partials rise enough to be told about this long after it began.
constexpr std::size_t kRiseLagFrames = kPitchWindowFrames;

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
    bool reattack = false;  // the sound dipped and swelled, or the note's own partials rose: it may start again
  };

  void analyseHop(std::vector<DetectedNote>& notes);
  void decide(const Candidate& c, std::vector<DetectedNote>& notes);
  void addCandidate(std::size_t frame, bool reattack);
  // A note decided: it began at `onsetFrame`, known at `knownFrame`.
  void addNote(int pitch, std::size_t onsetFrame, std::size_t knownFrame, std::vector<DetectedNote>& notes);
  // Where the sound dipped and now swells again, the frame of the dip.
  bool reattackAt(std::size_t& frame) const;
  double msOfFrame(std::size_t frame) const;
  // The level of each note's partials in this hop's spectrum (dB, by
  // MIDI note; 0 for the notes not listened for).
  std::vector<float> partialLevels(const float* magnitudes, std::size_t count, std::size_t window, double width) const;
  // The note whose partials rise now, -1 for none.
  int risingNote();
  // Of the notes whose partials rose from `before` to `now`, the loudest
  // (-1: none).
  int loudestRising(const std::vector<float>& before, const std::vector<float>& now) const;
  // The pitch of a note that began at `onset`, from the partials that rose
  // since, or from the pitch heard since (-1: none).
  int partialsPitch(std::size_t onset) const;
  int yinPitch(std::size_t onset) const;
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
  int previous_ = -1;  // the note before current_
  std::size_t heldEnd_ = 0;        // the last frame that still heard current_
  std::size_t lastNoteFrame_ = 0;  // the onset of the last note
  bool anyNote_ = false;
  struct Levels {
    std::size_t endFrame = 0;
    std::vector<float> db;    // in the spectrum that hears a rise soon
    std::vector<float> fine;  // in the one that tells the notes apart
  };
  std::deque<Levels> levels_;  // partialLevels of the recent hops
  int riseNote_ = -1;
  std::size_t riseRun_ = 0;
  float tuning_ = 0.0F;  // how far the soloist's notes lie from equal temperament at A440, in semitones
  int lowest_ = 0, highest_ = 0;  // no range when highest_ is 0
  std::size_t silentHops_ = 0;
};

}  // namespace lyravo::playback::listen
