#include "song/SongReader.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "base/Text.h"
#include "platform/files/DurableWrite.h"
#include "platform/text/Cp1252.h"
#include "song/SongTable.h"

namespace lyravo::song {

namespace {

using base::isBlank;
using base::roundedLeadingNumber;
using base::trimBlanks;

// Texts are UTF-8 in memory; most records are pure ASCII and need no copy
// through the converter.
std::string toUtf8(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return text::cp1252ToUtf8(s);
  }
  return std::string(s);
}

// The file cut into lines; a line ends at CR LF, LF or a lone CR.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  std::string_view next() {
    std::size_t start = pos_;
    std::size_t end = start;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    pos_ = end;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n' && (pos_ == end || text_[pos_ - 1] == '\r')) ++pos_;
    return text_.substr(start, end - start);
  }
  // Lines from the current position to the end, counted without moving.
  long remaining() const {
    Lines copy = *this;
    long n = 0;
    while (!copy.atEnd()) {
      copy.next();
      ++n;
    }
    return n;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A field of fixed columns (1-based, inclusive), as far as the record goes.
std::string_view columns(std::string_view rec, std::size_t first, std::size_t last) {
  if (rec.size() < first) return {};
  return rec.substr(first - 1, last - first + 1);
}

int toInt(long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

void parseNoteLine(std::string_view rec, RawLine& line) {
  line.staff = toInt(roundedLeadingNumber(columns(rec, 1, 2)));
  std::string_view kind = trimBlanks(columns(rec, 3, 7));
  if (kind.starts_with("F.I")) {
    // An information text runs past the kind columns; its numbers stay 0.
    line.kind = toUtf8(trimBlanks(rec.size() > 2 ? rec.substr(2) : std::string_view()));
    return;
  }
  line.kind = toUtf8(kind);
  line.note = roundedLeadingNumber(columns(rec, 8, 10));
  line.velocity = toInt(roundedLeadingNumber(columns(rec, 11, 13)));
  line.delay = roundedLeadingNumber(columns(rec, 14, 20));
}

SongReadResult damaged(Song& song, std::string reason) {
  song.raw.assign(1, RawLine{});
  song.rawLineCount = 0;
  song.playOrder.assign(1, 0);
  song.playOrderLabel.assign(1, std::string());
  song.playOrderRawStart.assign(1, 0);
  song.playOrderCount = 0;
  SongReadResult r;
  r.error = SongReadError::Damaged;
  r.reason = std::move(reason);
  return r;
}

}  // namespace

std::string_view recordOf(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  if (i < line.size() && line[i] == '"') {
    std::size_t close = line.find('"', i + 1);
    if (close == std::string_view::npos) close = line.size();
    return line.substr(i + 1, close - i - 1);
  }
  return trimBlanks(line.substr(0, line.find(',')));
}

SongReadResult parseSongText(std::string_view bytes, Song& song) {
  Lines lines(bytes);
  song.raw.assign(1, RawLine{});
  song.rawLineCount = 0;
  song.playOrder.assign(1, 0);
  song.playOrderLabel.assign(1, std::string());
  song.playOrderRawStart.assign(1, 0);
  song.playOrderCount = 0;

  // Records 1 to 6: title (with the staff composition), author, the two
  // counts and two free lines.
  std::string_view header[6];
  for (auto& rec : header) {
    if (lines.atEnd()) return damaged(song, "header ends before record 6");
    rec = recordOf(lines.next());
  }
  std::string title = toUtf8(header[0]);
  if (auto at = title.find("+="); at != std::string::npos) {
    song.staffComposition = std::string(trimBlanks(std::string_view(title).substr(at + 2)));
    title.erase(at);
  }
  song.title = std::string(trimBlanks(title));
  song.author = toUtf8(header[1]);

  SongReadResult result;
  result.declaredLines = roundedLeadingNumber(header[2]);
  result.declaredEvents = roundedLeadingNumber(header[3]);
  if (result.declaredLines < 0 || result.declaredEvents < 0) {
    return damaged(song, "negative line count");
  }
  // The note lines follow; a count beyond the lines left is a damaged or
  // truncated file, and must never size an allocation.
  const long left = lines.remaining();
  if (result.declaredLines > left) return damaged(song, "more note lines declared than the file holds");
  if (result.declaredLines > kMaxNoteLines) return damaged(song, "more note lines than a song can have");

  // Parameter block: the play order, closed by "FinDePRM".
  bool closed = false;
  while (!lines.atEnd()) {
    std::string_view rec = recordOf(lines.next());
    if (rec.find("FinDePRM") != std::string_view::npos) {
      closed = true;
      break;
    }
    if (static_cast<long>(song.playOrder.size()) > kMaxPlayOrder) return damaged(song, "play order too long");
    // An entry names a section by its place among the section markers, so it
    // can never exceed the note lines a song may have.
    const long entry = roundedLeadingNumber(rec);
    if (entry > kMaxNoteLines || entry < -kMaxNoteLines) return damaged(song, "play-order entry that cannot be a section");
    song.playOrder.push_back(static_cast<int>(entry));
    auto at = rec.find('@');
    song.playOrderLabel.push_back(at == std::string_view::npos ? std::string() : toUtf8(rec.substr(at + 1)));
    song.playOrderRawStart.push_back(0);
  }
  if (!closed) return damaged(song, "play order without FinDePRM");
  song.playOrderCount = static_cast<int>(song.playOrder.size() - 1);

  // Note block, closed by "FinDesNotes" or by the end of the file.
  song.raw.reserve(static_cast<std::size_t>(result.declaredLines) + 2);
  bool notesClosed = false;
  long noteRecords = 0;
  while (!lines.atEnd()) {
    std::string_view rec = recordOf(lines.next());
    if (trimBlanks(rec) == "FinDesNotes") {
      notesClosed = true;
      break;
    }
    if (++noteRecords > kMaxNoteLines) return damaged(song, "more note lines than a song can have");
    RawLine line;
    parseNoteLine(rec, line);
    if (line.kind == "LonB1" || line.kind == "LonB2") continue;
    song.raw.push_back(std::move(line));
  }
  song.rawLineCount = static_cast<long>(song.raw.size()) - 1;
  // A note block may end with the file, but not before the lines it
  // announced: that is a file cut short.
  if (!notesClosed && noteRecords < result.declaredLines) return damaged(song, "note block cut short");
  // The expansion writes each raw line once per play-order entry at most.
  const long most = (static_cast<long>(song.playOrderCount) + 1) * (song.rawLineCount + 1) + 1000;
  if (result.declaredEvents > most) return damaged(song, "more events declared than the play order can make");

  // Optional measure block, then the optional multi-track block.
  song.measuresAbsent = true;
  std::string_view rec;
  bool haveRecord = false;
  if (!lines.atEnd()) {
    rec = trimBlanks(recordOf(lines.next()));
    haveRecord = true;
    if (rec == "DebutDeNumMes") {
      bool ended = false;
      for (long j = 1; !lines.atEnd(); ++j) {
        std::string_view num = trimBlanks(recordOf(lines.next()));
        if (num == "FinDeNumMes") {
          ended = true;
          break;
        }
        if (j <= song.rawLineCount && !num.empty() && num != "0") song.raw[j].measureNumber = toUtf8(num);
      }
      if (!ended) return damaged(song, "measure block without FinDeNumMes");
      song.measuresAbsent = false;
      haveRecord = !lines.atEnd();
      if (haveRecord) rec = trimBlanks(recordOf(lines.next()));
    }
  }
  if (haveRecord && rec == "DebutMultiPiste") {
    result.hasMultiTrack = true;
    song.staffComposition.clear();
    for (int k = 0; k < 53 && !lines.atEnd(); ++k) {
      if (trimBlanks(recordOf(lines.next())) == "FinMultiPiste") break;
    }
  }
  return result;
}

SongReadResult readSongFile(const std::string& path, Song& song) {
  SongReadResult r;
  std::string bytes;
  switch (files::readRegularFile(path, kMaxSongFileBytes, bytes, r.reason)) {
    case files::ReadOutcome::kOk:
      return parseSongText(bytes, song);
    case files::ReadOutcome::kMissing:
      r.error = SongReadError::Missing;
      return r;
    default:
      r.error = SongReadError::Unreadable;
      return r;
  }
}

}  // namespace lyravo::song
