#pragma once
// A generated soloist made audible: its notes played by the built-in
// synthesizer (FluidSynth, offline) on one General MIDI instrument, each
// released just before the next as in the performance's MIDI file (or
// `breathMs` before it), written to a wave file for the microphone's
// detector to hear.
//
//   renderNotes(p.notes(), kChoirAahs, folder.file("sung.wav"), error);
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeneratedPerformance.h"
#include "platform/midi/fluidsynth/FluidRenderer.h"

namespace lyravo::test {

// General MIDI programs, counted from 0 as the program change sends them
// (the list's "Choir Aahs" is its 53rd, "Violin" its 41st).
constexpr int kChoirAahs = 52;
constexpr int kViolin = 40;

inline bool renderNotes(const std::vector<PerformedNote>& notes, int program, const std::string& wavPath,
                        std::string& error, double breathMs = 1.0) {
  constexpr int kVelocity = 90;
  constexpr double kLastNoteMs = 800.0;
  constexpr long kTailMs = 500;
  std::vector<midi::FluidRenderer::Message> m;
  m.push_back({0, 0xC0, program, 0});
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const double on = std::round(notes[i].ms);
    const double next = i + 1 < notes.size() ? std::round(notes[i + 1].ms) : on + kLastNoteMs;
    m.push_back({static_cast<long>(on), 0x90, notes[i].pitch, kVelocity});
    m.push_back({static_cast<long>(std::max(on + 1.0, next - breathMs)), 0x80, notes[i].pitch, 0});
  }
  std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.ms < b.ms; });
  return midi::FluidRenderer::renderToWav(m, wavPath, error, kTailMs);
}

}  // namespace lyravo::test
