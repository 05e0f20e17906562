#include "platform/midi/fluidsynth/FluidSynthCommon.h"

#include "platform/midi/SoundSystem.h"
#include "platform/midi/fluidsynth/SoundFont.h"

namespace lyravo::midi::fluid {

fluid_settings_t* newSettings(bool dynamicSampleLoading) {
  // From the first synthesizer on, FluidSynth's own lines are summarized in
  // one of ours: it repeats a warning for every voice it cannot place.
  sound::summarizeFluidSynthMessages();
  fluid_settings_t* s = new_fluid_settings();
  if (s == nullptr) return nullptr;
  fluid_settings_setnum(s, "synth.sample-rate", kSampleRate);
  // The default gain is meant for dense files; songs here are a few voices.
  fluid_settings_setnum(s, "synth.gain", 0.4);
  // Loading the whole 140 MB GM soundfont takes half a second; with dynamic
  // loading only the presets in use are read, so the first open is quick.
  fluid_settings_setint(s, "synth.dynamic-sample-loading", dynamicSampleLoading ? 1 : 0);
  return s;
}

std::string loadSoundFont(fluid_synth_t* synth, const std::string& path, std::string& why,
                          const std::string& folder) {
  const auto candidates = path.empty() ? soundFontCandidates(folder) : std::vector<std::string>{path};
  if (candidates.empty()) {
    why = "no General MIDI soundfont found in " + folder + " (install fluid-soundfont-gm)";
    return {};
  }
  for (const auto& file : candidates) {
    int id;
    {
      sound::QuietLibraries quiet;  // a broken file is reported below, in one line
      id = fluid_synth_sfload(synth, file.c_str(), 1);
    }
    if (id != FLUID_FAILED) return file;
  }
  why = "cannot load soundfont " + candidates.front();
  return {};
}

void applyShortMessage(fluid_synth_t* synth, int status, int data1, int data2) {
  const int chan = status & 0x0F;
  data1 &= 0x7F;
  data2 &= 0x7F;
  switch (status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, chan, data1);
      break;
    case 0x90:
      // Velocity 0 is a note off, as in every MIDI device.
      if (data2 == 0)
        fluid_synth_noteoff(synth, chan, data1);
      else
        fluid_synth_noteon(synth, chan, data1, data2);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, chan, data1, data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth, chan, data1, data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, chan, data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, chan, data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, chan, data1 + 128 * data2);
      break;
    default:
      if (status == 0xFF) fluid_synth_system_reset(synth);
      break;
  }
}

}  // namespace lyravo::midi::fluid
