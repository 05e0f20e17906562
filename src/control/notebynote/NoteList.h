#pragma once
// The note list of note-by-note mode, built from the song table: one melody
// note per line in solfège names, between phrase, measure, signature, text
// and Long passage lines. Every key of the mode works on the line kinds, so
// the list and the table must agree line for line; the builder therefore
// keeps, for every line, the song event it stands for, and the same walk
// answers "which event is this line" (LocaliserSurListe).
#include <string>
#include <string_view>
#include <vector>

#include "song/Pitch.h"

namespace lyravo::i18n {
class MessageTable;
}
namespace lyravo::song {
struct Song;
struct SongSettings;
}  // namespace lyravo::song

namespace lyravo::control::notebynote {

// Note names and key signatures come from song/Pitch.h, shared with the
// tessitura screen and the transposition panel.
using song::Armat;
using song::Noteke;
using song::signatureText;

// --- Line kinds ------------------------------------------------------------

enum class LineKind { Phrase, Note, Measure, TimeSignature, Text, TextContinued, KeySignature, LongStart, LongEnd };

// The tests by which the keys recognise the lines in the list's text.
bool isNoteLine(std::string_view line);       // from the 3rd character, trimmed, "Do".."Si"
bool isMeasureLine(std::string_view line);    // first character "|"
bool isTimeSignatureLine(std::string_view line);  // last character "M"
bool isPhraseLine(std::string_view line);     // begins "////"
bool isTextLine(std::string_view line);       // first piece of a text: ends "::"
bool isKeySignatureLine(std::string_view line);   // last character "A"
bool isLongLine(std::string_view line);       // begins "Long"
bool isFlashLine(std::string_view line);      // begins "$"

struct ListLine {
  std::string text;
  long event = 0;  // the song line it stands for
  LineKind kind = LineKind::Note;
  long longMark = 0;  // Long lines: the start or end code shown
};

// A text cut into pieces of at most 22 characters, at the last blank that
// lets a piece fit (a word longer than that is cut hard). Characters, not
// bytes: accented letters are never split.
std::vector<std::string> textPieces(std::string_view text);

// The section slot of the first phrase with a positive number; 0 when the
// song has none.
int firstRealPhrase(const song::Song& song);

// The whole list: line 0 is "////       1" for the first real phrase, then
// the lines of every event from that phrase's start to the end of the song.
// Note names are shown at transposition - keyTone. A song without any real
// phrase is listed from its first event.
std::vector<ListLine> buildNoteList(const song::Song& song, const song::SongSettings& settings,
                                    const i18n::MessageTable& messages, bool flatNames);

}  // namespace lyravo::control::notebynote
