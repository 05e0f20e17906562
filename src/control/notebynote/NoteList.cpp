/*
 * Turns the song's event table into the list of note-by-note mode, one ListLine per shown line,
 * each holding the event it came from. The line tests read the text markers the builder writes (a
 * "|" start, a far-right "M", "A" or "::"), so any change to a line's text must keep its test
 * true. buildNoteList walks the events once, keeping running phrase and measure counters.
 * textPieces splits lyric text by UTF-8 characters, and firstRealPhrase picks the event the walk
 * starts from.
 */
#include "control/notebynote/NoteList.h"

#include <cstdlib>

#include "base/Text.h"
#include "i18n/MessageTable.h"
#include "song/Song.h"
#include "song/SongSettings.h"

namespace lyravo::control::notebynote {

namespace {

bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

using base::trimBlanks;

// Byte offsets of the character starts of a UTF-8 text, and its size last.
std::vector<std::size_t> characterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so every other byte opens one; the
    // final text.size() makes starts.size() - 1 the character count.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

constexpr std::size_t kTextPiece = 22;

int ordinalOf(const song::Song& song, int k) {
  // Slots outside 1 to sectionOrdinal.size() - 1 count as ordinal 0, like a phrase without a
  // positive number.
  return k >= 1 && k < static_cast<int>(song.sectionOrdinal.size()) ? song.sectionOrdinal[static_cast<std::size_t>(k)] : 0;
}

// Only these four start codes and the four end codes below get a message; any other mark gives 0,
// and buildNoteList then adds no Long line.
int longStartMessage(long mark) {
  switch (mark) {
    case 111: return 225;
    case 221: return 224;
    case 311: return 328;
    case 321: return 327;
    default: return 0;
  }
}
int longEndMessage(long mark) {
  switch (mark) {
    case 112: return 227;
    case 222: return 226;
    case 312: return 330;
    case 322: return 329;
    default: return 0;
  }
}

}  // namespace

bool isNoteLine(std::string_view line) {
  // The first two characters are skipped because note lines begin with "$" or a blank before the
  // name.
  if (line.size() < 3) return false;
  const std::string_view rest = trimBlanks(line.substr(2));
  for (std::string_view name : {"Do", "Re", "Mi", "Fa", "So", "La", "Si"}) {
    if (rest.starts_with(name)) return true;
  }
  return false;
}
bool isMeasureLine(std::string_view line) { return line.starts_with("|"); }
bool isTimeSignatureLine(std::string_view line) { return endsWith(line, "M"); }
bool isPhraseLine(std::string_view line) { return line.starts_with("////"); }
bool isTextLine(std::string_view line) { return endsWith(line, "::"); }
bool isKeySignatureLine(std::string_view line) { return endsWith(line, "A"); }
bool isLongLine(std::string_view line) { return line.starts_with("Long"); }
bool isFlashLine(std::string_view line) { return line.starts_with("$"); }

std::vector<std::string> textPieces(std::string_view text) {
  std::vector<std::string> pieces;
  text = trimBlanks(text);
  while (!text.empty()) {
    const std::vector<std::size_t> starts = characterStarts(text);
    const std::size_t characters = starts.size() - 1;
    if (characters <= kTextPiece) {
      pieces.emplace_back(text);
      break;
    }
    // The last blank among the first 23 characters: the piece before it
    // then holds at most 22 characters.
    std::size_t cut = 0;
    // Example: 30 characters with blanks at characters 10 and 25; c counts down from 22 and stops
    // at 10, so the piece holds characters 0 to 9 and the rest starts at character 11.
    for (std::size_t c = kTextPiece + 1; c-- > 0;) {
      if (text[starts[c]] == ' ') {
        cut = c;
        break;
      }
    }
    // The text was trimmed, so character 0 is never a blank, and cut 0 means no blank was found in
    // reach.
    if (cut == 0) {
      pieces.emplace_back(text.substr(0, starts[kTextPiece]));
      text = trimBlanks(text.substr(starts[kTextPiece]));
    } else {
      pieces.emplace_back(trimBlanks(text.substr(0, starts[cut])));
      text = trimBlanks(text.substr(starts[cut] + 1));
    }
  }
  return pieces;
}

int firstRealPhrase(const song::Song& song) {
  for (int k = 1; k <= song.sectionCount; ++k) {
    if (ordinalOf(song, k) > 0) return k;
  }
  return 0;
}

std::vector<ListLine> buildNoteList(const song::Song& song, const song::SongSettings& settings,
                                    const i18n::MessageTable& messages, bool flatNames) {
  std::vector<ListLine> list;
  const int first = firstRealPhrase(song);
  const long start = first > 0 ? std::max(song.sectionStartOr0(first), 1L) : 1L;
  // last stays below events.size(), so song.at(i) is never asked for an event the table lacks.
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  list.push_back({"////       1", start <= last ? start : 0, LineKind::Phrase, 0});
  int phrase = first > 0 ? ordinalOf(song, first) : 1;
  long measure = 0;
  // Notes and key signatures are both shifted by this amount, so a transposition of 2 with keyTone
  // 0 lists each note two steps higher.
  const long shift = settings.transposition - settings.keyTone;
  const std::string blanks40(40, ' ');
  for (long i = start; i <= last; ++i) {
    const song::Event& e = song.at(i);
    const std::string& kind = e.kind;
    auto add = [&](std::string text, LineKind k, long mark = 0) { list.push_back({std::move(text), i, k, mark}); };
    if (kind == "FM" || kind == "FM+") {
      const bool shown = e.flashMark == -1 || e.flashMark == -5;
      add((shown ? "$    " : "     ") + Noteke(e.note + shift, flatNames), LineKind::Note);
    } else if (kind == "F1E" || kind == "F1E*") {
      add("|  " + std::to_string(++measure), LineKind::Measure);
    } else if (kind == "FMes") {
      add(std::to_string(e.velocity) + "/" + std::to_string(e.delay) + blanks40 + "M", LineKind::TimeSignature);
    } else if (kind == "FR") {
      // The first phrase is line 0; the last line of a song closes it.
      if (i != start && i != song.eventCount) add("////       " + std::to_string(++phrase), LineKind::Phrase);
    } else if (kind.starts_with("F.I")) {
      const std::vector<std::string> pieces = textPieces(std::string_view(kind).substr(3));
      for (std::size_t p = 0; p < pieces.size(); ++p) {
        if (p == 0) {
          add(pieces[p] + std::string(50, ' ') + "::", LineKind::Text);
        } else {
          add(pieces[p], LineKind::TextContinued);
        }
      }
    } else if (kind == "FArm") {
      add(signatureText(Armat(e.velocity, shift)) + blanks40 + "A", LineKind::KeySignature);
    }
    // Long end lines come before Long start lines of the same event, and both follow that event's
    // own line.
    if (int m = longEndMessage(e.longEndMark); m != 0) add(messages(m), LineKind::LongEnd, e.longEndMark);
    if (int m = longStartMessage(e.longStartMark); m != 0) add(messages(m), LineKind::LongStart, e.longStartMark);
  }
  return list;
}

}  // namespace lyravo::control::notebynote
