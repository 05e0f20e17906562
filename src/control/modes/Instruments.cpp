/*
 * Builds each instrument entry from its General MIDI name and fills lstListe with one entry per
 * program in program order, so a list index is the program number.
 */
#include "control/modes/Instruments.h"

#include <array>
#include <cstdio>

#include "app/Session.h"
#include "song/GeneralMidi.h"

namespace lyravo::control::modes {

std::string_view instrumentName(int program) { return song::generalMidiName(program); }

std::string instrumentEntry(int program) {
  if (program < 0 || program >= kInstrumentCount) return {};
  char number[4];
  // Program 40 gives "041"; the buffer holds three digits plus the terminator.
  std::snprintf(number, sizeof number, "%03d", program + 1);
  return std::string(number) + std::string(instrumentName(program));
}

void ListeInstruments(app::Session& s) {
  auto& v = s.view();
  v.clearList("lstListe");
  for (int p = 0; p < kInstrumentCount; ++p) v.addListItem("lstListe", instrumentEntry(p));
}

}  // namespace lyravo::control::modes
