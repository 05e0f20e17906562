#pragma once
// The 128 General MIDI instruments as every instrument choice lists them:
// the program number 1..128 on three digits followed by the name, so that
// "001Acoustic Grand Piano" is entry 0 and the entry index is the program
// number sent on the wire.
#include <string>
#include <string_view>

#include "song/GeneralMidi.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::modes {

constexpr int kInstrumentCount = song::kGeneralMidiPrograms;

// The General MIDI name of program 0..127; empty outside that range.
std::string_view instrumentName(int program);
// The list entry of program 0..127 ("041Violin" for program 40); empty
// outside that range.
std::string instrumentEntry(int program);

// Empties lstListe and fills it with the 128 entries.
// ListeInstruments: French "instrument list".
void ListeInstruments(app::Session& s);

}  // namespace lyravo::control::modes
