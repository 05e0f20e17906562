#pragma once
// Captions of the main window from the message table, and the language
// commands that change the table.
#include <string>

namespace lyravo::app {

class Session;

// The caption of cmdDefault: "Par &défaut", and on a second line the letter
// of the interpretation in use, if any.
std::string defaultsCaption(const Session& s);

// The play mode as lblMode shows it under its button.
std::string playModeCaption(const Session& s);

// Re-applies every caption of the menus and controls, then the texts of
// the screen currently shown.
// Traduire: French "translate".
void Traduire(Session& s);

// French from the built-in table.
// Taal_F, Taal_N, Taal_UK: Dutch "language": French, Dutch (Nederlands), English.
void Taal_F(Session& s);
// Dutch / English from their language file in the program folder. A
// missing file shows its three-line message and changes nothing; a short
// file replaces only the messages it holds and keeps the language and the
// captions as they were.
void Taal_N(Session& s);
void Taal_UK(Session& s);

}  // namespace lyravo::app
