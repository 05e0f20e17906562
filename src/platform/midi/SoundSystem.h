#pragma once
// Cheap questions about the machine's sound services, asked before a library
// is allowed to try them: ALSA, JACK and FluidSynth print several lines on
// standard error for every service that is missing, and Lyravo must stay
// quiet on a machine without sound hardware.
#include <string>

namespace lyravo::sound {

// True when the ALSA sequencer device exists.
bool alsaSequencerPresent();
// True when ALSA sees at least one sound card.
bool alsaCardPresent();
// True when a JACK server answers on its socket (server name from
// JACK_DEFAULT_SERVER, "default" otherwise). Never starts a server.
bool jackServerRunning();
// Makes sure no library call starts a JACK server behind our back.
void forbidJackAutostart();

// From now on FluidSynth's own log lines are not printed; its first warning
// or error is said once, in one line of ours.
void summarizeFluidSynthMessages();

// While alive, ALSA library errors and FluidSynth log lines are not printed.
class QuietLibraries {
 public:
  QuietLibraries();
  ~QuietLibraries();
  QuietLibraries(const QuietLibraries&) = delete;
  QuietLibraries& operator=(const QuietLibraries&) = delete;
};

}  // namespace lyravo::sound
