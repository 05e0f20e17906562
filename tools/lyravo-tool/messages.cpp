// lyravo-tool messages [--lang fr|nl|en]: prints the message table, one line
// per non-empty message: number, TAB, text with each line break written as
// the two characters \n. The output has the layout of the translation
// sources in data/lang/source/, so it also serves as a template for them.
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "app/Folders.h"
#include "i18n/Language.h"
#include "i18n/MessageTable.h"

namespace lyravo::tool {
namespace {

constexpr const char* kUsage = "messages [--lang fr|nl|en]";

// A lone CR or LF (possible in a hand-made language file) is escaped too,
// so that every message stays on one output line.
std::string escapeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

int languageFromName(const std::string& name) {
  if (name == "fr") return i18n::kFrench;
  if (name == "nl") return i18n::kDutch;
  if (name == "en") return i18n::kEnglish;
  return -1;
}

int usageError(const std::string& why) {
  std::cerr << "lyravo-tool messages: " << why << "\nusage: lyravo-tool " << kUsage << '\n';
  return 2;
}

// Reads the shipped language file as the program does at a language choice,
// and tells on stderr what went wrong, if anything.
i18n::LanguageLoadStatus loadShipped(i18n::MessageTable& table, int language) {
  const std::string programDir = app::languageFolder(app::shippedDataFolder());
  const auto result = i18n::loadLanguage(table, language, programDir);
  const std::string path = i18n::languageFilePath(programDir, language);
  switch (result.status) {
    case i18n::LanguageLoadStatus::Ok:
      break;
    case i18n::LanguageLoadStatus::Missing: {
      const auto message = i18n::missingLanguageFileMessage(language);
      std::string text = message.text;
      for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
      }
      std::cerr << message.title << '\n' << text << '\n' << "(" << path << ")\n";
      break;
    }
    case i18n::LanguageLoadStatus::Short:
      std::cerr << "lyravo-tool messages: " << path << " holds only " << result.itemsRead << " of "
                << i18n::kMessageCount
                << " messages; those were read, the others keep their French text\n";
      break;
    case i18n::LanguageLoadStatus::Unreadable:
      std::cerr << "lyravo-tool messages: cannot read " << path << '\n';
      break;
  }
  return result.status;
}

int run(const std::vector<std::string>& args) {
  int language = i18n::kFrench;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--lang") return usageError("unknown option '" + args[i] + "'");
    if (i + 1 >= args.size()) return usageError("--lang needs fr, nl or en");
    language = languageFromName(args[++i]);
    if (language < 0) return usageError("unknown language '" + args[i] + "'");
  }

  // The program always starts from the French table and lets a language
  // file replace it.
  i18n::MessageTable table;
  i18n::ChargerTaal(table);
  int status = 0;
  if (language != i18n::kFrench) {
    const auto loaded = loadShipped(table, language);
    // With nothing read, printing the French table would pass it off as the
    // language asked for. A short file is printed as the program then holds
    // it (partly replaced), with a failing status.
    if (loaded == i18n::LanguageLoadStatus::Missing ||
        loaded == i18n::LanguageLoadStatus::Unreadable) {
      return 1;
    }
    status = loaded == i18n::LanguageLoadStatus::Ok ? 0 : 1;
  }
  for (int n = 1; n <= i18n::kMessageCount; ++n) {
    const std::string& text = table(n);
    if (!text.empty()) std::cout << n << '\t' << escapeLineBreaks(text) << '\n';
  }
  return status;
}

const RegisterCommand kRegister("messages", kUsage, run);

}  // namespace
}  // namespace lyravo::tool
