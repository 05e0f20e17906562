#pragma once
// What the adaptations ask of a song line: which notes it starts or ends,
// how much time its delay adds, where the body of the song begins.
#include <algorithm>
#include <string_view>

#include "song/Song.h"

namespace lyravo::adapt {

// The body of a song: the line of its second section marker (the first
// marker opens the header), or line 1 when it has none.
inline long bodyStart(const song::Song& song) { return std::max(song.sectionStartOr0(2), 1L); }

// A note on of either side: the kinds that begin with "FA" or "FM", except
// the key signature "FArm" and the measure marker "FMes".
inline bool isNoteOnText(std::string_view kind) {
  return (kind.starts_with("FA") || kind.starts_with("FM")) && kind != "FArm" && kind != "FMes";
}
// A note off of either side: "nFA...", "nFM...".
inline bool isNoteOffText(std::string_view kind) { return kind.starts_with("nFA") || kind.starts_with("nFM"); }
inline bool isNoteText(std::string_view kind) { return isNoteOnText(kind) || isNoteOffText(kind); }

// The time a line's delay adds to the song: a measure marker's delay is the
// denominator of its time signature, never a time.
inline long nominalDelay(const song::Event& e) { return e.kind == "FMes" ? 0 : e.delay; }
inline long actualDelay(const song::Event& e) { return e.kind == "FMes" ? 0 : e.delayMs; }

}  // namespace lyravo::adapt
