#pragma once
// Captions of the main window from the message table, and the language
// commands that change the table.
#include <initializer_list>
#include <string>

namespace lyravo::app {

class Session;

// Messages joined with CR LF; 0 stands for an empty line.
std::string messageLines(const Session& s, std::initializer_list<int> numbers);

// The caption of cmdDefault: "Par &défaut", and on a second line the letter
// of the interpretation in use, if any.
std::string defaultsCaption(const Session& s);

// Re-applies every caption of the menus and controls, then the texts of
// the screen currently shown.
void Traduire(Session& s);

// French from the built-in table.
void Taal_F(Session& s);
// Dutch / English from their language file in the program folder. A
// missing file shows its three-line message and changes nothing; a short
// file replaces only the messages it holds and keeps the language and the
// captions as they were.
void Taal_N(Session& s);
void Taal_UK(Session& s);

}  // namespace lyravo::app
