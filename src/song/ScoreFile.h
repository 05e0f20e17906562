#pragma once
// Score description files (".sco"): the page pictures of a song's printed
// score and, for every staff system ("band") on them, the measure it starts
// with and where it lies on its page. The score display paints the pages
// band by band while the song plays.
//
// The file is a sequence of fields read in order, one per line or several
// on a line separated by commas; a quoted field is taken without its quotes
// (a comma inside quotes belongs to the field). In order:
//   title; P (pages); P pairs of page file name and orientation;
//   B (bands); B groups of 7 fields: a number (unused), the band's page,
//   its label (the measure it starts with; "%" marks an entry that no
//   lookup takes, typically the closing entry after the last band), the
//   label's horizontal position (unused), the band's top as a fraction of
//   the page height, two numbers (unused).
//
// The file is Windows-1252 text, like the song files; the description read
// holds UTF-8, as the rest of the program.
//
// The file comes from another program and may be damaged: the reader never
// trusts a count to size memory, and refuses counts beyond what any printed
// score holds.
#include <string>
#include <string_view>
#include <vector>

namespace lyravo::song {

// How a page picture lies in its file.
enum class PageOrientation {
  Upright = 0,
  HalfTurn = 1,     // turned half a turn
  UpsideDown = 2,   // mirrored top to bottom
  MirroredLR = 3,   // mirrored left to right
};

struct ScorePage {
  std::string path;  // song folder + the file name the description gives
  PageOrientation orientation = PageOrientation::Upright;
};

struct ScoreBand {
  long number = 0;  // first field, unused
  int page = 0;     // 1-based page of the band
  std::string label;  // blanks around it removed
  double labelX = 0;  // unused
  double top = 0;     // top of the band, fraction of the page height
  long extra1 = 0, extra2 = 0;  // unused
};

struct ScoreDescription {
  std::string title;
  std::vector<ScorePage> pages;  // pages[0] is page 1
  std::vector<ScoreBand> bands;  // bands[0] is band 1
};

// The most bands a description may hold (the band table's size), and the
// most pages: a printed score of more than a few hundred pages is no song.
inline constexpr long kMaxScoreBands = 2000;
inline constexpr long kMaxScorePages = 500;
// A description larger than this is no description: it is not read.
inline constexpr long kMaxScoreFileBytes = 4L * 1024 * 1024;

enum class ScoreReadStatus {
  Ok,
  NoPages,      // the page count is below 1: no score, no message
  MissingPage,  // a page picture does not exist (missingPath names it)
  Unreadable,   // the description cannot be opened
  Damaged,      // truncated, a field missing, a count out of range
};

struct ScoreReadResult {
  ScoreReadStatus status = ScoreReadStatus::Ok;
  std::string missingPath;  // MissingPage: the page picture looked for
  std::string reason;       // Damaged / Unreadable: in a developer's words
};

// The fields of a description's text, in order.
std::vector<std::string> scoreFields(std::string_view text);

// Reads the description at `path` (Windows-1252); page file names are taken relative to
// `songFolder` (which ends with a path separator, or is empty). Every page
// picture must exist. On any status but Ok, `out` holds what was read.
ScoreReadResult readScoreFile(const std::string& path, const std::string& songFolder, ScoreDescription& out);
// The same over a text already in memory; `exists` tells whether a page
// picture is there (tests and the benchmark give their own).
ScoreReadResult parseScoreDescription(std::string_view text, const std::string& songFolder,
                                      bool (*exists)(const std::string& path), ScoreDescription& out);

// RienQueLeNom ("nothing but the name"): the part of a path after its last
// "\" or "/", the path itself when it has none.
std::string RienQueLeNom(std::string_view path);

// The number a band label starts with ("13%" is 13, " 5 " is 5).
long labelNumber(std::string_view label);
// Whether the entry is skipped by every lookup.
inline bool isClosingLabel(std::string_view label) { return label.find('%') != std::string_view::npos; }

}  // namespace lyravo::song
