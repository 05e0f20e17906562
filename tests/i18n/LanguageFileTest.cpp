// Reading the Dutch and English language files into the message table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "i18n/Language.h"
#include "i18n/MessageTable.h"
#include "support/TempFolder.h"

namespace lyravo::i18n {
namespace {

// A string-literal macro is joined to "/lang"; its subfolders act as program folders holding the
// language files.
const std::string kLangData = LYRAVO_TEST_DATA "/lang";

class LanguageFile : public ::testing::Test {
 protected:
  // Every test in this fixture starts from the built-in French table.
  void SetUp() override { ChargerTaal(table); }
  MessageTable table;
};

// A complete file holds kMessageCount items, and item n replaces message n; an empty item
// therefore empties the message, as 4 shows.
TEST_F(LanguageFile, CompleteFileReplacesEveryEntryAndSetsLanguage) {
  const auto result = loadLanguage(table, kDutch, kLangData + "/complete");
  ASSERT_EQ(result.status, LanguageLoadStatus::Ok);
  EXPECT_EQ(result.itemsRead, kMessageCount);
  EXPECT_EQ(table.language, kDutch);

  EXPECT_EQ(table(1), "Lang ");
  EXPECT_EQ(table(2), "Snelheid in Duo");
  EXPECT_EQ(table(3), "Snelheid, Accpt");
  EXPECT_EQ(table(4), "");
  EXPECT_EQ(table(5), "Transpositie\r\ntoon");
  EXPECT_EQ(table(6), "Café € “citaat”");
  EXPECT_EQ(table(7), "\r\n\r\nbegin");
  EXPECT_EQ(table(8), "einde\r\n");
  EXPECT_EQ(table(9), "twee\r\nregels");
  // Entries the file leaves empty lose their French text.
  EXPECT_EQ(table(147), "");
  EXPECT_EQ(table(kMessageCount), "Laatste");
}

// The language is set to Dutch by hand so the test can show that a missing file keeps both the
// texts and the language.
TEST_F(LanguageFile, MissingFileChangesNothing) {
  const MessageTable before = table;
  table.language = kDutch;  // as after an earlier Dutch choice
  const auto result = loadLanguage(table, kEnglish, kLangData + "/no-such-folder");
  EXPECT_EQ(result.status, LanguageLoadStatus::Missing);
  EXPECT_EQ(table.language, kDutch);
  for (int n = 1; n <= kMessageCount; ++n) ASSERT_EQ(table(n), before(n)) << "message " << n;
}

// The short file holds three items; reading stops with status Short, messages 4 and 147 keep their
// French texts, and the language stays French.
TEST_F(LanguageFile, ShortFileReplacesOnlyWhatItHoldsAndKeepsLanguage) {
  const std::string french4 = table(4);
  const std::string french147 = table(147);
  const auto result = loadLanguage(table, kEnglish, kLangData + "/short");
  EXPECT_EQ(result.status, LanguageLoadStatus::Short);
  EXPECT_EQ(result.itemsRead, 3);
  EXPECT_EQ(table.language, kFrench);
  EXPECT_EQ(table(1), "Long ");
  // The entries that were read get real line breaks even though the file
  // failed part-way.
  EXPECT_EQ(table(2), "Velocity\r\nin Duo");
  EXPECT_EQ(table(3), "Velocity, Accpt");
  EXPECT_EQ(table(4), french4);
  EXPECT_EQ(table(147), french147);
}

// A directory with the English file name exists where the file should be, so loading reports
// Unreadable and changes neither the texts nor the language.
TEST_F(LanguageFile, FolderInPlaceOfFileIsUnreadableAndChangesNothing) {
  const test::TempFolder dir;
  std::filesystem::create_directories(dir / "qnpcTaal.uk");
  const std::string french1 = table(1);
  const auto result = loadLanguage(table, kEnglish, dir.path().string());
  EXPECT_EQ(result.status, LanguageLoadStatus::Unreadable);
  EXPECT_EQ(table.language, kFrench);
  EXPECT_EQ(table(1), french1);
}

// After Dutch is loaded, 179 is set by hand; ChargerTaal must restore every French text and empty
// the numbers French has no text for.
TEST_F(LanguageFile, BackToFrenchRestoresEveryFrenchTextAndEmptiesTheRest) {
  const MessageTable french = table;
  ASSERT_EQ(loadLanguage(table, kDutch, kLangData + "/complete").status, LanguageLoadStatus::Ok);
  table.at(179) = "left over";  // a number French has no text for
  ChargerTaal(table);
  EXPECT_EQ(table.language, kFrench);
  for (int n = 1; n <= kMessageCount; ++n) ASSERT_EQ(table(n), french(n)) << "message " << n;
}

// Expected outcome of one chooseLanguage call: refresh says whether captions are redrawn,
// missingMessage whether the missing-file message is shown.
struct ChoiceCase {
  const char* name;
  int language;
  const char* folder;
  bool refresh;
  bool missingMessage;
  int languageAfter;  // starting from Dutch
};

class LanguageChoices : public ::testing::TestWithParam<ChoiceCase> {};

// Each case starts from French texts with the language set to Dutch, so languageAfter shows
// whether the choice took effect.
TEST_P(LanguageChoices, TellTheWindowWhatToShow) {
  const auto& c = GetParam();
  MessageTable table;
  ChargerTaal(table);
  table.language = kDutch;
  const auto choice = chooseLanguage(table, c.language, kLangData + "/" + c.folder);
  EXPECT_EQ(choice.refreshCaptions, c.refresh);
  EXPECT_EQ(choice.showMissingFileMessage, c.missingMessage);
  if (c.missingMessage) {
    EXPECT_EQ(choice.missingFile.title, missingLanguageFileMessage(c.language).title);
  }
  EXPECT_EQ(table.language, c.languageAfter);
}

// French needs no file, so a missing folder still refreshes; a short English file neither
// refreshes nor shows the message, and Dutch remains.
INSTANTIATE_TEST_SUITE_P(
    Choices, LanguageChoices,
    ::testing::Values(ChoiceCase{"French", kFrench, "no-such-folder", true, false, kFrench},
                      ChoiceCase{"DutchComplete", kDutch, "complete", true, false, kDutch},
                      ChoiceCase{"EnglishMissing", kEnglish, "no-such-folder", false, true, kDutch},
                      ChoiceCase{"EnglishShort", kEnglish, "short", false, false, kDutch}),
    [](const auto& info) { return std::string(info.param.name); });

// A trailing slash in the folder does not give a double slash; French has no file, so its path is
// empty.
TEST(LanguageFilePath, NamesAndFolderJoin) {
  EXPECT_EQ(languageFilePath("/opt/lyravo", kDutch), "/opt/lyravo/qnpcTaal.nl");
  EXPECT_EQ(languageFilePath("/opt/lyravo/", kEnglish), "/opt/lyravo/qnpcTaal.uk");
  EXPECT_EQ(languageFilePath("/opt/lyravo", kFrench), "");
}

// Title and text come in the language asked for; line breaks are CR LF, and trailing blanks are
// part of the text.
TEST(MissingLanguageFileMessage, ThreeLinesInTheLanguageAskedFor) {
  const auto dutch = missingLanguageFileMessage(kDutch);
  EXPECT_EQ(dutch.title, "Onderschriften in het Nederlands zoeken");
  EXPECT_EQ(dutch.text,
            "Wij zoeken het bestand om te vertalen \r\nmaar wij hebben het niet gevonden.\r\n"
            "De vertaling gaat niet door.");
  const auto english = missingLanguageFileMessage(kEnglish);
  EXPECT_EQ(english.title, "English captions");
  EXPECT_EQ(english.text,
            "We are looking for the translation file. \r\nWe have not found it.\r\n"
            "We will not make the translation. ");
}

// The files installed with the program must be complete, or choosing the
// language would leave the interface half French.
TEST(ShippedLanguageFiles, AreCompleteAndTranslateTheMainCaptions) {
  // Message 250 is the File menu caption; in each shipped file it must be non-empty and differ
  // from the French text.
  for (int language : {kDutch, kEnglish}) {
    MessageTable table;
    ChargerTaal(table);
    const std::string french250 = table(250);
    const auto result = loadLanguage(table, language, LYRAVO_DATA_DIR "/lang");
    EXPECT_EQ(result.status, LanguageLoadStatus::Ok) << languageFileName(language);
    EXPECT_FALSE(table(250).empty()) << languageFileName(language) << ": File menu caption";
    EXPECT_NE(table(250), french250) << languageFileName(language);
  }
}

}  // namespace
}  // namespace lyravo::i18n
