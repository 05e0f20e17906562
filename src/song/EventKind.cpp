/*
 * Maps a kind text to its EventKind code, as the Parse of EventKindText, so each distinct text is
 * parsed only once: an exact match against the table of whole texts comes first, then prefix
 * rules, and any other text gives Other.
 */
#include "song/EventKind.h"

#include <array>

namespace lyravo::song {

namespace {

// One whole kind text with its code; each text in the table appears once.
struct Named {
  std::string_view text;
  EventKind code;
};

// The kinds compared as whole texts.
constexpr std::array<Named, 29> kWholeKinds = {{
    {"", EventKind::None},
    {"FM", EventKind::MelodyOn},
    {"nFM", EventKind::MelodyOff},
    {"FM+", EventKind::Melody2On},
    {"nFM+", EventKind::Melody2Off},
    {"FA", EventKind::AccompOn},
    {"nFA", EventKind::AccompOff},
    {"FA+", EventKind::Accomp2On},
    {"nFA+", EventKind::Accomp2Off},
    {"FA-", EventKind::AccompWithMelodyOn},
    {"nFA-", EventKind::AccompWithMelodyOff},
    {"FM-", EventKind::MelodyCountedOn},
    {"nFM-", EventKind::MelodyCountedOff},
    {"FA-m", EventKind::AccompAsMelodyOn},
    {"nFA-m", EventKind::AccompAsMelodyOff},
    {"FR", EventKind::Phrase},
    {"FS", EventKind::Section},
    {"fs", EventKind::SectionLower},
    {"F1E", EventKind::MeasureStart},
    {"F1E*", EventKind::MeasureStartStar},
    {"FMes", EventKind::MeasureMarker},
    {"FArm", EventKind::KeySignature},
    {"Ped", EventKind::Pedal},
    {"Ped*", EventKind::PedalStar},
    {"F.I", EventKind::Information},
    {"FCtl", EventKind::ControlChange},
    {"FPrg", EventKind::ProgramChange},
    {"FBnd", EventKind::PitchBend},
    {"FLyr", EventKind::Lyric},
}};

}  // namespace

EventKind parseEventKind(std::string_view text) {
  for (const auto& k : kWholeKinds) {
    if (text == k.text) return k.code;
  }
  // Reached only after the exact matches, so "F1E" and "F1E*" keep their own codes while "F1E?"
  // gives MeasureStartOther; substr on a shorter text such as "F1" yields the whole text, which
  // never equals the prefix.
  if (text.substr(0, 3) == "F1E") return EventKind::MeasureStartOther;
  if (text.substr(0, 3) == "F.I") return EventKind::Information;
  return EventKind::Other;
}

}  // namespace lyravo::song
