/*
 * Fills the message table in one of two ways, and chooseLanguage is the entry point for both.
 * French goes through ChargerTaal: it clears the table, copies in the built-in and added French
 * rows, then builds message 147 from three menu captions. Dutch and English go through
 * loadLanguage: it finds the file, checks it, reads it whole, and decodes items 1 to kMessageCount
 * one by one. table.language changes only when every item has arrived.
 */
#include "i18n/Language.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "i18n/DataItemReader.h"
#include "i18n/FrenchTexts.h"
#include "platform/text/Cp1252.h"

namespace lyravo::i18n {
namespace {

// The line-break pair of the language files, as Windows-1252 bytes.
constexpr std::string_view kFileLineBreak = "\xC4\xC5";

void putTexts(MessageTable& table, std::span<const NumberedText> texts) {
  // Rows are applied in order, so a later row with the same number overwrites an earlier one; a
  // number outside 1..kMessageCount lands in the table's scratch text and is lost.
  for (const auto& row : texts) table.at(row.number) = row.text;
}

// Message 147 names the menus to check when nothing sounds, so it is built
// from their captions and always agrees with them.
void composeNoSoundHint(MessageTable& table) {
  // This reads captions 249, 1190 and 89, so it must run after both putTexts calls; a caption with
  // no French row adds an empty piece.
  table.at(147) = "Choisir une chanson avec le menu Fichier/Ouvrir - Play = barre d'espace - "
                  "Si pas de son, cliquez sur les boutons et menus : " +
                  table(249) + "/" + table(1190) + "/" + table(89) +
                  " et vérifiez que l'interface Midi-USB clignote quand vous jouez si elle "
                  "existe.";
}

bool readWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reading to the end sets eofbit and failbit, so only badbit counts as a read failure.
  return !in.bad();
}

}  // namespace

void ChargerTaal(MessageTable& table) {
  // Clearing first means a Dutch or English text with no French row cannot survive a switch back
  // to French.
  table.clear();
  putTexts(table, frenchTexts());
  putTexts(table, frenchTextsAdded());
  composeNoSoundHint(table);
  table.language = kFrench;
}

std::string languageFileName(int language) {
  switch (language) {
    case kDutch:
      return "qnpcTaal.nl";
    case kEnglish:
      return "qnpcTaal.uk";
    default:
      return {};
  }
}

std::string languageFilePath(const std::string& programDir, int language) {
  std::string name = languageFileName(language);
  if (name.empty()) return {};
  // With "/opt/app" and language 1 this gives "/opt/app/qnpcTaal.nl"; an empty folder gives the
  // bare name.
  if (programDir.empty() || programDir.back() == '/') return programDir + name;
  return programDir + "/" + name;
}

std::string decodeLanguageItem(std::string_view raw) {
  std::string bytes;
  bytes.reserve(raw.size());
  std::size_t from = 0;
  while (true) {
    // For raw "ab", the pair, then "c", this builds "ab", kLineBreak, "c". The Windows-1252 to
    // UTF-8 conversion runs only after every pair is replaced.
    std::size_t pair = raw.find(kFileLineBreak, from);
    bytes.append(raw.substr(from, pair == std::string_view::npos ? raw.npos : pair - from));
    if (pair == std::string_view::npos) break;
    bytes += kLineBreak;
    from = pair + kFileLineBreak.size();
  }
  return text::cp1252ToUtf8(bytes);
}

LanguageLoadResult loadLanguage(MessageTable& table, int language, const std::string& programDir) {
  const std::string path = languageFilePath(programDir, language);
  if (path.empty()) return {LanguageLoadStatus::Missing, 0};

  std::error_code ec;
  // The error_code form never throws; any error other than "not found" leaves the type as none,
  // which falls through to Unreadable.
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) return {LanguageLoadStatus::Missing, 0};
  std::string bytes;
  if (status.type() != std::filesystem::file_type::regular || !readWholeFile(path, bytes)) {
    return {LanguageLoadStatus::Unreadable, 0};
  }

  // Each entry is decoded as it is read, so that a short file leaves
  // readable texts (with real line breaks) in the entries it did replace.
  DataItemReader reader(bytes);
  std::string raw;
  for (int n = 1; n <= kMessageCount; ++n) {
    // Entries 1 to n-1 have already been replaced, but table.language keeps its old value.
    if (!reader.next(raw)) return {LanguageLoadStatus::Short, n - 1};
    table.at(n) = decodeLanguageItem(raw);
  }
  table.language = language;
  return {LanguageLoadStatus::Ok, kMessageCount};
}

LanguageChoice chooseLanguage(MessageTable& table, int language, const std::string& programDir) {
  LanguageChoice choice;
  if (language == kFrench) {
    ChargerTaal(table);
    choice.load = {LanguageLoadStatus::Ok, kMessageCount};
    choice.refreshCaptions = true;
    return choice;
  }
  choice.load = loadLanguage(table, language, programDir);
  choice.refreshCaptions = choice.load.status == LanguageLoadStatus::Ok;
  if (choice.load.status == LanguageLoadStatus::Missing) {
    choice.showMissingFileMessage = true;
    choice.missingFile = missingLanguageFileMessage(language);
  }
  return choice;
}

LanguageFileMessage missingLanguageFileMessage(int language) {
  if (language == kDutch) {
    return {"Onderschriften in het Nederlands zoeken",
            "Wij zoeken het bestand om te vertalen \r\n"
            "maar wij hebben het niet gevonden.\r\n"
            "De vertaling gaat niet door."};
  }
  // Every language other than Dutch, French included, gets the English message.
  return {"English captions",
          "We are looking for the translation file. \r\n"
          "We have not found it.\r\n"
          "We will not make the translation. "};
}

}  // namespace lyravo::i18n
