#include "playback/listen/NoteDetector.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace lyravo::playback::listen {

namespace {

// Below this level (dB of a hop, full scale 0) the input is silence: no
// onset, no pitch.
constexpr smpl_t kSilenceDb = -50.0F;
// A pitch is taken when YIN is at least this confident of it.
constexpr smpl_t kMinConfidence = 0.6F;
// The onset detector's peak threshold, and the shortest time between two
// notes: a faster ornament is heard as one note.
constexpr smpl_t kOnsetThreshold = 0.2F;
constexpr double kMinGapMs = 60.0;
// Of the hops that judge a note's pitch, at least this many must be
// confident and agree within half a semitone of their median.
constexpr std::size_t kMinAgreeingHops = 3;
constexpr float kAgreeSemitones = 0.5F;
// A new steady pitch: this many hops in a row on one semitone.
constexpr std::size_t kSteadyHops = 6;
// This many silent hops in a row end the note that sounded.
constexpr std::size_t kSilenceEndsHops = 8;
// A re-attack: within this many hops, the level fell by kDipDb at least
// and rose again by as much.
constexpr std::size_t kDipHops = 32;
constexpr float kDipDb = 10.0F;
// With a range: how far outside it a note is still taken as it is heard,
// and how many octaves up or down a pitch may be moved into it.
constexpr double kRangeMargin = 2.0;
constexpr int kOctavesTried = 3;

// A voice or a sampled choir is often a little out of tune, and the same
// throughout: the detector learns by how much from every confident hop
// (this share of each hop's deviation, at most half a semitone either way)
// and hears the notes of that tuning.
constexpr float kTuningLearning = 0.02F;
constexpr float kMostOutOfTune = 0.5F;
// A pitch this close to the note that sounds is that note still (vibrato,
// a voice that wavers on a long note).
constexpr float kHoldSemitones = 0.65F;

constexpr double kLowestMidi = 21.0;    // A0
constexpr double kHighestMidi = 108.0;  // C8

}  // namespace

struct NoteDetector::Aubio {
  aubio_pitch_t* pitch = nullptr;
  aubio_onset_t* onset = nullptr;
  fvec_t* hop = nullptr;
  fvec_t* pitchOut = nullptr;
  fvec_t* onsetOut = nullptr;
  ~Aubio() {
    if (pitch) del_aubio_pitch(pitch);
    if (onset) del_aubio_onset(onset);
    if (hop) del_fvec(hop);
    if (pitchOut) del_fvec(pitchOut);
    if (onsetOut) del_fvec(onsetOut);
  }
};

NoteDetector::NoteDetector(int sampleRate)
    : rate_(sampleRate > 0 ? sampleRate : 44100), aubio_(std::make_unique<Aubio>()) {
  const auto rate = static_cast<uint_t>(rate_);
  // YIN (computed through FFTs, the same results as the plain one, faster):
  // its confidence is what gates the pitch (the library's variant in the
  // frequency domain gives none).
  aubio_->pitch = new_aubio_pitch("yinfast", kPitchWindowFrames, kHopFrames, rate);
  aubio_pitch_set_unit(aubio_->pitch, "midi");
  aubio_pitch_set_silence(aubio_->pitch, kSilenceDb);
  aubio_->onset = new_aubio_onset("specflux", kOnsetWindowFrames, kHopFrames, rate);
  aubio_onset_set_threshold(aubio_->onset, kOnsetThreshold);
  aubio_onset_set_silence(aubio_->onset, kSilenceDb);
  aubio_onset_set_minioi_ms(aubio_->onset, static_cast<smpl_t>(kMinGapMs));
  aubio_->hop = new_fvec(kHopFrames);
  aubio_->pitchOut = new_fvec(1);
  aubio_->onsetOut = new_fvec(1);
}

NoteDetector::~NoteDetector() = default;

void NoteDetector::setRange(int lowest, int highest) {
  lowest_ = std::min(lowest, highest);
  highest_ = std::max(lowest, highest);
}

double NoteDetector::latencyMs() const { return 1000.0 * static_cast<double>(kDetectionLatencyFrames) / rate_; }

double NoteDetector::msOfFrame(std::size_t frame) const {
  return anchorMs_ + 1000.0 * (static_cast<double>(frame) - static_cast<double>(anchorFrame_)) / rate_;
}

float NoteDetector::octaveShift(float midi) const {
  if (highest_ <= 0) return 0.0F;
  // A note a little outside the written range is still taken as sung.
  const double lo = lowest_ - kRangeMargin, hi = highest_ + kRangeMargin;
  const double reference = current_ >= 0 ? current_ : 0.5 * (lowest_ + highest_);
  double best = 0.0, bestDistance = 1e9;
  for (int k = -kOctavesTried; k <= kOctavesTried; ++k) {
    const double m = std::round(midi) + 12.0 * k;
    const bool inRange = m >= lo && m <= hi;
    // In the range first, then nearest to the note before.
    const double distance = std::abs(m - reference) + (inRange ? 0.0 : 1000.0);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = 12.0 * k;
    }
  }
  return static_cast<float>(best);
}

void NoteDetector::feed(const audio::CapturedBlock& block, std::vector<DetectedNote>& notes) {
  anchorFrame_ = frames_;
  anchorMs_ = block.firstFrameMs;
  for (std::size_t i = 0; i < block.count; ++i) {
    aubio_->hop->data[filled_++] = block.frames[i];
    ++frames_;
    if (filled_ < kHopFrames) continue;
    filled_ = 0;
    analyseHop();
    // Every note whose decision time has come, in onset order.
    while (!pending_.empty() && pending_.front().frame + kDetectionLatencyFrames <= frames_) {
      const Candidate c = pending_.front();
      pending_.pop_front();
      decide(c, notes);
    }
  }
}

void NoteDetector::addCandidate(std::size_t frame, bool reattack) {
  const auto minGap = static_cast<std::size_t>(kMinGapMs * rate_ / 1000.0);
  if (anyCandidate_ && frame < lastCandidate_ + minGap) {
    // The same start seen twice: it may begin the same note again.
    if (reattack && !pending_.empty()) pending_.back().reattack = true;
    return;
  }
  anyCandidate_ = true;
  lastCandidate_ = frame;
  pending_.push_back(Candidate{frame, reattack});
}

bool NoteDetector::reattackAt(std::size_t& frame) const {
  if (hops_.size() < kDipHops) return false;
  const auto first = hops_.end() - static_cast<std::ptrdiff_t>(kDipHops);
  const auto low = std::min_element(first, hops_.end(), [](const Hop& a, const Hop& b) { return a.db < b.db; });
  if (low == first || low == hops_.end() - 1) return false;
  const float before = std::max_element(first, low, [](const Hop& a, const Hop& b) { return a.db < b.db; })->db;
  const Hop& now = hops_.back();
  // Swelling now (the last hop is the loudest since the dip), from a dip
  // after a sound that was there.
  if (before < kSilenceDb || now.db < low->db + kDipDb || before < low->db + kDipDb) return false;
  if (std::any_of(low + 1, hops_.end() - 1, [&now](const Hop& h) { return h.db >= now.db; })) return false;
  frame = low->endFrame - kHopFrames;
  return true;
}

void NoteDetector::analyseHop() {
  Aubio& a = *aubio_;
  Hop h;
  h.endFrame = frames_;
  h.db = aubio_db_spl(a.hop);
  h.loud = h.db >= kSilenceDb;
  aubio_pitch_do(a.pitch, a.hop, a.pitchOut);
  const smpl_t confidence = aubio_pitch_get_confidence(a.pitch);
  const float midi = a.pitchOut->data[0];
  if (h.loud && confidence >= kMinConfidence && midi >= kLowestMidi && midi <= kHighestMidi) {
    const float tuned = midi - tuning_;
    const float deviation = tuned - std::round(tuned);
    tuning_ = std::clamp(tuning_ + kTuningLearning * deviation, -kMostOutOfTune, kMostOutOfTune);
    h.midi = tuned + octaveShift(tuned);
    if (current_ >= 0 && std::abs(h.midi - static_cast<float>(current_)) < kHoldSemitones)
      h.midi = static_cast<float>(current_);
  }
  hops_.push_back(h);
  const std::size_t keep = std::max(kDetectionLatencyFrames / kHopFrames + kSteadyHops, kDipHops) + 2;
  while (hops_.size() > keep) hops_.pop_front();

  aubio_onset_do(a.onset, a.hop, a.onsetOut);
  if (a.onsetOut->data[0] > 0.0F) {
    // The library places the onset itself, its own delay taken off.
    lastOnset_ = std::min<std::size_t>(aubio_onset_get_last(a.onset), frames_);
    anyOnset_ = true;
    addCandidate(lastOnset_, false);
  }
  // A re-attack is a dip and swell of the level that the onset detector
  // also hears as the start of a sound; a choir's or a vibrato's slower
  // swells are not.
  if (std::size_t dip = 0; reattackAt(dip) && anyOnset_ && lastOnset_ + kDipHops * kHopFrames >= dip &&
                           lastOnset_ <= frames_)
    addCandidate(dip, true);

  silentHops_ = h.loud ? 0 : silentHops_ + 1;
  if (silentHops_ >= kSilenceEndsHops && pending_.empty()) current_ = -1;

  // A new steady pitch with no onset found: a slur, or a note that came in
  // too softly for the onset detector.
  if (hops_.size() >= kSteadyHops && pending_.empty()) {
    const auto first = hops_.end() - static_cast<std::ptrdiff_t>(kSteadyHops);
    const long note = first->midi > 0.0F ? std::lround(first->midi) : -1;
    const bool steady = note >= 0 && std::all_of(first, hops_.end(), [note](const Hop& x) {
                          return x.midi > 0.0F && std::lround(x.midi) == note;
                        });
    if (steady && note != current_) {
      // The pitch window shows the new note about two windows after it
      // began: one for the note to sound over the one before, one to fill.
      const std::size_t lag = 2 * kPitchWindowFrames;
      const std::size_t began = first->endFrame - std::min(first->endFrame, lag);
      addCandidate(std::max(began, anyCandidate_ ? lastCandidate_ : std::size_t{0}), false);
    }
  }
}

void NoteDetector::decide(const Candidate& c, std::vector<DetectedNote>& notes) {
  // The hops whose pitch window lies after the onset, up to the decision
  // and before the next onset waiting to be decided.
  const std::size_t from = c.frame + 2 * kPitchWindowFrames;
  std::size_t to = c.frame + kDetectionLatencyFrames;
  if (!pending_.empty()) to = std::min(to, pending_.front().frame + kPitchWindowFrames / 2);
  std::vector<float> heard;
  for (const Hop& h : hops_) {
    if (h.endFrame >= from && h.endFrame <= to && h.midi > 0.0F) heard.push_back(h.midi);
  }
  if (heard.size() < kMinAgreeingHops) return;
  std::vector<float> sorted = heard;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const float median = sorted[sorted.size() / 2];
  const auto agreeing = static_cast<std::size_t>(
      std::count_if(heard.begin(), heard.end(), [median](float m) { return std::abs(m - median) <= kAgreeSemitones; }));
  if (agreeing < kMinAgreeingHops) return;
  const int pitch = static_cast<int>(std::lround(median));
  // The note that sounds starts again only at a re-attack.
  if (pitch == current_ && !c.reattack) return;
  current_ = pitch;
  const double heardMs = msOfFrame(c.frame + kDetectionLatencyFrames);
  notes.push_back(DetectedNote{pitch, heardMs - latencyMs(), heardMs});
}

}  // namespace lyravo::playback::listen
