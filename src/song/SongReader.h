#pragma once
// Reader of the song files of our own format (".q@n"): Windows-1252 text,
// one record per line (CR LF, or LF alone), read into the raw table and the
// play order of a Song. Errors come back as values; a damaged file never
// allocates more than the file itself can justify.
#include <string>
#include <string_view>

#include "song/Song.h"

namespace lyravo::song {

enum class SongReadError {
  None,
  Missing,     // no such file
  Unreadable,  // the file exists but cannot be read
  Damaged,     // the content is not a song file (or a truncated one)
};

struct SongReadResult {
  SongReadError error = SongReadError::None;
  std::string reason;      // for the developer (dump, logs); never shown as is
  long declaredLines = 0;  // record 3: note lines
  long declaredEvents = 0; // record 4: events after expansion
  bool hasMultiTrack = false;
  bool ok() const { return error == SongReadError::None; }
};

// Limits far above any real song (a long song has some 20,000 lines; the
// load benchmark uses 200,000) that keep a damaged or hostile file from
// taking the machine's memory: the file size, the note lines, and the lines
// the play order may expand to. A few kilobytes of play order repeating a
// long section reach the expansion bound; at it a song takes some 200 MB
// and a quarter of a second to open.
constexpr std::size_t kMaxSongFileBytes = 64u * 1024u * 1024u;
constexpr long kMaxNoteLines = 1000000;
constexpr long kMaxEvents = 250000;
constexpr long kMaxPlayOrder = 10000;

// Fills song.raw, rawLineCount, playOrder, playOrderLabel, playOrderCount,
// measuresAbsent, title, author and staffComposition from the file text.
// On error the song's raw table and play order are left empty.
SongReadResult parseSongText(std::string_view bytes, Song& song);
SongReadResult readSongFile(const std::string& path, Song& song);

// One record of a line: a quoted record without its quotes (blanks kept),
// else the text up to the first comma, trimmed.
std::string_view recordOf(std::string_view line);

}  // namespace lyravo::song
