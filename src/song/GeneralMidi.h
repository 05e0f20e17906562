#pragma once
// General MIDI: the names of its 128 programs, and the channel it keeps
// for the drums.
#include <string_view>

namespace lyravo::song {

constexpr int kGeneralMidiPrograms = 128;
// Channel 10 (counted from 1) plays the drum kit: its note numbers name
// drums, not pitches, and its program chooses a kit, not an instrument.
constexpr int kDrumChannel = 10;

// The General MIDI name of program 0..127; empty outside that range.
std::string_view generalMidiName(int program);

}  // namespace lyravo::song
