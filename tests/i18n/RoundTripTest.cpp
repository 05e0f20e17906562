// Translation sources go through tools/make-language-files and come back
// through the program's reader unchanged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "i18n/Language.h"
#include "i18n/MessageTable.h"
#include "support/TempFolder.h"

namespace lyravo::i18n {
namespace {

namespace fs = std::filesystem;

// The generator script is found relative to the test data folder, two levels up.
const std::string kScript = LYRAVO_TEST_DATA "/../../tools/make-language-files";

class RoundTrip : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, with a source subfolder for the per-language .txt
  // inputs.
  void SetUp() override { fs::create_directories(dir_ / "source"); }

  // Written in binary mode so a \r\n in a source line reaches the script exactly as written.
  void writeSource(const std::string& code, const std::string& content) {
    std::ofstream(dir_ / "source" / (code + ".txt"), std::ios::binary) << content;
  }
  // Runs the script through the shell with all output discarded; the paths are single-quoted so
  // blanks survive, and std::system's status is 0 only on success.
  int runScript() {
    const std::string command = "python3 '" + kScript + "' --source '" + (dir_ / "source").string() +
                                "' --out '" + dir_.string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
  }
  // Returns the whole file as bytes; a missing file gives an empty string.
  std::string fileBytes(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // tmp_ must be declared before dir_, which binds to its path, because members are initialised in
  // declaration order.
  test::TempFolder tmp_{"lyravo-i18n"};
  const fs::path& dir_ = tmp_.path();
};

TEST_F(RoundTrip, TextsComeBackAsWritten) {
  // Source lines are a number, a tab, then the text; a written \n becomes CR LF, and the trailing
  // CR on the last line does not reach message 1289.
  writeSource("en",
              "1\tLong \n"
              "5\tTransposition\\ntone\n"
              "# comment lines and blank lines are ignored\n"
              "\n"
              "40\tSort by &Title, then composer\n"
              "42\t  Title with blanks  \n"
              "43\tCafé € 50\n"
              "44\tSay \"hi\"\n"
              "1289\tLast\r\n");
  writeSource("nl", "250\t&Bestand\n");
  ASSERT_EQ(runScript(), 0);

  MessageTable table;
  ChargerTaal(table);
  ASSERT_EQ(loadLanguage(table, kEnglish, dir_.string()).status, LanguageLoadStatus::Ok);
  EXPECT_EQ(table(1), "Long ");
  EXPECT_EQ(table(5), "Transposition\r\ntone");
  EXPECT_EQ(table(40), "Sort by &Title, then composer");
  EXPECT_EQ(table(42), "  Title with blanks  ");
  EXPECT_EQ(table(43), "Café € 50");
  // A straight quote cannot live inside a quoted item; it becomes a
  // typographic one instead of cutting the text short.
  EXPECT_EQ(table(44), "Say “hi”");
  // Numbers missing from the source come back empty.
  EXPECT_EQ(table(2), "");
  EXPECT_EQ(table(1289), "Last");

  ASSERT_EQ(loadLanguage(table, kDutch, dir_.string()).status, LanguageLoadStatus::Ok);
  EXPECT_EQ(table(250), "&Bestand");
  // Each language file is built only from its own source, so the Dutch file leaves message 1
  // empty.
  EXPECT_EQ(table(1), "");
}

TEST_F(RoundTrip, FileLayoutIsQuotedWindows1252WithTheLineBreakPair) {
  writeSource("en", "2\tÀ bientôt\\nfin\n");
  ASSERT_EQ(runScript(), 0);
  const std::string bytes = fileBytes("qnpcTaal.uk");
  // Item 1 is the empty message and item 2 is in Windows-1252; the source's \n escape is stored as
  // the byte pair just before "fin", not as CR LF.
  const std::string firstTwo = "\"\"\r\n\"\xC0 bient\xF4t\xC4\xC5" "fin\"\r\n";
  EXPECT_EQ(bytes.substr(0, firstTwo.size()), firstTwo);
  // Every item ends with CR LF and no text here holds a real line break, so the LF count equals
  // kMessageCount.
  std::size_t lines = 0;
  for (char c : bytes) lines += c == '\n';
  EXPECT_EQ(lines, static_cast<std::size_t>(kMessageCount));
}

TEST_F(RoundTrip, BadSourceFailsAndKeepsThePreviousFile) {
  writeSource("en", "1\tGood\n");
  ASSERT_EQ(runScript(), 0);
  const std::string before = fileBytes("qnpcTaal.uk");

  // Each of these must make the script fail and leave the earlier file unchanged byte for byte: a
  // character outside Windows-1252, a number past the table end, a duplicate number, and a line
  // without a tab.
  for (const char* bad : {"1\tArrow \u2192 has no Windows-1252 form\n", "1290\tOut of range\n",
                          "1\tOne\n1\tTwice\n", "no tab here\n"}) {
    writeSource("en", bad);
    EXPECT_NE(runScript(), 0) << bad;
    EXPECT_EQ(fileBytes("qnpcTaal.uk"), before) << bad;
  }
}

// Only nl has a source, so only the Dutch file is written.
TEST_F(RoundTrip, MissingSourceLeavesItsFileAlone) {
  writeSource("nl", "1\tLang\n");
  ASSERT_EQ(runScript(), 0);
  EXPECT_TRUE(fs::exists(dir_ / "qnpcTaal.nl"));
  EXPECT_FALSE(fs::exists(dir_ / "qnpcTaal.uk"));
}

// Editing a translation source without regenerating would ship stale texts.
TEST_F(RoundTrip, ShippedFilesAreGeneratedFromTheCurrentSources) {
  // Regenerates from the shipped sources into the temporary folder and compares the result byte
  // for byte with the committed files.
  const std::string data = LYRAVO_DATA_DIR "/lang";
  const std::string command = "python3 '" + kScript + "' --source '" + data + "/source' --out '" +
                              dir_.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"qnpcTaal.nl", "qnpcTaal.uk"}) {
    std::ifstream in(data + "/" + name, std::ios::binary);
    const std::string shipped{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(shipped == fileBytes(name))
        << name << " is out of date: run tools/make-language-files and commit the result";
  }
}

}  // namespace
}  // namespace lyravo::i18n
