#pragma once
// Which General MIDI soundfont the built-in synthesizer loads.
#include <string>
#include <vector>

namespace lyravo::midi {

// The system's default GM soundfont (/usr/share/sounds/sf2/default-GM.sf2)
// when present, else the other .sf2 files of that folder, fullest first
// (FluidR3 before TimGM6mb). Empty when there is none.
std::vector<std::string> soundFontCandidates(const std::string& folder = "/usr/share/sounds/sf2");
std::string findSoundFont(const std::string& folder = "/usr/share/sounds/sf2");

}  // namespace lyravo::midi
