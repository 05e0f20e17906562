#pragma once
// The kind of a song line, read once from its text.
//
// A song line names its kind with a short text ("FM", "nFA+", "F1E*"...).
// The text is what files and listings hold; the code beside it is what the
// play loop compares, so that no tick compares strings. EventKindText keeps
// the two together: every assignment of a text parses it again, so a line
// inserted or renamed after loading never carries a stale code.
#include <cstdint>
#include <string_view>

#include "song/CodedText.h"

namespace lyravo::song {

enum class EventKind : std::uint8_t {
  None,               // "" (an empty line)
  Other,              // any text not listed here
  MelodyOn,           // "FM"
  MelodyOff,          // "nFM"
  Melody2On,          // "FM+": second melody voice, treated as melody
  Melody2Off,         // "nFM+"
  AccompOn,           // "FA"
  AccompOff,          // "nFA"
  Accomp2On,          // "FA+": second accompaniment voice
  Accomp2Off,         // "nFA+"
  AccompWithMelodyOn,   // "FA-": accompaniment played together with the melody
  AccompWithMelodyOff,  // "nFA-"
  MelodyCountedOn,    // "FM-": counted with the melody by the tessitura only
  MelodyCountedOff,   // "nFM-"
  AccompAsMelodyOn,   // "FA-m": an "FA-" renamed at loading; melody side in Duo
  AccompAsMelodyOff,  // "nFA-m"
  Phrase,             // "FR": phrase marker, starts a section
  Section,            // "FS": section marker without phrase number
  SectionLower,       // "fs": the same
  MeasureStart,       // "F1E"
  MeasureStartStar,   // "F1E*"
  MeasureStartOther,  // any other text that starts with "F1E" ("F1E?"...)
  MeasureMarker,      // "FMes": measure marker whose delay does not count
  KeySignature,       // "FArm"
  Information,        // any text that starts with "F.I": information text
  Pedal,              // "Ped"
  PedalStar,          // "Ped*"
  // Lines of an imported MIDI file that send no note; each carries its
  // channel (Event::channel).
  ControlChange,      // "FCtl": controller eventNote, value eventVelocity
  ProgramChange,      // "FPrg": program and bank in Event::program and Event::bank
  PitchBend,          // "FBnd": the 14-bit bend value in eventVelocity
  Lyric,              // "FLyr": a syllable of the words, line eventNote, syllable eventVelocity (from 1)
};

// The code of a kind text.
EventKind parseEventKind(std::string_view text);

// Note on of the melody voices ("FM", "FM+").
constexpr bool isMelodyOn(EventKind k) { return k == EventKind::MelodyOn || k == EventKind::Melody2On; }
constexpr bool isMelodyOff(EventKind k) { return k == EventKind::MelodyOff || k == EventKind::Melody2Off; }
// Note on of the accompaniment voices ("FA", "FA+").
constexpr bool isAccompOn(EventKind k) { return k == EventKind::AccompOn || k == EventKind::Accomp2On; }
constexpr bool isAccompOff(EventKind k) { return k == EventKind::AccompOff || k == EventKind::Accomp2Off; }
// "FR", "FS" and "fs" start a section.
constexpr bool isSectionMarker(EventKind k) {
  return k == EventKind::Phrase || k == EventKind::Section || k == EventKind::SectionLower;
}
// Every kind that begins with "F1E" starts a measure.
constexpr bool isMeasureStart(EventKind k) {
  return k == EventKind::MeasureStart || k == EventKind::MeasureStartStar || k == EventKind::MeasureStartOther;
}
constexpr bool isPedal(EventKind k) { return k == EventKind::Pedal || k == EventKind::PedalStar; }
// A message of a MIDI file's channel other than a note: sent at its time as the file has it.
constexpr bool isChannelMessage(EventKind k) {
  return k == EventKind::ControlChange || k == EventKind::ProgramChange || k == EventKind::PitchBend;
}

// The kind text of a working line with its code.
using EventKindText = CodedText<EventKind, parseEventKind>;

}  // namespace lyravo::song
