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
// A slurred note began this long before the first hop that no longer
// heard the note before it.
constexpr std::size_t kDepartureLagFrames = 2 * kPitchWindowFrames;
// For this long after a note began, the note before it is taken for its
// release when the pitch heard goes back to it.
constexpr std::size_t kReleaseHoldFrames = 12 * kPitchWindowFrames;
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

// A note rises out of the sound when its partials (the first
// kRisePartials, the lower ones weighing more) grew by kRiseDb on average
// over kRiseSpanHops, more than those of any other note, on kRiseHops hops
// in a row. Weaker partials count as kPartialFloor (a level well below the
// quietest note heard), so that noise in silence does not rise.
constexpr int kRisePartials = 8;
constexpr float kRiseDb = 8.0F;
constexpr std::size_t kRiseSpanHops = 4;
constexpr std::size_t kRiseHops = 2;
constexpr float kPartialFloor = 1.0F;
// A partial is looked for this far either side of its frequency: a
// quarter of a tone in the short spectrum, an eighth in the longer one
// (where a semitone's neighbour would share partials with the note).
constexpr double kPartialWidth = 1.0293;      // 2^(1/24)
constexpr double kFinePartialWidth = 1.0145;  // 2^(1/48)
// Without the part's range, the notes listened for.
constexpr int kLowestListened = 40, kHighestListened = 96;

// Equal temperament: the A above middle C.
constexpr double kTuningHz = 440.0;
constexpr double kTuningMidi = 69.0;

constexpr double kLowestMidi = 21.0;    // A0
constexpr double kHighestMidi = 108.0;  // C8

}  // namespace

struct NoteDetector::Aubio {
  aubio_pitch_t* pitch = nullptr;
  aubio_onset_t* onset = nullptr;
  fvec_t* hop = nullptr;
  fvec_t* pitchOut = nullptr;
  fvec_t* onsetOut = nullptr;
  aubio_pvoc_t* spectrum = nullptr;
  cvec_t* bins = nullptr;
  aubio_pvoc_t* fineSpectrum = nullptr;
  cvec_t* fineBins = nullptr;
  ~Aubio() {
    if (spectrum) del_aubio_pvoc(spectrum);
    if (bins) del_cvec(bins);
    if (fineSpectrum) del_aubio_pvoc(fineSpectrum);
    if (fineBins) del_cvec(fineBins);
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
  aubio_->spectrum = new_aubio_pvoc(kSpectrumWindowFrames, kHopFrames);
  aubio_->bins = new_cvec(kSpectrumWindowFrames);
  aubio_->fineSpectrum = new_aubio_pvoc(kFineSpectrumWindowFrames, kHopFrames);
  aubio_->fineBins = new_cvec(kFineSpectrumWindowFrames);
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
    analyseHop(notes);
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
    // The same start seen twice: it began at the earlier, and it may begin
    // the same note again.
    if (frame + minGap > lastCandidate_ && !pending_.empty() && pending_.back().frame == lastCandidate_) {
      pending_.back().frame = std::min(pending_.back().frame, frame);
      pending_.back().reattack = pending_.back().reattack || reattack;
      lastCandidate_ = pending_.back().frame;
    }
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

std::vector<float> NoteDetector::partialLevels(const float* magnitudes, std::size_t count, std::size_t window,
                                               double width) const {
  const int low = highest_ > 0 ? lowest_ - static_cast<int>(kRangeMargin) : kLowestListened;
  const int high = highest_ > 0 ? highest_ + static_cast<int>(kRangeMargin) : kHighestListened;
  std::vector<float> levels(static_cast<std::size_t>(kHighestMidi) + 1, 0.0F);
  const double binsPerHz = static_cast<double>(window) / rate_;
  for (int q = std::max(low, static_cast<int>(kLowestMidi)); q <= std::min(high, static_cast<int>(kHighestMidi)); ++q) {
    const double hz = kTuningHz * std::pow(2.0, (q + tuning_ - kTuningMidi) / 12.0);
    double sum = 0.0, weights = 0.0;
    for (int k = 1; k <= kRisePartials; ++k) {
      const double at = k * hz * binsPerHz;
      const auto from = static_cast<uint_t>(std::lround(at / width));
      const auto to = std::max(from, static_cast<uint_t>(std::lround(at * width)));
      if (to >= count) break;
      float peak = kPartialFloor;
      for (uint_t i = from; i <= to; ++i) peak = std::max(peak, magnitudes[i]);
      const double weight = 1.0 / k;
      sum += weight * 20.0 * std::log10(peak);
      weights += weight;
    }
    if (weights > 0.0) levels[static_cast<std::size_t>(q)] = static_cast<float>(sum / weights);
  }
  return levels;
}

int NoteDetector::risingNote() {
  aubio_pvoc_do(aubio_->spectrum, aubio_->hop, aubio_->bins);
  aubio_pvoc_do(aubio_->fineSpectrum, aubio_->hop, aubio_->fineBins);
  levels_.push_back(
      Levels{frames_, partialLevels(aubio_->bins->norm, aubio_->bins->length, kSpectrumWindowFrames, kPartialWidth),
             partialLevels(aubio_->fineBins->norm, aubio_->fineBins->length, kFineSpectrumWindowFrames,
                           kFinePartialWidth)});
  const std::size_t keep = (kDetectionLatencyFrames + kRiseLagFrames) / kHopFrames + kRiseSpanHops + 4;
  while (levels_.size() > keep) levels_.pop_front();
  if (levels_.size() <= kRiseSpanHops) return -1;
  const int best = loudestRising(levels_[levels_.size() - 1 - kRiseSpanHops].db, levels_.back().db);
  riseRun_ = best >= 0 && best == riseNote_ ? riseRun_ + 1 : 1;
  riseNote_ = best;
  return best >= 0 && riseRun_ == kRiseHops ? best : -1;
}

int NoteDetector::loudestRising(const std::vector<float>& before, const std::vector<float>& now) const {
  // What rises with every note (a bow's or a breath's noise, the whole
  // sound swelling) is no note's own: each note's rise is taken above the
  // median rise.
  std::vector<float> rises;
  for (std::size_t q = 0; q < now.size(); ++q) {
    if (now[q] > 0.0F) rises.push_back(now[q] - before[q]);
  }
  if (rises.empty()) return -1;
  std::nth_element(rises.begin(), rises.begin() + static_cast<std::ptrdiff_t>(rises.size() / 2), rises.end());
  const float common = std::max(0.0F, rises[rises.size() / 2]);
  // Of the notes that rise, the one whose partials are loudest: a
  // neighbour's partials, on the edges of the note's own, rise as much but
  // are weaker.
  const auto rose = [&](std::size_t q) { return now[q] > 0.0F && now[q] - before[q] - common >= kRiseDb; };
  int best = -1;
  for (std::size_t q = 0; q < now.size(); ++q) {
    if (rose(q) && (best < 0 || now[q] > now[static_cast<std::size_t>(best)])) best = static_cast<int>(q);
  }
  return best;
}

void NoteDetector::analyseHop(std::vector<DetectedNote>& notes) {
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
    if (current_ >= 0 && std::abs(h.midi - static_cast<float>(current_)) < kHoldSemitones) {
      h.midi = static_cast<float>(current_);
      heldEnd_ = h.endFrame;
    }
  }
  hops_.push_back(h);
  const std::size_t keep = std::max(kDetectionLatencyFrames / kHopFrames + kSteadyHops, kDipHops) + 2;
  while (hops_.size() > keep) hops_.pop_front();

  // A note whose partials rise out of the sound: an onset a little
  // before, whatever the level does (a slur, a swell).
  if (const int rising = risingNote(); rising >= 0 && h.loud)
    addCandidate(frames_ - std::min(frames_, kRiseLagFrames), rising == current_);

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
    // The note before, still heard in its release while the new note
    // swells, is not played again.
    const bool releasing = note == previous_ && frames_ < lastNoteFrame_ + kReleaseHoldFrames;
    const bool afterOnset = !anyNote_ || first->endFrame >= lastNoteFrame_ + kPitchWindowFrames;
    if (steady && note != current_ && !releasing && afterOnset) {
      // The new note began about kDepartureLagFrames before the first hop
      // that no longer heard the note before it.
      std::size_t departure = first->endFrame;
      for (const Hop& x : hops_) {
        if (x.endFrame > heldEnd_ && x.loud) {
          departure = std::min(departure, x.endFrame);
          break;
        }
      }
      std::size_t began = departure - std::min(departure, kDepartureLagFrames);
      if (anyNote_) began = std::max(began, lastNoteFrame_ + static_cast<std::size_t>(kMinGapMs * rate_ / 1000.0));
      began = std::min(began, frames_);
      addNote(static_cast<int>(note), began, frames_, notes);
    }
  }
}

void NoteDetector::addNote(int pitch, std::size_t onsetFrame, std::size_t knownFrame, std::vector<DetectedNote>& notes) {
  if (pitch != current_) previous_ = current_;
  current_ = pitch;
  heldEnd_ = frames_;
  anyNote_ = true;
  lastNoteFrame_ = onsetFrame;
  notes.push_back(DetectedNote{pitch, msOfFrame(onsetFrame), msOfFrame(knownFrame)});
}

void NoteDetector::decide(const Candidate& c, std::vector<DetectedNote>& notes) {
  // The partials that rose since the onset tell the new note from the one
  // before, still sounding in its release; the pitch heard since, when none
  // rose (a note that came out of a swell of the same sound).
  const int rose = partialsPitch(c.frame);
  const int pitch = rose >= 0 ? rose : yinPitch(c.frame);
  if (pitch < 0) return;
  // The note that sounds starts again only at a re-attack.
  if (pitch == current_ && !c.reattack) return;
  addNote(pitch, c.frame, c.frame + kDetectionLatencyFrames, notes);
}

int NoteDetector::partialsPitch(std::size_t onset) const {
  if (levels_.empty()) return -1;
  // The spectrum just before the onset, and now.
  const Levels* before = &levels_.front();
  for (const Levels& l : levels_) {
    if (l.endFrame <= onset) before = &l;
  }
  return loudestRising(before->fine, levels_.back().fine);
}

int NoteDetector::yinPitch(std::size_t onset) const {
  // The hops whose pitch window lies after the onset, up to the decision
  // and before the next onset waiting to be decided.
  const std::size_t from = onset + kPitchWindowFrames;
  std::size_t to = onset + kDetectionLatencyFrames;
  if (!pending_.empty()) to = std::min(to, pending_.front().frame + kPitchWindowFrames / 2);
  std::vector<float> heard;
  for (const Hop& h : hops_) {
    if (h.endFrame >= from && h.endFrame <= to && h.midi > 0.0F) heard.push_back(h.midi);
  }
  if (heard.size() < kMinAgreeingHops) return -1;
  std::vector<float> sorted = heard;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const float median = sorted[sorted.size() / 2];
  const auto agreeing = static_cast<std::size_t>(
      std::count_if(heard.begin(), heard.end(), [median](float m) { return std::abs(m - median) <= kAgreeSemitones; }));
  if (agreeing < kMinAgreeingHops) return -1;
  return static_cast<int>(std::lround(median));
}

}  // namespace lyravo::playback::listen
