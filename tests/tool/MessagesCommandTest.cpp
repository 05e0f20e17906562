// lyravo-tool messages, run as a translator or a script would.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "i18n/Language.h"
#include "i18n/MessageTable.h"

#include "ToolRunner.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace lyravo::i18n;

using lyravo::test::ToolRun;

ToolRun runTool(const std::string& args) { return lyravo::test::runLyravoTool("messages", args); }

// The printed table back as number -> text, line breaks restored to CR LF.
std::map<int, std::string> parse(const std::string& out) {
  std::map<int, std::string> texts;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) {
      ADD_FAILURE() << "line without TAB: " << line;
      continue;
    }
    std::string text = line.substr(tab + 1);
    // Each escaped \n becomes CR LF. The search resumes two characters on, past the CR LF just
    // inserted.
    for (auto at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 2)) {
      text.replace(at, 2, "\r\n");
    }
    // A repeated number keeps its last text.
    texts[std::stoi(line.substr(0, tab))] = text;
  }
  return texts;
}

// Messages with empty text are skipped, so the map compares with parse, which sees only the
// printed lines.
std::map<int, std::string> nonEmpty(const MessageTable& table) {
  std::map<int, std::string> texts;
  for (int n = 1; n <= kMessageCount; ++n) {
    if (!table(n).empty()) texts[n] = table(n);
  }
  return texts;
}

TEST(MessagesCommand, FrenchIsTheWholeBuiltInTableOneLineEach) {
  const ToolRun run = runTool("");
  ASSERT_EQ(run.status, 0);
  // The known line checks the format: number, TAB, then the text with its line breaks escaped as
  // \n.
  EXPECT_NE(run.out.find("\n32\tMélodie = Mélodie seule\\n\\nF = réglages faits dans bouton Program "
                         "Change avec Ctrl + F\n"),
            std::string::npos);
  MessageTable table;
  ChargerTaal(table);
  // The output with no --lang and with --lang fr must both equal the table filled by ChargerTaal.
  EXPECT_EQ(parse(run.out), nonEmpty(table));
  EXPECT_EQ(runTool("--lang fr").out, run.out);
}

TEST(MessagesCommand, OtherLanguagesAreReadAsTheProgramReadsThem) {
  for (const auto& [code, language] : {std::pair{"nl", kDutch}, std::pair{"en", kEnglish}}) {
    MessageTable table;
    ChargerTaal(table);
    // The tool is judged against what this load reports. Missing must give status 1 and no output,
    // Ok status 0, and any other status 1 with the same texts as the partly loaded table.
    const auto loaded = loadLanguage(table, language, LYRAVO_DATA_DIR "/lang");
    const ToolRun run = runTool(std::string("--lang ") + code);
    if (loaded.status == LanguageLoadStatus::Missing) {
      EXPECT_EQ(run.status, 1) << code;
      EXPECT_EQ(run.out, "") << code;
    } else {
      EXPECT_EQ(run.status, loaded.status == LanguageLoadStatus::Ok ? 0 : 1) << code;
      EXPECT_EQ(parse(run.out), nonEmpty(table)) << code;
    }
  }
}

TEST(MessagesCommand, BadArgumentsAreRefused) {
  // An unknown language, --lang without a code, and an unknown option all give status 2 and print
  // nothing.
  for (const char* args : {"--lang de", "--lang", "--french"}) {
    const ToolRun run = runTool(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(run.out, "") << args;
  }
}

// The printed French table is a valid translation source: through the
// script and back through the reader it gives the same texts.
TEST(MessagesCommand, OutputFeedsTheLanguageFileScript) {
  const lyravo::test::TempFolder tmp("lyravo-messages");
  const fs::path& dir = tmp.path();
  fs::create_directories(dir / "source");
  const ToolRun run = runTool("");
  ASSERT_EQ(run.status, 0);
  // Binary mode writes the printed table byte for byte.
  std::ofstream(dir / "source" / "en.txt", std::ios::binary) << run.out;
  const std::string script = LYRAVO_TEST_DATA "/../../tools/make-language-files";
  const std::string command = "python3 '" + script + "' --source '" + (dir / "source").string() +
                              "' --out '" + dir.string() + "' >/dev/null 2>&1";
  // The script's own output is discarded; only its exit status is checked.
  ASSERT_EQ(std::system(command.c_str()), 0);

  MessageTable french;
  ChargerTaal(french);
  MessageTable table;
  ChargerTaal(table);
  // The script's files in dir are read back as English, and every message must match the built-in
  // French text.
  ASSERT_EQ(loadLanguage(table, kEnglish, dir.string()).status, LanguageLoadStatus::Ok);
  for (int n = 1; n <= kMessageCount; ++n) EXPECT_EQ(table(n), french(n)) << "message " << n;
}

}  // namespace
