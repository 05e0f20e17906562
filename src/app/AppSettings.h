#pragma once
// The program's preferences live below the engine (state/AppSettings.h), so
// that the scheduler and the MIDI output can read them; the screens keep
// naming them as part of the program.
#include "state/AppSettings.h"

namespace lyravo::app {
using state::AppSettings;
using state::MidiPedalChoice;
using state::StaffArray;
}  // namespace lyravo::app
