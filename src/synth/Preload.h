#pragma once
// Sample preloading: a software sampler that streams its samples from disk
// answers late the first time a note is played. Before the performance,
// every note the song will need is played once, almost silently, at each
// velocity it uses and for as long as its longest use, so that the sampler
// holds those samples in memory.
#include <vector>

#include "song/Song.h"
#include "song/SongSettings.h"

namespace lyravo::synth {

// One note to preload: MIDI note, velocity, and the longest duration (ms at
// tempo 120) it is held with at that velocity.
struct PreloadNote {
  int note = 0;
  int velocity = 0;
  long durationMs = 0;
};

// The notes the song needs, by ascending note, each velocity once in the
// order the song first uses it. The accompaniment counts, and with the
// layouts that put the melody on the first synthesizer's channel (1143,
// 1166) the melody too. The whole working table is read.
std::vector<PreloadNote> preloadNeeds(const song::Song& song, song::ChannelLayout channelLayout);

// One step of the preloading: the notes struck together, and the wait
// before the next step (they are released at the start of the next step).
struct PreloadStep {
  std::vector<PreloadNote> notes;
  long waitMs = 0;
};
// Up to this many notes are held at once.
constexpr int kPreloadVoices = 8;

// The steps that play `needs` at tempo `tempo`, up to eight voices at a time:
// each step ends the voices with the shortest remaining duration.
std::vector<PreloadStep> preloadSteps(const std::vector<PreloadNote>& needs, long tempo);

}  // namespace lyravo::synth
