#pragma once
// The printed score of a MusicXML file, engraved by LilyPond when it is
// installed (it never has to be): musicxml2ly turns the score into
// LilyPond's text, lilypond engraves it into PNG pages, and a score
// description (song/ScoreFile.h) is written beside them, so that the score
// display shows and follows them as it does the scores prepared for our
// own songs.
//
// Everything goes into a cache folder of the user, one folder per score,
// named by a fingerprint of the file's bytes: opened again (even renamed or
// moved), the score is ready at once; changed, it is engraved anew.
//
// The systems hold a fixed number of measures (kMeasuresPerSystem), forced
// by an engraver given to LilyPond, so that the measure each system starts
// with is known; LilyPond itself reports, once its pages are laid out,
// where each system lies on its page. A repeated passage is printed once:
// the bands carry the score's measure numbers, which the unrolled song's
// measure labels give after their "/".
//
// The programs run through a process runner, never waited for: the window
// goes on while they work, and hears of the end through `finished`.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/ProcessRunner.h"
#include "platform/xml/XmlTree.h"

namespace lyravo::control::score {

inline constexpr int kMeasuresPerSystem = 4;
// The programs, and the description each engraved score gets.
inline constexpr std::string_view kMusicXmlToLy = "musicxml2ly";
inline constexpr std::string_view kLilyPond = "lilypond";
inline constexpr std::string_view kEngravedDescription = "score.sco";

// Where a system lies on its page, as LilyPond reports it: top and bottom
// as fractions of the page height.
struct EngravedSystem {
  int page = 0;  // 1-based
  double top = 0;
  double bottom = 0;
};

// What LilyPond's output reports: its lines "lyravo-band PAGE TOP BOTTOM"
// (the systems, in page order) and "lyravo-pickup" (the score starts with
// an incomplete measure, which LilyPond does not count: it goes with the
// first system, before its full measures).
struct EngravedLayout {
  bool pickup = false;
  std::vector<EngravedSystem> systems;
};
EngravedLayout layoutReported(std::string_view output);

// The description of engraved pages: the title, the pages (file names in
// the description's folder), a band for every system, starting at measure
// `scoreMeasures[pickup + i * perSystem]` for system i > 0 (the first at
// the first measure), and after the last system of each page a closing
// entry. Empty when the systems do not match the measures (LilyPond laid
// them out otherwise than asked).
std::string engravedDescriptionText(const std::string& title, const std::vector<std::string>& pages,
                                    const EngravedLayout& layout, const std::vector<std::string>& scoreMeasures,
                                    int perSystem);

// The user's cache folder of engraved scores: $XDG_CACHE_HOME/lyravo/scores,
// else ~/.cache/lyravo/scores; empty when neither is known.
std::string scoreCacheRoot();

// A fingerprint of a file's bytes (FNV-1a, and the length), as a folder name.
std::string fingerprint(const std::vector<std::uint8_t>& bytes);

enum class EngravingStatus {
  Ready,       // description names the cached description
  Engraving,   // begun (or already going on): `finished` will tell
  NoLilyPond,  // the programs are not installed
  Failed,      // the file cannot be read, or the engraving went wrong (hint says why)
};

struct EngravingReport {
  EngravingStatus status = EngravingStatus::Failed;
  std::string key;          // the score's fingerprint
  std::string description;  // Ready: the description's full path
  std::string hint;         // Failed: in a developer's words, one line
};

// The text of a score as the engraving programs get it. musicxml2ly copies
// a score's words into LilyPond's input without escaping every quote (a
// quote in a direction's words ends LilyPond's string), and LilyPond runs
// the Scheme code that "#" or "$" starts: a score from outside could run
// commands on the musician's machine. The copy keeps the music and its
// words but not the characters that could leave a string or start code
// (\ " # $ { } become / ' ♯ and ( ), $ goes), nor comments, processing
// instructions and the document type (whose internal subset could declare
// entities that bring them back); character references are decoded first,
// so that none of them comes back that way.
std::string engravingCopy(std::string_view xml);

class ScoreEngraver {
 public:
  // Each program may run this long before it is ended as stuck.
  static constexpr int kProgramLimitMs = 5 * 60 * 1000;

  ScoreEngraver(process::ProcessRunner& runner, std::string cacheRoot);
  ~ScoreEngraver();
  ScoreEngraver(const ScoreEngraver&) = delete;
  ScoreEngraver& operator=(const ScoreEngraver&) = delete;

  // The engraved score of the MusicXML file at `path`, whose measures are
  // `scoreMeasures` in written order: ready from the cache, or being
  // engraved now.
  EngravingReport request(const std::string& path, const std::vector<std::string>& scoreMeasures,
                          const std::string& title);

  // An engraving has ended (Ready or Failed), on the runner's thread.
  std::function<void(const EngravingReport&)> finished;
  // Reads a compressed score's container; without it, a compressed score
  // is not engraved.
  xml::Parser parser;

 private:
  struct Job;
  void convert(std::shared_ptr<Job> job);
  void engrave(std::shared_ptr<Job> job);
  void measure(std::shared_ptr<Job> job, const process::ProcessOutcome& outcome);
  void end(const std::shared_ptr<Job>& job, EngravingStatus status, const std::string& hint);

  process::ProcessRunner& runner_;
  std::string cacheRoot_;
  std::set<std::string> running_;
  // Cleared when the engraver goes: a run that ends later reports to nobody.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace lyravo::control::score
