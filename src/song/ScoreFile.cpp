#include "song/ScoreFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Text.h"
#include "platform/text/Cp1252.h"

namespace lyravo::song {

namespace {

constexpr int kFieldsPerBand = 7;

// A fraction at the start of a field ("0.25", " .5"); 0 when there is none
// or when it is no finite number.
double leadingFraction(std::string_view field) {
  field = base::trimBlanks(field);
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  (void)end;
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

// Walks the fields in order; running out of them is a damaged file.
class Fields {
 public:
  explicit Fields(std::vector<std::string> fields) : fields_(std::move(fields)) {}
  bool next(std::string& field) {
    if (at_ >= fields_.size()) return false;
    field = fields_[at_++];
    return true;
  }
  std::size_t left() const { return fields_.size() - at_; }

 private:
  std::vector<std::string> fields_;
  std::size_t at_ = 0;
};

ScoreReadResult damaged(std::string reason) {
  ScoreReadResult r;
  r.status = ScoreReadStatus::Damaged;
  r.reason = std::move(reason);
  return r;
}

bool fileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::vector<std::string> scoreFields(std::string_view text) {
  std::vector<std::string> fields;
  std::string field;
  bool quoted = false;      // inside quotes
  bool wasQuoted = false;   // the field had quotes: its blanks are its own
  bool any = false;         // the line so far holds a field
  auto finish = [&] {
    fields.push_back(wasQuoted ? field : std::string(base::trimBlanks(field)));
    field.clear();
    wasQuoted = false;
  };
  for (char c : text) {
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\n' || c == '\r') {
        // An unclosed quote ends with its line: one damaged field must not
        // swallow the rest of the file.
        quoted = false;
        finish();
        any = false;
      } else {
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
      wasQuoted = true;
      any = true;
      field.clear();  // blanks before the quote are not part of the field
    } else if (c == ',') {
      finish();
      any = true;  // a field after the comma, even an empty one
    } else if (c == '\n') {
      if (any || !field.empty()) finish();
      any = false;
    } else if (c != '\r') {
      if (!wasQuoted) field += c;  // text after a closing quote is dropped
      if (!base::isBlank(c)) any = true;
    }
  }
  if (any || !field.empty() || quoted) finish();
  return fields;
}

std::string RienQueLeNom(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

long labelNumber(std::string_view label) { return base::leadingNumber(label); }

ScoreReadResult parseScoreDescription(std::string_view text, const std::string& songFolder,
                                      bool (*exists)(const std::string& path), ScoreDescription& out) {
  out = ScoreDescription{};
  Fields f(scoreFields(text));
  std::string field;
  if (!f.next(out.title)) return damaged("no title");
  if (!f.next(field)) return damaged("no page count");
  const long pages = base::leadingNumber(field);
  ScoreReadResult result;
  if (pages < 1) {
    result.status = ScoreReadStatus::NoPages;
    return result;
  }
  if (pages > kMaxScorePages) return damaged("page count " + std::to_string(pages) + " out of range");
  // Two fields a page must follow: a count larger than the file can hold is
  // damage, found before anything is sized by it.
  if (static_cast<std::size_t>(pages) * 2 > f.left()) return damaged("fewer pages than counted");
  out.pages.reserve(static_cast<std::size_t>(pages));
  for (long p = 1; p <= pages; ++p) {
    ScorePage page;
    f.next(field);
    page.path = songFolder + std::string(base::trimBlanks(field));
    if (!exists(page.path)) {
      result.status = ScoreReadStatus::MissingPage;
      result.missingPath = page.path;
      return result;
    }
    f.next(field);
    const long orientation = base::leadingNumber(field);
    // An orientation no tool writes is read as upright: the page still shows.
    page.orientation = orientation >= 0 && orientation <= 3 ? static_cast<PageOrientation>(orientation)
                                                             : PageOrientation::Upright;
    out.pages.push_back(std::move(page));
  }
  if (!f.next(field)) return damaged("no band count");
  const long bands = base::leadingNumber(field);
  if (bands < 0 || bands > kMaxScoreBands) return damaged("band count " + std::to_string(bands) + " out of range");
  if (static_cast<std::size_t>(bands) * kFieldsPerBand > f.left()) return damaged("fewer bands than counted");
  out.bands.reserve(static_cast<std::size_t>(bands));
  for (long b = 1; b <= bands; ++b) {
    ScoreBand band;
    f.next(field);
    band.number = base::leadingNumber(field);
    f.next(field);
    band.page = static_cast<int>(base::leadingNumber(field));
    f.next(field);
    band.label = std::string(base::trimBlanks(field));
    f.next(field);
    band.labelX = leadingFraction(field);
    f.next(field);
    band.top = leadingFraction(field);
    f.next(field);
    band.extra1 = base::leadingNumber(field);
    f.next(field);
    band.extra2 = base::leadingNumber(field);
    out.bands.push_back(std::move(band));
  }
  return result;
}

ScoreReadResult readScoreFile(const std::string& path, const std::string& songFolder, ScoreDescription& out) {
  out = ScoreDescription{};
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    ScoreReadResult r;
    r.status = ScoreReadStatus::Unreadable;
    r.reason = ec.message();
    return r;
  }
  if (size > static_cast<std::uintmax_t>(kMaxScoreFileBytes)) return damaged("file too large");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ScoreReadResult r;
    r.status = ScoreReadStatus::Unreadable;
    r.reason = "cannot open";
    return r;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The score-preparation tool writes Windows-1252, as the song files are
  // written: an accented page name must become the name the folder holds.
  return parseScoreDescription(text::cp1252ToUtf8(bytes), songFolder, fileExists, out);
}

}  // namespace lyravo::song
