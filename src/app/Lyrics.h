#pragma once
// The words of a karaoke or lyric file on the performance screen: the line
// being sung in large type with its current syllable marked, and the next
// line below it, so that a singer reads it before it is due. The picture
// takes the place of the photo in the dialogue frame, and only while the
// performance screen shows nothing else there (no dialogue, no keyboards,
// no score pages).
//
//   showLyrics(session);   // after the line sung or the position changed
#include <cstdint>
#include <string>
#include <string_view>

namespace lyravo::song {
struct Song;
}

namespace lyravo::app {

class Session;

// The window's name of the picture that paints the words.
inline constexpr std::string_view kLyricsPicture = "picParoles";

// What the picture paints: the line sung, cut round its current syllable
// (none marked before the line's first syllable), and the next line.
struct LyricsShown {
  std::string before, syllable, after;
  std::string next;
  bool operator==(const LyricsShown&) const = default;
};

// The words at song line `line`: before the first syllable, the first line
// waits with none marked; past the last line, nothing is left to sing.
LyricsShown lyricsAt(const song::Song& song, long line);

// The words the window paints, with a count that moves at every change so
// that the picture repaints once per change.
struct LyricsPanel {
  LyricsShown shown;
  std::uint64_t changes = 0;
  bool onScreen = false;  // shown at the last look
};

// Shows, updates or hides the words for the current line.
void showLyrics(Session& session);

}  // namespace lyravo::app
