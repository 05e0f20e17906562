/*
 * Builds a schedule for preloading samples. preloadNeeds reads the working table once and gives
 * each counted note-on a duration: the sum of positive delays up to its matching note-off. It
 * keeps one entry per note and velocity, holding the longest duration. preloadSteps runs that list
 * through eight voices; each step ends the voices with the shortest remaining time and waits that
 * time, scaled to the tempo, plus a margin.
 */
#include "synth/Preload.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "song/SongSettings.h"

namespace lyravo::synth {

namespace {

using song::EventKind;

// The note-off that ends a note-on of this kind.
bool endsNote(EventKind on, EventKind off) {
  // A note-on is ended only by the off of its own kind, so an accompaniment off on the same pitch
  // does not end a melody note.
  switch (on) {
    case EventKind::MelodyOn: return off == EventKind::MelodyOff;
    case EventKind::Melody2On: return off == EventKind::Melody2Off;
    case EventKind::AccompOn: return off == EventKind::AccompOff;
    case EventKind::Accomp2On: return off == EventKind::Accomp2Off;
    case EventKind::AccompWithMelodyOn: return off == EventKind::AccompWithMelodyOff;
    case EventKind::AccompAsMelodyOn: return off == EventKind::AccompAsMelodyOff;
    default: return false;
  }
}

// Each step waits a little more than the shortest note, so that the sampler
// has read it before the next ones.
constexpr long kStepMarginMs = 60;
// Durations are measured at this tempo; preloadSteps also uses it when the given tempo is below 1.
constexpr long kWrittenTempo = 120;

}  // namespace

std::vector<PreloadNote> preloadNeeds(const song::Song& song, song::ChannelLayout channelLayout) {
  const bool melodyToo = channelLayout == song::ChannelLayout::Accpt2 || channelLayout == song::ChannelLayout::AllOn2;
  constexpr int kNotes = 128;
  std::array<std::vector<PreloadNote>, kNotes> byNote{};
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  for (long i = 1; i <= last; ++i) {
    const song::Event& e = song.at(i);
    const EventKind k = e.kind.code();
    const bool counts = song::isAccompOn(k) || (melodyToo && song::isMelodyOn(k));
    if (!counts || e.note < 1 || e.note >= kNotes || e.velocity < 1) continue;
    long duration = 0;
    // The scan starts at the note-on itself, so its own delay counts. It stops at the first later
    // off of the same kind and pitch, or at the end of the table.
    for (long j = i; j <= last; ++j) {
      const song::Event& f = song.at(j);
      if (j > i && endsNote(k, f.kind.code()) && f.note == e.note) break;
      if (f.delay > 0) duration += f.delay;
    }
    if (duration <= 0) continue;
    auto& list = byNote[static_cast<std::size_t>(e.note)];
    auto it = std::find_if(list.begin(), list.end(), [&](const PreloadNote& p) { return p.velocity == e.velocity; });
    // A repeated velocity keeps its first place; for example, note 60 at velocity 80, held 400 ms
    // and later 900 ms, gives one entry of 900.
    if (it == list.end()) list.push_back({static_cast<int>(e.note), e.velocity, duration});
    else it->durationMs = std::max(it->durationMs, duration);
  }
  std::vector<PreloadNote> needs;
  for (const auto& list : byNote) needs.insert(needs.end(), list.begin(), list.end());
  return needs;
}

std::vector<PreloadStep> preloadSteps(const std::vector<PreloadNote>& needs, long tempo) {
  if (tempo < 1) tempo = kWrittenTempo;
  std::vector<PreloadStep> steps;
  std::array<PreloadNote, kPreloadVoices> voice{};
  std::array<bool, kPreloadVoices> busy{};
  std::size_t next = 0;
  for (;;) {
    for (int v = 0; v < kPreloadVoices && next < needs.size(); ++v) {
      if (busy[static_cast<std::size_t>(v)]) continue;
      voice[static_cast<std::size_t>(v)] = needs[next++];
      busy[static_cast<std::size_t>(v)] = true;
    }
    long shortest = -1;
    for (int v = 0; v < kPreloadVoices; ++v) {
      if (!busy[static_cast<std::size_t>(v)]) continue;
      const long d = voice[static_cast<std::size_t>(v)].durationMs;
      if (shortest < 0 || d < shortest) shortest = d;
    }
    // When no voice is busy, every need has been played and the schedule ends; an empty list gives
    // no step.
    if (shortest < 0) break;
    PreloadStep step;
    for (int v = 0; v < kPreloadVoices; ++v) {
      auto& slot = voice[static_cast<std::size_t>(v)];
      if (!busy[static_cast<std::size_t>(v)]) continue;
      slot.durationMs -= shortest;
      if (slot.durationMs > 0) continue;
      // Struck with its needed duration for the record, released at the next step.
      step.notes.push_back(slot);
      busy[static_cast<std::size_t>(v)] = false;
    }
    // For example, shortest 500 ms at tempo 60 gives 500 × 120 / 60 = 1000, plus 60, for a 1060 ms
    // wait.
    step.waitMs = static_cast<long>(std::trunc(static_cast<double>(shortest) * kWrittenTempo / static_cast<double>(tempo))) +
                  kStepMarginMs;
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace lyravo::synth
