#include "i18n/Language.h"

namespace lyravo::i18n {

// Not built yet: the French table and the language file reader come with
// the message table work.
void ChargerTaal(MessageTable& table) { table.language = 0; }

std::string languageFilePath(const std::string& programDir, int language) {
  return programDir + (language == 1 ? "/qnpcTaal.nl" : "/qnpcTaal.uk");
}

LanguageLoadResult loadLanguage(MessageTable& table, int language, const std::string& programDir) {
  return {LanguageLoadStatus::Missing, 0};
}

}  // namespace lyravo::i18n
