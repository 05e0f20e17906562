/*
 * Engraves a MusicXML score into cached PNG pages with a matching score description. request reads
 * the file, fingerprints it, and answers at once from the cache or from the set of keys already
 * running; otherwise it writes a defused copy of the score and the LilyPond settings into a work
 * folder. The work then chains through runner callbacks: convert runs musicxml2ly, engrave runs
 * lilypond, measure turns LilyPond's reported system positions into a description, and end clears
 * the work folder and the running key before calling `finished`. Each callback holds the Job by
 * shared pointer and checks `alive_` before it touches the engraver.
 */
#include "control/score/ScoreEngraving.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/Text.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/ZipArchive.h"
#include "song/MusicXml.h"

namespace fs = std::filesystem;

namespace lyravo::control::score {

namespace {

// The UTF-8 bytes of code point `cp`; nothing for one no XML text may hold.
void appendUtf8(std::string& out, unsigned long cp) {
  // Zero, values past the Unicode range and surrogate halves add nothing, so a reference such as
  // "&#0;" or "&#xD800;" simply disappears.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One character of a text or an attribute value, harmless to LilyPond.
void appendHarmless(std::string& out, unsigned long cp, bool inAttribute) {
  // Each character that could end a LilyPond string or start Scheme code is replaced or dropped;
  // markup characters are written back as entities, so that decoded text stays text.
  switch (cp) {
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '&': out += "&amp;"; return;
    case '\\': out += '/'; return;
    case '#': out += "\u266F"; return;  // the sharp sign, which a "#" mostly means in a score's words
    case '$': return;
    case '{': out += '('; return;
    case '}': out += ')'; return;
    // Inside an attribute value either quote is dropped, so that a decoded quote cannot close the
    // value early; in text both become an apostrophe.
    case '"':
      if (!inAttribute) out += '\'';
      return;
    case '\'':
      if (!inAttribute) out += '\'';
      return;
    default: appendUtf8(out, cp);
  }
}

// The reference starting at xml[i] ("&...;"), decoded into `out`; the
// index past it.
std::size_t appendReference(std::string& out, std::string_view xml, std::size_t i, bool inAttribute) {
  constexpr std::size_t kLongestReference = 12;
  const std::size_t semi = xml.find(';', i);
  // Without a ';' within 12 characters the '&' stands for itself: "&foo bar" is copied as
  // "&amp;foo bar", and scanning resumes just after the '&'.
  if (semi == std::string_view::npos || semi - i > kLongestReference) {
    out += "&amp;";
    return i + 1;
  }
  const std::string_view name = xml.substr(i + 1, semi - i - 1);
  unsigned long cp = 0;
  if (name == "lt") cp = '<';
  else if (name == "gt") cp = '>';
  else if (name == "amp") cp = '&';
  else if (name == "quot") cp = '"';
  else if (name == "apos") cp = '\'';
  else if (name.size() > 1 && name[0] == '#') {
    // Numeric references: "#65" and "#x41" both give 'A'; trailing junk such as "#12z" leaves cp
    // at 0, so the reference is dropped.
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    char* end = nullptr;
    cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (end == nullptr || *end != '\0') cp = 0;
  }
  // Any other entity could only come from a declaration the copy leaves out.
  if (cp != 0) appendHarmless(out, cp, inAttribute);
  // Even a dropped reference is skipped whole, up to and including its ';'.
  return semi + 1;
}

// The index past the first `end` from xml[i] on (the whole text when none).
std::size_t pastNext(std::string_view xml, std::size_t i, std::string_view end) {
  const std::size_t at = xml.find(end, i);
  return at == std::string_view::npos ? xml.size() : at + end.size();
}

// The index past a "<!...>" declaration, its internal subset "[...]" included.
std::size_t pastDeclaration(std::string_view xml, std::size_t i) {
  // Brackets are counted so that a '>' inside the internal subset, such as one ending an entity
  // declaration, does not end the declaration early.
  int brackets = 0;
  for (; i < xml.size(); ++i) {
    if (xml[i] == '[') ++brackets;
    else if (xml[i] == ']') --brackets;
    else if (xml[i] == '>' && brackets <= 0) return i + 1;
  }
  return xml.size();
}

// Copies the tag starting at xml[i] ("<name attr='value'...>"), its values
// made harmless; the index past it.
std::size_t copyTag(std::string& out, std::string_view xml, std::size_t i) {
  char quote = 0;
  for (; i < xml.size(); ++i) {
    const char c = xml[i];
    // Inside a quoted value every character passes through appendHarmless; a '>' there becomes
    // "&gt;", so only a '>' outside quotes ends the tag.
    if (quote != 0) {
      if (c == quote) {
        out += c;
        quote = 0;
      } else if (c == '&') {
        // The minus one offsets the loop's ++i, so the loop resumes at the index after the ';'.
        i = appendReference(out, xml, i, true) - 1;
      } else {
        appendHarmless(out, static_cast<unsigned char>(c), true);
      }
      continue;
    }
    // Outside quotes, tag and attribute names are copied byte for byte.
    out += c;
    if (c == '"' || c == '\'') quote = c;
    if (c == '>') return i + 1;
  }
  return xml.size();
}

// These must match the words the Scheme code below passes to ly:message, because layoutReported
// finds its lines by them.
constexpr std::string_view kBandReport = "lyravo-band";
constexpr std::string_view kPickupReport = "lyravo-pickup";
// The pictures' resolution: a page of about 900 by 1300 pixels, which the
// window scales to its score area.
constexpr int kResolution = 110;
// The room left above a page's first system and below its last, as a
// fraction of the page height.
constexpr double kPageEdgeRoom = 0.01;

// Given to LilyPond before the score: an engraver that forces a line break
// before every kMeasuresPerSystem-th measure and forbids every other one,
// and a page breaker that reports where each system lies on its page.
std::string lilyPondSettings() {
  // The engraver looks at each non-musical column, which marks a bar line or the start, and
  // reports a pickup when the first of these columns lies at a negative measure position. It
  // forces a break at a measure start whose bar number minus one is a multiple of the system size
  // and which lies past the last forced bar; with 4 that means before bars 5, 9, 13 and so on. The
  // override in \layout forbids every other break. The page breaker keeps LilyPond's own optimal
  // page breaking, prints each system's top and bottom as fractions of the page height, and
  // returns the pages unchanged.
  return R"(#(define lyravo-measures-per-system )" + std::to_string(kMeasuresPerSystem) + R"()
#(define (lyravo-systems-engraver context)
   (let ((last-bar 1) (first #t))
     `((acknowledgers
        (paper-column-interface
         . ,(lambda (engraver grob source)
              (if (eq? #t (ly:grob-property grob 'non-musical))
                  (let ((bar (ly:context-property context 'internalBarNumber))
                        (pos (ly:context-property context 'measurePosition)))
                    (if (and first (ly:moment<? pos ZERO-MOMENT))
                        (ly:message "lyravo-pickup"))
                    (set! first #f)
                    (if (and (> bar last-bar)
                             (= 0 (ly:moment-main-numerator pos))
                             (= 0 (remainder (- bar 1) lyravo-measures-per-system)))
                        (begin
                          (set! last-bar bar)
                          (set! (ly:grob-property grob 'line-break-permission) 'force)))))))))))
#(define (lyravo-report-pages paper pages)
   (let ((height (ly:output-def-lookup paper 'paper-height))
         (top-margin (ly:output-def-lookup paper 'top-margin)))
     (let loop ((pages pages) (number 1))
       (if (pair? pages)
           (let ((page (car pages)))
             (for-each
              (lambda (line offset)
                (if (ly:grob? (ly:prob-property line 'system-grob #f))
                    (let* ((given (ly:prob-property line 'Y-offset #f))
                           (y (+ top-margin (if (number? given) given offset)))
                           (extent (ly:stencil-extent (ly:prob-property line 'stencil) Y)))
                      (ly:message "lyravo-band ~a ~a ~a" number
                                  (exact->inexact (/ (- y (cdr extent)) height))
                                  (exact->inexact (/ (- y (car extent)) height))))))
              (ly:prob-property page 'lines '())
              (ly:prob-property page 'configuration '()))
             (loop (cdr pages) (1+ number)))))))
\paper {
  page-breaking = #(lambda (paper-book)
                     (let ((pages (ly:optimal-breaking paper-book)))
                       (lyravo-report-pages (ly:paper-book-paper paper-book) pages)
                       pages))
}
\layout {
  \context { \Score
    \override NonMusicalPaperColumn.line-break-permission = ##f
    \consists #lyravo-systems-engraver
  }
}
)";
}

bool writeText(const fs::path& path, std::string_view text) {
  // Truncates any earlier file; the result is false when opening or writing failed.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

// The pages LilyPond wrote for output name "score": "score.png" for a
// single page, else "score-page1.png", "score-page2.png", ...
std::vector<fs::path> pagesWritten(const fs::path& folder) {
  std::error_code ec;
  // A single-page score is checked first; otherwise pages are counted from 1 up to the first
  // missing number.
  if (fs::is_regular_file(folder / "score.png", ec)) return {folder / "score.png"};
  std::vector<fs::path> pages;
  for (int n = 1;; ++n) {
    const fs::path p = folder / ("score-page" + std::to_string(n) + ".png");
    if (!fs::is_regular_file(p, ec)) break;
    pages.push_back(p);
  }
  return pages;
}

// The last line of a program's output that says something: the hint shown.
std::string lastWords(const std::string& output) {
  std::istringstream in(output);
  std::string line, last;
  while (std::getline(in, line)) {
    // The last line mentioning "error" wins, since a program's final lines are often only a
    // summary.
    if (line.find("error") != std::string::npos) last = line;
  }
  // Without such a line the last non-empty line is used: for "a\nb\n" the search for '\n' starts
  // at index 2, finds index 1, and "b\n" is trimmed to "b". When there is no newline at all, npos
  // plus one wraps to 0 and the whole output is taken.
  if (last.empty()) last = output.substr(output.rfind('\n', output.size() > 1 ? output.size() - 2 : 0) + 1);
  while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
  constexpr std::size_t kHintLength = 200;
  return last.substr(0, kHintLength);
}

}  // namespace

EngravedLayout layoutReported(std::string_view output) {
  EngravedLayout layout;
  std::istringstream in{std::string(output)};
  std::string line;
  while (std::getline(in, line)) {
    // The pickup report may appear on any line; one occurrence sets the flag for the whole layout.
    if (line.find(kPickupReport) != std::string::npos) layout.pickup = true;
    const std::size_t at = line.find(kBandReport);
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + kBandReport.size()));
    EngravedSystem s;
    // A line that does not parse as a page of 1 or more and 0 <= top < bottom <= 1.5 is skipped
    // instead of failing the layout.
    if (!(fields >> s.page >> s.top >> s.bottom) || s.page < 1 || !(s.top >= 0 && s.top < s.bottom && s.bottom <= 1.5)) {
      continue;
    }
    layout.systems.push_back(s);
  }
  return layout;
}

std::string engravedDescriptionText(const std::string& title, const std::vector<std::string>& pages,
                                    const EngravedLayout& layout, const std::vector<std::string>& scoreMeasures,
                                    int perSystem) {
  const std::vector<EngravedSystem>& systems = layout.systems;
  const std::size_t per = static_cast<std::size_t>(perSystem);
  const std::size_t pickup = layout.pickup ? 1 : 0;
  // A pickup counts as an extra measure, so at least one full measure must follow it.
  if (perSystem < 1 || systems.empty() || pages.empty() || scoreMeasures.size() <= pickup) return {};
  // The measure system i starts with, as an index into scoreMeasures.
  auto startOf = [&](std::size_t i) { return i == 0 ? 0 : pickup + i * per; };
  // The system count is checked against the measures: 10 measures with a pickup and 4 per system
  // give (9 + 3) / 4 = 3 systems, starting at indexes 0, 5 and 9. Any other count means LilyPond
  // broke lines elsewhere, so nothing is returned.
  const std::size_t expected = (scoreMeasures.size() - pickup + per - 1) / per;
  if (systems.size() != expected) return {};
  struct Band {
    int page;
    std::string label;
    double top;
  };
  std::vector<Band> bands;
  auto clean = [](std::string label) {
    // Characters that would break the description's quoted, comma-separated fields are removed,
    // and an empty label becomes "0".
    std::erase_if(label, [](char c) { return c == '"' || c == ',' || c == '%' || c == '\r' || c == '\n'; });
    return label.empty() ? std::string("0") : label;
  };
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const EngravedSystem& s = systems[i];
    if (s.page > static_cast<int>(pages.size())) return {};
    const bool firstOnPage = i == 0 || systems[i - 1].page != s.page;
    // From halfway up the gap above the system: the bar numbers and the
    // high notes live there.
    const double top = firstOnPage ? std::max(0.0, s.top - kPageEdgeRoom) : (systems[i - 1].bottom + s.top) / 2;
    // A pickup numbered 0 starts no band: the display counts measures from
    // 1, and the first band shows from the start anyway.
    std::size_t first = startOf(i);
    // Example: measures "0", "1", "2", ... label the first band "1", though that band still starts
    // at the top of the first system.
    if (i == 0 && base::leadingNumber(scoreMeasures[0]) < 1 && scoreMeasures.size() > 1) first = 1;
    bands.push_back({s.page, clean(scoreMeasures[first]), top});
    const bool lastOnPage = i + 1 == systems.size() || systems[i + 1].page != s.page;
    if (lastOnPage) {
      // The closing entry ends the band; its number is the next band's
      // first measure, or one past the last measure.
      const std::size_t next = startOf(i + 1);
      const std::string label = next < scoreMeasures.size()
                                    ? clean(scoreMeasures[next])
                                    : std::to_string(std::atol(clean(scoreMeasures.back()).c_str()) + 1);
      bands.push_back({s.page, label + "%", std::min(1.0, s.bottom + kPageEdgeRoom)});
    }
  }
  // Written with CRLF line ends: the quoted title, the page count, one line per page, the band
  // count, then one line per band holding its 1-based index, its page, the quoted label and its
  // top to four decimals.
  std::string text = "\"" + clean(title) + "\"\r\n" + std::to_string(pages.size()) + "\r\n";
  for (const std::string& p : pages) text += "\"" + p + "\",0\r\n";
  text += std::to_string(bands.size()) + "\r\n";
  for (std::size_t b = 0; b < bands.size(); ++b) {
    char top[32];
    std::snprintf(top, sizeof top, "%.4f", bands[b].top);
    text += std::to_string(b + 1) + "," + std::to_string(bands[b].page) + ",\"" + bands[b].label + "\",0.05," + top +
            ",0,0\r\n";
  }
  return text;
}

std::string scoreCacheRoot() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  fs::path root;
  // A relative XDG_CACHE_HOME is ignored, as the XDG base directory rules require, and ~/.cache is
  // used instead.
  if (cache && *cache && fs::path(cache).is_absolute()) {
    root = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    root = fs::path(home) / ".cache";
  }
  return (root / "lyravo" / "scores").string();
}

std::string fingerprint(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ULL;  // FNV-1a offset basis
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ULL;  // FNV prime
  }
  char text[48];
  // Sixteen hex digits of the hash, then the byte count, for example "...-2048" for a 2048-byte
  // file. Equal bytes give the same folder whatever the file's name or place.
  std::snprintf(text, sizeof text, "%016llx-%zu", static_cast<unsigned long long>(h), bytes.size());
  return text;
}

// Shared by the chain of runner callbacks through a shared pointer, so it lives until the last of
// them returns.
struct ScoreEngraver::Job {
  EngravingReport report;
  std::string title;
  std::vector<std::string> measures;
  fs::path folder;  // the cached score
  fs::path work;    // where the programs write
  std::string input;
};

std::string engravingCopy(std::string_view xml) {
  std::string out;
  out.reserve(xml.size());
  std::size_t i = 0;
  // Each branch consumes one construct and moves i past it; only text, tags, references and a
  // leading XML declaration reach the output.
  while (i < xml.size()) {
    const std::string_view rest = xml.substr(i);
    if (rest.starts_with("<!--")) {
      i = pastNext(xml, i, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = pastNext(xml, i, "]]>");
      // An unterminated CDATA section runs to the end of the text: end is then xml.size(), and
      // textEnd stops three bytes short of it.
      const std::size_t textEnd = std::min(end >= 3 ? end - 3 : end, xml.size());
      // CDATA content becomes ordinary text, with its markup characters escaped, so it stays text
      // after the copy.
      for (std::size_t k = i + 9; k < textEnd; ++k) appendHarmless(out, static_cast<unsigned char>(xml[k]), false);
      i = end;
    } else if (rest.starts_with("<?xml ") && i == 0) {
      // The declaration says how the text is encoded: kept, as written.
      const std::size_t end = pastNext(xml, i, "?>");
      out += xml.substr(i, end - i);
      i = end;
    } else if (rest.starts_with("<?")) {
      i = pastNext(xml, i, "?>");
    } else if (rest.starts_with("<!")) {
      i = pastDeclaration(xml, i);
    } else if (xml[i] == '<') {
      i = copyTag(out, xml, i);
    } else if (xml[i] == '&') {
      i = appendReference(out, xml, i, false);
    } else {
      appendHarmless(out, static_cast<unsigned char>(xml[i]), false);
      ++i;
    }
  }
  return out;
}

ScoreEngraver::ScoreEngraver(process::ProcessRunner& runner, std::string cacheRoot)
    : runner_(runner), cacheRoot_(std::move(cacheRoot)) {}

// The flag is cleared first, so a callback still running after this point sees false and returns
// without touching the engraver.
ScoreEngraver::~ScoreEngraver() { *alive_ = false; }

EngravingReport ScoreEngraver::request(const std::string& path, const std::vector<std::string>& scoreMeasures,
                                       const std::string& title) {
  EngravingReport report;
  const files::BoundedRead file = files::readBounded(path, song::kMaxScoreBytes);
  // The report's default status is Failed, so these early returns only need to give a hint.
  if (file.error != files::BoundedReadError::None || cacheRoot_.empty()) {
    report.hint = "cannot read " + path;
    return report;
  }
  report.key = fingerprint(file.bytes);
  const fs::path folder = fs::path(cacheRoot_) / report.key;
  std::error_code ec;
  // A cached description exists only after measure has moved every page into place, so its
  // presence alone means Ready.
  if (fs::is_regular_file(folder / kEngravedDescription, ec)) {
    report.status = EngravingStatus::Ready;
    report.description = (folder / kEngravedDescription).string();
    return report;
  }
  // A second request for a score already being engraved starts nothing and waits for the same
  // `finished` call.
  if (running_.contains(report.key)) {
    report.status = EngravingStatus::Engraving;
    return report;
  }
  if (!runner_.available(std::string(kMusicXmlToLy)) || !runner_.available(std::string(kLilyPond))) {
    report.status = EngravingStatus::NoLilyPond;
    return report;
  }
  // Measures are checked only after the programs are known to be present, so a missing LilyPond is
  // reported as NoLilyPond first.
  if (scoreMeasures.empty()) {
    report.hint = "the score has no measures";
    return report;
  }
  auto job = std::make_shared<Job>();
  job->report = report;
  job->title = title;
  job->measures = scoreMeasures;
  job->folder = folder;
  job->work = fs::path(cacheRoot_) / (report.key + ".work");
  // A work folder left by an engraving that never ended is started afresh.
  fs::remove_all(job->work, ec);
  fs::create_directories(job->work, ec);
  // The programs get a copy under a name of ours, so that a file name from
  // outside is never read as an option, and with nothing in its words that
  // LilyPond could run.
  std::string text;
  if (files::looksLikeZip(file.bytes)) {
    song::ScoreImportResult failure;
    if (!parser || !song::scoreInArchive(file.bytes, parser, text, failure)) {
      report.hint = failure.reason.empty() ? "cannot read the compressed score" : failure.reason;
      // Each failure after the work folder exists removes it again.
      fs::remove_all(job->work, ec);
      return report;
    }
  } else {
    text.assign(file.bytes.begin(), file.bytes.end());
  }
  job->input = "score.musicxml";
  // An error from preparing the work folder also fails here, before anything is written.
  if (ec || !writeText(job->work / job->input, engravingCopy(text)) || !writeText(job->work / "lyravo-systems.ly", lilyPondSettings())) {
    report.hint = "cannot write into " + job->work.string();
    fs::remove_all(job->work, ec);
    return report;
  }
  // The key is marked running before the first program starts, so a request made meanwhile gets
  // Engraving and starts no second job.
  running_.insert(report.key);
  convert(job);
  report.status = EngravingStatus::Engraving;
  return report;
}

void ScoreEngraver::convert(std::shared_ptr<Job> job) {
  std::weak_ptr<bool> alive = alive_;
  // The program writes score.ly into the work folder, reading the copy under the fixed name
  // "score.musicxml".
  runner_.start(std::string(kMusicXmlToLy), {"--npl", "-o", "score.ly", job->input}, job->work.string(),
                kProgramLimitMs, [this, alive, job](const process::ProcessOutcome& o) {
                  const auto a = alive.lock();
                  // The weak pointer fails to lock, or the flag is false, once the engraver is
                  // gone; the callback then returns without touching this.
                  if (!a || !*a) return;
                  if (!o.succeeded()) return end(job, EngravingStatus::Failed, std::string(kMusicXmlToLy) + ": " + lastWords(o.output));
                  engrave(job);
                });
}

void ScoreEngraver::engrave(std::shared_ptr<Job> job) {
  std::weak_ptr<bool> alive = alive_;
  // The output name "score" is what makes LilyPond write score.png or score-pageN.png, the names
  // pagesWritten looks for; the settings file is included before the score itself.
  runner_.start(std::string(kLilyPond),
                {"-dinclude-settings=lyravo-systems.ly", "--png", "-dresolution=" + std::to_string(kResolution),
                 "-dpixmap-format=pnggray", "-o", "score", "score.ly"},
                job->work.string(), kProgramLimitMs, [this, alive, job](const process::ProcessOutcome& o) {
                  const auto a = alive.lock();
                  if (!a || !*a) return;
                  if (!o.succeeded()) return end(job, EngravingStatus::Failed, std::string(kLilyPond) + ": " + lastWords(o.output));
                  measure(job, o);
                });
}

void ScoreEngraver::measure(std::shared_ptr<Job> job, const process::ProcessOutcome& outcome) {
  const std::vector<fs::path> written = pagesWritten(job->work);
  std::vector<std::string> pages;
  // Pages are renamed page1.png, page2.png and so on in the cache, in the order pagesWritten found
  // them.
  for (std::size_t p = 0; p < written.size(); ++p) pages.push_back("page" + std::to_string(p + 1) + ".png");
  const std::string text =
      engravedDescriptionText(job->title, pages, layoutReported(outcome.output), job->measures, kMeasuresPerSystem);
  if (written.empty() || text.empty()) {
    return end(job, EngravingStatus::Failed, "the engraved systems do not match the score's measures");
  }
  std::error_code ec;
  // Any earlier cached folder for this key is replaced whole, so no page from an older engraving
  // survives.
  fs::remove_all(job->folder, ec);
  fs::create_directories(job->folder, ec);
  for (std::size_t p = 0; p < written.size() && !ec; ++p) fs::rename(written[p], job->folder / pages[p], ec);
  // The description is written last: where it is, the pages are.
  if (ec || !writeText(job->folder / (std::string(kEngravedDescription) + ".new"), text)) {
    return end(job, EngravingStatus::Failed, "cannot write into " + job->folder.string());
  }
  fs::rename(job->folder / (std::string(kEngravedDescription) + ".new"), job->folder / kEngravedDescription, ec);
  if (ec) return end(job, EngravingStatus::Failed, "cannot write into " + job->folder.string());
  job->report.description = (job->folder / kEngravedDescription).string();
  end(job, EngravingStatus::Ready, "");
}

void ScoreEngraver::end(const std::shared_ptr<Job>& job, EngravingStatus status, const std::string& hint) {
  std::error_code ec;
  fs::remove_all(job->work, ec);
  // The key is released before `finished` runs, so a request made from inside it can start a fresh
  // engraving.
  running_.erase(job->report.key);
  job->report.status = status;
  job->report.hint = hint;
  if (finished) finished(job->report);
}

}  // namespace lyravo::control::score
