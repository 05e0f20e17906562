#pragma once
// Filling the message table: the built-in French texts, and the Dutch and
// English language files read from the program folder.
#include <string>

#include "i18n/MessageTable.h"

namespace lyravo::i18n {

// Fills every entry with its French text and sets language 0.
void ChargerTaal(MessageTable& table);

enum class LanguageLoadStatus { Ok, Missing, Short };

struct LanguageLoadResult {
  LanguageLoadStatus status = LanguageLoadStatus::Ok;
  int itemsRead = 0;
};

// Path of the language file of `language` (1 Dutch "qnpcTaal.nl",
// 2 English "qnpcTaal.uk") in `programDir`.
std::string languageFilePath(const std::string& programDir, int language);

// Reads the language file of `language` into the table, following the rules
// for a missing file (nothing changes) and a short file (only the entries
// it holds change).
LanguageLoadResult loadLanguage(MessageTable& table, int language, const std::string& programDir);

}  // namespace lyravo::i18n
