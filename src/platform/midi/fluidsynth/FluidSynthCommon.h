#pragma once
// What the live synthesizer and the offline renderer share: settings,
// soundfont loading and the mapping of a short message onto FluidSynth.
#include <fluidsynth.h>

#include <cstdint>
#include <string>

namespace lyravo::midi::fluid {

constexpr int kSampleRate = 44100;

// Settings common to both uses; the caller owns the result.
fluid_settings_t* newSettings(bool dynamicSampleLoading);
// Loads `path`, or when empty the first soundfont of `folder` that loads
// (see soundFontCandidates). Returns the file loaded, or an empty string
// (and a reason in `why`) when none could be.
std::string loadSoundFont(fluid_synth_t* synth, const std::string& path, std::string& why,
                          const std::string& folder = "/usr/share/sounds/sf2");
// Plays one short message. Unknown or incomplete messages are ignored.
void applyShortMessage(fluid_synth_t* synth, int status, int data1, int data2);

}  // namespace lyravo::midi::fluid
