#include "song/InterpretationFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/Text.h"
#include "platform/files/DurableWrite.h"
#include "platform/text/Cp1252.h"
#include "song/SongReader.h"

namespace lyravo::song {

namespace {

namespace fs = std::filesystem;

// Markers of the lists and optional groups.
constexpr std::string_view kFinLong = "FinLong";
constexpr std::string_view kPiano1et2 = "Piano1et2";
constexpr std::string_view kMultipiste = "multipiste";
constexpr std::string_view kFinDollars = "FinDollars";
constexpr std::string_view kDebutDureePed = "DebutDureePed";
constexpr std::string_view kFinDureePed = "FinDureePed";
constexpr std::string_view kDebutTrille = "DebutTrille";
constexpr std::string_view kFinTrille = "FinTrille";
constexpr std::string_view kFinRitardando = "FinRitardando";
constexpr std::string_view kDebutPortee = "DebutPortee";
constexpr std::string_view kFinPortee = "FinPortee";
constexpr std::string_view kDebutViolonAudio = "DebutViolonAudio";
constexpr std::string_view kFinViolonAudio = "FinViolonAudio";
// The part of an imported MIDI file the musician plays: this text and the
// part's number (0: none). Written after every other record, so that a
// reader that does not know it stops before it.
constexpr std::string_view kPartieMusicien = "PartieMusicien=";
constexpr std::string_view kCouplet = "Couplet=";

// Numbers of the records: whole numbers, a fraction rounded as the files of
// earlier versions were read.
long leadingNumber(std::string_view text) { return base::roundedLeadingNumber(text); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The number after the first `separator` of a text; `found` says whether it is there.
long numberAfter(std::string_view text, std::string_view separator, bool* found = nullptr) {
  const std::size_t at = text.find(separator);
  if (found) *found = at != std::string_view::npos;
  if (at == std::string_view::npos) return 0;
  return leadingNumber(text.substr(at + separator.size()));
}

std::string_view before(std::string_view text, std::string_view separator) {
  return text.substr(0, text.find(separator));
}

// The records of the file, one at a time; text converted to UTF-8.
class Records {
 public:
  explicit Records(std::string_view text) : text_(text) {}
  bool atEnd() const { return pos_ >= text_.size(); }
  // False at the end of the file or on a record too long to be one.
  bool next(std::string& record) {
    if (atEnd()) return false;
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    const std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    if (line.size() > kMaxInterpretationRecord) {
      tooLong_ = true;
      pos_ = text_.size();
      return false;
    }
    record = text::cp1252ToUtf8(recordOf(line));
    return true;
  }
  bool tooLong() const { return tooLong_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool tooLong_ = false;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : in_(text) {}

  InterpretationReadResult run() {
    if (readAll()) return std::move(r_);
    if (r_.error == InterpretationReadError::None) {
      r_.error = in_.tooLong() ? InterpretationReadError::Damaged : InterpretationReadError::Truncated;
      if (r_.reason.empty()) r_.reason = in_.tooLong() ? "a record longer than any setting" : "the file ends early";
    }
    return std::move(r_);
  }

 private:
  bool take(std::string& rec) { return in_.next(rec); }

  bool damaged(std::string why) {
    r_.error = InterpretationReadError::Damaged;
    r_.reason = std::move(why);
    return false;
  }

  // The records in the order the file writes them; false when the file ends
  // early or is damaged. Each step reads its own records and notes the last
  // one it completed.
  bool readAll() {
    if (!readFermatas() || !readMelodyVelocities() || !readAccompVelocities() || !readNoteShaping() ||
        !readRoutingRecord() || !readPrograms() || !readVolumes() || !readSongSettings() || !readCues()) {
      return false;
    }
    std::string rec;
    if (!take(rec)) return false;
    if (!readPedalStore(rec) || !readTrill(rec) || !readLocalTempos(rec)) return false;
    return readLaterGroups();
  }

  // 1, 2: fermatas up to "FinLong".
  bool readFermatas() {
    InterpretationFile& f = r_.file;
    std::string rec;
    for (;;) {
      if (!take(rec)) return false;
      if (rec == kFinLong) break;
      if (!rec.empty() && rec[0] >= 'A' && rec[0] <= 'H') {
        f.fermatas.push_back({rec[0], leadingNumber(std::string_view(rec).substr(1))});
      }
    }
    r_.lastRecord = 2;
    return true;
  }

  // 3, 4: the melody's velocity range in Duo play, with the measures per
  // pedal stroke and the pseudo-pedal after their "#".
  bool readMelodyVelocities() {
    InterpretationFile& f = r_.file;
    std::string rec;
    if (!take(rec)) return false;
    f.fmVelocityMin = leadingNumber(rec);
    f.pedalMeasures = numberAfter(rec, "#");
    r_.velocityText3 = std::string(before(rec, "#"));
    r_.lastRecord = 3;
    if (!take(rec)) return false;
    f.fmVelocityMax = leadingNumber(rec);
    if (const auto hash = rec.find('#'); hash != std::string::npos) {
      f.pseudoPedal = leadingNumber(std::string_view(rec).substr(hash + 1)) == 2 ? 1 : 0;
    }
    r_.velocityText4 = std::string(before(rec, "#"));
    r_.lastRecord = 4;
    return true;
  }

  // 5, 6: the accompaniment's velocity range (an imported MIDI song's after
  // "k") and the octave shifts of channel 1 and channel 2 after "zz".
  bool readAccompVelocities() {
    InterpretationFile& f = r_.file;
    std::string rec;
    for (int k = 5; k <= 6; ++k) {
      if (!take(rec)) return false;
      const std::string_view velocity = before(rec, "zz");
      long& plain = k == 5 ? f.faVelocityMin : f.faVelocityMax;
      long& mid = k == 5 ? f.midVelocityMin : f.midVelocityMax;
      bool& hasMid = k == 5 ? f.hasMidVelocityMin : f.hasMidVelocityMax;
      plain = leadingNumber(velocity);
      mid = numberAfter(velocity, "k", &hasMid);
      (k == 5 ? f.accompOctave : f.melodyOctave) = numberAfter(rec, "zz");
      (k == 5 ? r_.velocityText5 : r_.velocityText6) = std::string(velocity);
      r_.lastRecord = k;
    }
    return true;
  }

  // 7 to 9: the velocity offset, and the separated and lengthened notes that
  // only a file marked "Piano1et2" carries (older files have the offset alone).
  bool readNoteShaping() {
    InterpretationFile& f = r_.file;
    std::string rec;
    if (!take(rec)) return false;
    if (rec == kPiano1et2) {
      f.piano1et2 = true;
      if (!take(rec)) return false;
      f.velocityOffset = leadingNumber(rec);
      f.separateNotesValue = numberAfter(rec, "#");
      r_.lastRecord = 8;
      if (!take(rec)) return false;
      f.lengthenNotesValue = numberAfter(rec, "#");
      r_.lastRecord = 9;
    } else {
      f.piano1et2 = false;
      f.velocityOffset = leadingNumber(rec);
      f.separateNotesValue = 0;
      f.lengthenNotesValue = 0;
      r_.lastRecord = 9;
    }
    return true;
  }

  // 10, 10a: the channel layout, the devices and the latency.
  bool readRoutingRecord() {
    std::string rec;
    if (!take(rec)) return false;
    if (!readRouting(rec)) return false;
    r_.lastRecord = 10;
    return true;
  }

  // 11 to 13: the programs, and the organ adaptation.
  bool readPrograms() {
    InterpretationFile& f = r_.file;
    std::string rec;
    if (!take(rec)) return false;
    f.programAllOn1 = leadingNumber(rec);
    f.programAllOn2 = numberAfter(rec, "#");
    f.organMode = contains(rec, "t");
    r_.lastRecord = 11;
    if (!take(rec)) return false;
    f.programAccpt1 = leadingNumber(rec);
    f.programAccpt2 = numberAfter(rec, "#");
    r_.lastRecord = 12;
    if (!take(rec)) return false;
    f.programMelody2 = leadingNumber(rec);
    f.programMelody1 = numberAfter(rec, "#");
    r_.lastRecord = 13;
    return true;
  }

  // 14 to 16: the main volumes as text, the sustain-pedal latency after "frt".
  bool readVolumes() {
    InterpretationFile& f = r_.file;
    std::string rec;
    if (!take(rec)) return false;
    if (const auto frt = rec.find("frt"); frt != std::string::npos) {
      f.volumeSingleText = rec.substr(0, frt);
      f.hasPedalLatency = true;
      f.pedalLatencyMs = leadingNumber(std::string_view(rec).substr(frt + 3));
    } else {
      f.volumeSingleText = rec;
      f.hasPedalLatency = false;
    }
    r_.lastRecord = 14;
    if (!take(rec)) return false;
    f.volumeChannel1Text = rec;
    r_.lastRecord = 15;
    if (!take(rec)) return false;
    f.volumeChannel2Text = rec;
    r_.lastRecord = 16;
    return true;
  }

  // 17 to 20: tempo, transposition, key tone and reaction time.
  bool readSongSettings() {
    InterpretationFile& f = r_.file;
    std::string rec;
    for (long* value : {&f.songTempo, &f.transposition, &f.keyTone, &f.reactionTimeMs}) {
      if (!take(rec)) return false;
      *value = leadingNumber(rec);
      ++r_.lastRecord;
    }
    return true;
  }

  // 21, 22: conductor cues up to "FinDollars".
  bool readCues() {
    InterpretationFile& f = r_.file;
    std::string rec;
    for (;;) {
      if (!take(rec)) return false;
      if (rec == kFinDollars) break;
      f.cueLines.push_back(leadingNumber(rec));
    }
    r_.lastRecord = 22;
    return true;
  }

  // 23: the pedal store, when `rec` opens it; `rec` is left on the record
  // after it.
  bool readPedalStore(std::string& rec) {
    InterpretationFile& f = r_.file;
    f.hasPedalStore = rec == kDebutDureePed;
    if (!f.hasPedalStore) return true;
    for (;;) {
      if (!take(rec)) return false;
      if (rec == kFinDureePed) break;
      InterpretationFile::PedalFix fix;
      fix.line = leadingNumber(rec);
      if (!take(rec)) return false;
      fix.percent = leadingDecimal(rec);
      if (!take(rec)) return false;
      fix.kind = rec;
      f.pedalStore.push_back(std::move(fix));
    }
    r_.lastRecord = 23;
    return take(rec);
  }

  // 24: the trill accent, when `rec` opens it; `rec` is left on the record
  // after it.
  bool readTrill(std::string& rec) {
    InterpretationFile& f = r_.file;
    f.hasTrill = rec == kDebutTrille;
    if (!f.hasTrill) return true;
    if (!take(rec)) return false;
    f.trillWindowMs = leadingNumber(rec);
    if (!take(rec)) return false;
    f.trillAccentValue = leadingNumber(rec);
    if (!take(rec)) return false;
    if (rec != kFinTrille) return damaged("the trill group does not end with FinTrille");
    r_.lastRecord = 24;
    return take(rec);
  }

  // 25: local tempos, pairs from `rec` up to "FinRitardando".
  bool readLocalTempos(std::string& rec) {
    InterpretationFile& f = r_.file;
    while (rec != kFinRitardando) {
      const long line = leadingNumber(rec);
      if (!take(rec)) return false;
      f.localTempos.emplace_back(line, leadingNumber(rec));
      if (!take(rec)) return false;
    }
    r_.lastRecord = 25;
    return true;
  }

  // 26 to 29: the score name, the staff routing, the recording and the
  // musician's part, each only before the end of the file (which may come
  // after any of them).
  bool readLaterGroups() {
    InterpretationFile& f = r_.file;
    std::string rec;
    if (!take(rec)) return true;
    f.hasScoreName = true;
    f.scoreName = rec;
    r_.lastRecord = 26;
    if (!take(rec)) return true;
    if (rec == kDebutPortee) {
      if (!readStaffRouting()) return false;
      if (!take(rec)) return true;
    }
    if (rec == kDebutViolonAudio && !readAudio(rec)) return true;
    if (rec.starts_with(kPartieMusicien)) {
      f.hasMusicianPart = true;
      f.musicianPart = static_cast<int>(leadingNumber(std::string_view(rec).substr(kPartieMusicien.size())));
      r_.lastRecord = 29;
      if (!take(rec)) return true;
    }
    if (rec.starts_with(kCouplet)) {
      f.hasVerse = true;
      f.verse = static_cast<int>(std::clamp(leadingNumber(std::string_view(rec).substr(kCouplet.size())), 0L, 1000L));
      r_.lastRecord = 30;
    }
    return true;
  }

  // 27: the staff routing after "DebutPortee", up to "FinPortee".
  bool readStaffRouting() {
    InterpretationFile& f = r_.file;
    std::string rec;
    f.hasStaffRouting = true;
    if (!take(rec)) return false;
    f.twoSynthRouting = leadingNumber(rec) != 1;
    for (;;) {
      if (!take(rec)) return false;
      if (rec == kFinPortee) break;
      f.staffRoutingTexts.push_back(rec);
    }
    r_.lastRecord = 27;
    return true;
  }

  // 28: the recording after "DebutViolonAudio"; `rec` is left on the record
  // after the group. False when the file ends first: from here on a damaged
  // end only loses the recording.
  bool readAudio(std::string& rec) {
    InterpretationFile& f = r_.file;
    f.hasAudio = true;
    if (!take(rec)) return false;
    f.audioStartMs = leadingNumber(rec);
    if (!take(rec)) return false;
    f.audioFileName = rec;
    r_.lastRecord = 28;
    return take(rec) && take(rec);
  }

  bool readRouting(const std::string& rec) {
    InterpretationFile& f = r_.file;
    const auto at = rec.find("@@");
    if (at == std::string::npos) {
      // An older file: the line is the layout text itself.
      f.hasDevices = false;
      f.layoutCode = rec;
      f.deviceFA = f.melodyDevice = f.synthLatencyMs = 0;
      f.latencyText = "0";
      return true;
    }
    f.hasDevices = true;
    f.layoutCode = rec.substr(0, at);
    const std::string_view rest = std::string_view(rec).substr(at + 2);
    f.deviceFA = leadingNumber(rest);
    f.melodyDevice = numberAfter(rest, "//", &f.hasMelodyDevice);
    if (!f.hasMelodyDevice) f.melodyDevice = f.deviceFA;
    bool hasLatency = false;
    f.synthLatencyMs = numberAfter(rest, "##", &hasLatency);
    const auto hashes = rest.find("##");
    std::string_view latency = hasLatency ? rest.substr(hashes + 2) : std::string_view("0");
    if (hasLatency) latency = before(latency, kMultipiste);
    f.latencyText = std::string(latency);
    f.multiTrack = rec.size() >= kMultipiste.size() &&
                   std::string_view(rec).substr(rec.size() - kMultipiste.size()) == kMultipiste;
    if (!f.multiTrack) return true;
    std::string next;
    if (!take(next)) return false;
    f.savedStaffCount = leadingNumber(next);
    for (;;) {
      if (!take(next)) return false;
      if (!contains(next, kMultipiste)) break;
      f.staffDevices.push_back(leadingNumber(next));
    }
    f.pedalStaff = leadingNumber(next);
    return true;
  }

  Records in_;
  InterpretationReadResult r_;
};

}  // namespace

std::string qunNumber(long value) { return std::to_string(value); }

std::string qunDecimal(double value) {
  if (!std::isfinite(value)) value = 0.0;
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value), std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  else if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  if (text == "-0") text = "0";
  return text;
}

double leadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  double value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1e12) value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  return negative ? -value : value;
}

InterpretationReadResult parseInterpretation(std::string_view bytes) { return Parser(bytes).run(); }

InterpretationReadResult readInterpretationFile(const std::string& path) {
  InterpretationReadResult r;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    r.error = InterpretationReadError::Missing;
    r.reason = "no such file";
    return r;
  }
  const auto size = fs::file_size(path, ec);
  if (ec || size > kMaxInterpretationBytes) {
    r.error = InterpretationReadError::Unreadable;
    r.reason = ec ? "cannot read the file size" : "larger than any interpretation";
    return r;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    r.error = InterpretationReadError::Unreadable;
    r.reason = "cannot read the file";
    return r;
  }
  return parseInterpretation(bytes);
}

std::vector<std::string> interpretationRecords(const InterpretationFile& f) {
  std::vector<std::string> r;
  r.reserve(64 + 3 * f.pedalStore.size() + f.fermatas.size() + f.cueLines.size() + 2 * f.localTempos.size());
  for (const auto& fermata : f.fermatas) r.push_back(std::string(1, fermata.code) + qunNumber(fermata.line));
  r.emplace_back(kFinLong);
  r.push_back(qunNumber(f.fmVelocityMin) + "#" + qunNumber(f.pedalMeasures));
  r.push_back(qunNumber(f.fmVelocityMax) + (f.pseudoPedal == 1 ? "#2" : "#1"));
  r.push_back(qunNumber(f.faVelocityMin) + "k" + qunNumber(f.midVelocityMin) + "zz" + qunNumber(f.accompOctave));
  r.push_back(qunNumber(f.faVelocityMax) + "k" + qunNumber(f.midVelocityMax) + "zz" + qunNumber(f.melodyOctave));
  r.emplace_back(kPiano1et2);
  r.push_back(qunNumber(f.velocityOffset) + "#" + qunNumber(f.separateNotesValue));
  r.push_back("#" + qunNumber(f.lengthenNotesValue));
  std::string routing = f.layoutCode + "@@" + qunNumber(f.deviceFA) + "//" + qunNumber(f.melodyDevice) + "##" +
                        qunNumber(f.synthLatencyMs);
  if (f.multiTrack) {
    r.push_back(routing + std::string(kMultipiste));
    r.push_back(qunNumber(f.savedStaffCount) + std::string(kMultipiste));
    for (long device : f.staffDevices) r.push_back(qunNumber(device) + std::string(kMultipiste));
    r.push_back(qunNumber(f.pedalStaff));
  } else {
    r.push_back(routing);
  }
  r.push_back(qunNumber(f.programAllOn1) + "#" + qunNumber(f.programAllOn2) + (f.organMode ? "t" : "f"));
  r.push_back(qunNumber(f.programAccpt1) + "#" + qunNumber(f.programAccpt2));
  r.push_back(qunNumber(f.programMelody2) + "#" + qunNumber(f.programMelody1));
  r.push_back(f.volumeSingleText + "frt" + qunNumber(f.pedalLatencyMs));
  r.push_back(f.volumeChannel1Text);
  r.push_back(f.volumeChannel2Text);
  for (long v : {f.songTempo, f.transposition, f.keyTone, f.reactionTimeMs}) r.push_back(qunNumber(v));
  for (long line : f.cueLines) r.push_back(qunNumber(line));
  r.emplace_back(kFinDollars);
  r.emplace_back(kDebutDureePed);
  for (const auto& fix : f.pedalStore) {
    r.push_back(qunNumber(fix.line));
    r.push_back(qunDecimal(fix.percent));
    r.push_back(fix.kind);
  }
  r.emplace_back(kFinDureePed);
  r.emplace_back(kDebutTrille);
  r.push_back(qunNumber(f.trillWindowMs));
  r.push_back(qunNumber(f.trillAccentValue));
  r.emplace_back(kFinTrille);
  for (const auto& [line, tempo] : f.localTempos) {
    r.push_back(qunNumber(line));
    r.push_back(qunNumber(tempo));
  }
  r.emplace_back(kFinRitardando);
  r.push_back(f.scoreName);
  r.emplace_back(kDebutPortee);
  r.push_back(f.twoSynthRouting ? "2" : "1");
  if (!f.staffRoutingTexts.empty() && !f.staffRoutingTexts.front().empty()) {
    for (const auto& text : f.staffRoutingTexts) r.push_back(text);
  }
  r.emplace_back(kFinPortee);
  r.emplace_back(kDebutViolonAudio);
  r.push_back(qunNumber(f.audioStartMs));
  r.push_back(f.audioFileName);
  r.emplace_back(kFinViolonAudio);
  if (f.hasMusicianPart) r.push_back(std::string(kPartieMusicien) + qunNumber(f.musicianPart));
  // Older readers stop after the musician's part: the verse comes last.
  if (f.hasMusicianPart && f.hasVerse) r.push_back(std::string(kCouplet) + qunNumber(f.verse));
  return r;
}

namespace {

std::string quoted(const std::string& record) {
  // A quote inside a record would end it early when read back.
  std::string text = text::utf8ToCp1252(record);
  std::replace(text.begin(), text.end(), '"', '\'');
  return "\"" + text + "\"\r\n";
}

}  // namespace

std::string interpretationText(const InterpretationFile& file) {
  std::string text;
  for (const auto& record : interpretationRecords(file)) text += quoted(record);
  return text;
}

bool writeInterpretationFile(const std::string& path, const InterpretationFile& file, const WriteFault* fault) {
  const std::vector<std::string> records = interpretationRecords(file);
  std::string text;
  std::size_t written = 0;
  for (const auto& record : records) {
    // A write that fails part way leaves the old file as it was.
    if (fault && written == fault->failAfterRecords) return false;
    text += quoted(record);
    ++written;
  }
  // Through the temporary file, flushed to the disk before it replaces the
  // old interpretation: a power cut leaves the old one or the new one.
  return files::writeFileDurably(path, text);
}

std::string interpretationPath(const std::string& songName, char letter) {
  return songName + std::string(1, letter) + kInterpretationExtension;
}

std::string listInterpretationLetters(const std::string& songName) {
  std::string letters;
  const fs::path base(songName);
  const std::string stem = base.filename().string();
  std::error_code ec;
  fs::path dir = base.parent_path();
  if (dir.empty()) dir = ".";
  const std::string_view extension = kInterpretationExtension;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != stem.size() + 1 + extension.size()) continue;
    if (name.compare(0, stem.size(), stem) != 0) continue;
    if (name.compare(stem.size() + 1, extension.size(), extension) != 0) continue;
    const char letter = name[stem.size()];
    // Only the letters the save dialogue gives; a stray "Song1.qun" is no interpretation.
    if (letter >= 'a' && letter <= 'z') letters.push_back(letter);
  }
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  if (letters.size() > static_cast<std::size_t>(kMaxInterpretations)) letters.resize(kMaxInterpretations);
  return letters;
}

char firstFreeLetter(std::string_view letters) {
  for (int p = 0; p < kMaxInterpretations; ++p) {
    const char candidate = static_cast<char>('a' + p);
    if (static_cast<std::size_t>(p) >= letters.size() || letters[static_cast<std::size_t>(p)] != candidate) {
      return candidate;
    }
  }
  return 0;
}

}  // namespace lyravo::song
