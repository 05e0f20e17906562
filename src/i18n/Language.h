#pragma once
// Filling the message table: the built-in French texts, and the Dutch and
// English language files read from the program folder.
//
// A language file holds kMessageCount data items, message 1 first (see
// DataItemReader for the item rules), in Windows-1252. A line break inside a
// message is written as the two characters of codes 196 and 197 ("ÄÅ") and
// becomes CR LF when read.
#include <string>
#include <string_view>

#include "i18n/MessageTable.h"

namespace lyravo::i18n {

constexpr int kFrench = 0;
constexpr int kDutch = 1;
constexpr int kEnglish = 2;

// Fills every entry with its French text (entries with no French text become
// empty, so that nothing of another language is left behind) and sets
// language 0.
// ChargerTaal: French "load" and Dutch "language".
void ChargerTaal(MessageTable& table);

enum class LanguageLoadStatus {
  Ok,          // all items read; `language` is now the language read
  Missing,     // no such file (or no file for that language): nothing changed
  Short,       // the file ended after `itemsRead` items: those entries were
               // replaced, `language` is unchanged
  Unreadable,  // the file exists but could not be read: nothing changed
};

struct LanguageLoadResult {
  LanguageLoadStatus status = LanguageLoadStatus::Ok;
  int itemsRead = 0;
};

// File name of the language file of `language` (1 Dutch "qnpcTaal.nl",
// 2 English "qnpcTaal.uk"); empty for any other language.
std::string languageFileName(int language);

// Path of that file in `programDir` (with or without a trailing '/').
std::string languageFilePath(const std::string& programDir, int language);

// Reads the language file of `language` into the table, following the rules
// for a missing file (nothing changes) and a short file (only the entries
// it holds change, `language` stays). On Ok, table.language = language. The
// caller refreshes the captions only on Ok.
LanguageLoadResult loadLanguage(MessageTable& table, int language, const std::string& programDir);

// The message shown, with OK, when the language file is missing: its title
// and its three lines joined with CR LF, in the language that was asked for.
struct LanguageFileMessage {
  std::string title;
  std::string text;
};
LanguageFileMessage missingLanguageFileMessage(int language);

// A language choice from the menu or the language window (Taal_F, Taal_N,
// Taal_UK without the caption refresh, which is the window's): French
// rebuilds the built-in table; Dutch and English read their file from
// `programDir`. The caller then shows `missingFile` with OK when it is set,
// and re-applies the captions when `refreshCaptions` is true (never after a
// missing, short or unreadable file).
struct LanguageChoice {
  LanguageLoadResult load;
  bool refreshCaptions = false;
  bool showMissingFileMessage = false;
  LanguageFileMessage missingFile;
};
LanguageChoice chooseLanguage(MessageTable& table, int language, const std::string& programDir);

// One item as stored in a language file (Windows-1252, "ÄÅ" for a line
// break) to its text in memory (UTF-8, CR LF).
std::string decodeLanguageItem(std::string_view raw);

}  // namespace lyravo::i18n
