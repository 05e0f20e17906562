#pragma once
// The adaptations of the loaded song to the instrument that plays it, as
// the program runs them: in the steps of opening a song, from the menus and
// from the command-line tool. Each reads the settings in force (piano type,
// organ, routing, channel layout) and leaves the actual delays recomputed.
namespace lyravo::app {
class Session;
}

namespace lyravo::control::adapt {

// SeparerNotesProches: close repetitions separated, for a song of our own
// format played on a real piano or on the organ. False when it did not run.
bool SeparerNotesProches(app::Session& s);
// AllongerNotesCourtes: notes shorter than lengthenNotesValue lengthened
// (our own format only). Returns how many were.
int AllongerNotesCourtes(app::Session& s);
// CalculerAccentTrille: the trill and soft-pedal marks of the song, with the
// lead line before an opening trill while the accent is in use.
void CalculerAccentTrille(app::Session& s);
// AppliquerDecap: the staff directives of the organ.
void AppliquerDecap(app::Session& s);

// Fills the loader's slots of these four steps.
void connectSongAdaptations(app::Session& s);
void disconnectSongAdaptations(app::Session& s);

}  // namespace lyravo::control::adapt
