#pragma once
// Interpretations of the loaded song: the current settings gathered for a
// save, an interpretation file applied to the song (AppliquerDefaults), its
// seven-line summary (LireQun), and the default settings ("Par Défaut").
// The file format itself is song/InterpretationFile.h; the dialogues that
// choose, save and delete are screens of their own.
#include <string>

#include "song/InterpretationFile.h"
#include "song/SongSettings.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::song {

// The current settings of the song as the save writes them; the fixed
// pedal store is taken as it stands (the save fills it first).
InterpretationFile captureInterpretation(const app::Session& session);

// What applying a file did.
struct ApplyOutcome {
  bool applied = false;  // a file was read (wholly or in part)
  InterpretationReadError error = InterpretationReadError::None;
  int lastRecord = 0;
};

// The values of a read file given to the song and the settings, record by
// record up to where the reading stopped; then the velocity maps and the
// actual durations follow the new values.
void applyInterpretationFile(app::Session& session, const InterpretationReadResult& read);

// Loads the chosen interpretation (song.currentInterpretation, or "a" while
// a suite plays) and runs the follow-up steps. Returns at once while the
// song is reloaded. A damaged file keeps what was read, says so, and leaves
// no interpretation current.
ApplyOutcome AppliquerDefaults(app::Session& session);

// The seven-line summary of the interpretation at `position` of the letter
// list, in the interface language; the position becomes current.
std::string LireQun(app::Session& session, int position);
// The same for any file, without touching the song.
std::string summaryOf(const app::Session& session, const InterpretationReadResult& read);

// "Par Défaut": every per-song setting back to the values a song has
// without interpretation. Volumes, pedal settings and the lengthening and
// separation of notes stay.
void applyDefaultSettings(app::Session& session);

// The velocity maps from the song's written ranges and the target ranges
// of the settings.
void rebuildVelocityMaps(app::Session& session);

// The soloist's key label (soloKeyName) from keyTone, named as in
// song/Pitch.h (keyNameMessage).
void IndiquerSolo(app::Session& session);

// The channel layout a file's record names: a message number, or (older
// files) the layout text in the current language; None when it names none.
song::ChannelLayout layoutOfCode(const app::Session& session, const std::string& code);

// Makes the interpretation of `letter` the one chosen; false when the song
// has none of that letter.
bool chooseInterpretation(app::Session& session, char letter);
// The loader's choice answered with `letter` as OK in the choice dialogue
// answers it: the interpretation applied, then the waiting load goes on.
// For the command-line tool and tests, which have no dialogue; after a
// successful load `applied` tells whether the letter existed.
struct ChoiceByLetter {
  char letter = 0;
  bool applied = false;
  ApplyOutcome outcome;
};
void answerChoiceWith(app::Session& session, ChoiceByLetter& choice);

// Inserts `letter` into the ascending list; returns its position.
int insertLetter(std::string& letters, char letter);

}  // namespace lyravo::song
