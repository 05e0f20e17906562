// lyravo-tool dump, run as a script would: the fixed output format, its
// stability on the demo songs, and the exit codes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace {

namespace fs = std::filesystem;

using lyravo::test::ToolRun;

// Runs the dump command with the given argument text.
ToolRun dump(const std::string& args) { return lyravo::test::runLyravoTool("dump", args); }

// Quoted for the shell; a song title may hold an apostrophe.
std::string quoted(const fs::path& p) {
  // Each apostrophe closes the quote, adds an escaped apostrophe and reopens it: O'Neil becomes
  // 'O'\''Neil'.
  std::string out = "'";
  for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Unlike the getline split, the last field is always kept, even when empty: "a\t" gives {"a", ""}.
// Event rows end with an empty field that the expected rows include.
std::vector<std::vector<std::string>> rows(const std::string& out) {
  std::vector<std::vector<std::string>> result;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    result.push_back(fields);
  }
  return result;
}

std::string readFile(const fs::path& p) {
  // A missing golden file reads as an empty string, so the comparison fails and shows the whole
  // dump.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kDemo = fs::path(LYRAVO_DATA_DIR) / "songs";
const fs::path kFixtures = fs::path(LYRAVO_TEST_DATA) / "songs";

// Every demo song's loaded-stage dump must match its golden file byte for byte, and at least six
// demo songs must be found.
TEST(DumpCommand, LoadedDumpOfEveryDemoSongIsStable) {
  int songs = 0;
  for (const auto& e : fs::directory_iterator(kDemo)) {
    if (e.path().extension() != ".q@n") continue;
    ++songs;
    const ToolRun run = dump("--stage loaded " + quoted(e.path()));
    ASSERT_EQ(run.status, 0) << e.path() << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    const fs::path golden = kFixtures / "dumps" / (e.path().stem().string() + ".loaded.tsv");
    EXPECT_EQ(run.out, readFile(golden)) << e.path() << " differs from " << golden
                                         << " (rerun the dump and review the change)";
  }
  EXPECT_GE(songs, 6);
}

// The five header rows come first, then the section row. Event rows begin at index 10, so event 13
// is row 22.
TEST(DumpCommand, ExpandedStageLayout) {
  const ToolRun run = dump(quoted(kFixtures / "play_order_1213.q@n"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto r = rows(run.out);
  ASSERT_GE(r.size(), 5U);
  EXPECT_EQ(r[0], (std::vector<std::string>{"lyravo-dump", "1", "expanded"}));
  EXPECT_EQ(r[1], (std::vector<std::string>{"eventCount", "19"}));
  EXPECT_EQ(r[2], (std::vector<std::string>{"measuresAbsent", "0"}));
  EXPECT_EQ(r[3], (std::vector<std::string>{"songTempo", "120"}));
  EXPECT_EQ(r[4], (std::vector<std::string>{"totalSeconds", "2"}));
  EXPECT_EQ(r[5], (std::vector<std::string>{"section", "1", "2", "0"}));
  std::size_t events = 0;
  for (const auto& row : r) {
    if (row[0] != "event") continue;
    ++events;
    ASSERT_EQ(row.size(), 14U) << "event " << row[1];
  }
  EXPECT_EQ(events, 19U);
  // Line 13 is the measure start of the repeated section: count 3, score 11.
  EXPECT_EQ(r[5 + 5 + 12], (std::vector<std::string>{"event", "13", "1", "F1E", "0", "0", "0", "0", "3/11", "3",
                                                     "0", "0", "0", ""}));
}

TEST(DumpCommand, RawStageShowsTheFileAsRead) {
  const ToolRun run = dump("--stage raw " + quoted(kFixtures / "play_order_1213.q@n"));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto r = rows(run.out);
  EXPECT_EQ(r[0], (std::vector<std::string>{"lyravo-dump", "1", "raw"}));
  EXPECT_EQ(r[1], (std::vector<std::string>{"rawLineCount", "15"}));
  EXPECT_EQ(r[2], (std::vector<std::string>{"playOrder", "1", "1", ""}));
  EXPECT_EQ(r[3], (std::vector<std::string>{"playOrder", "2", "2", "Pont"}));
  EXPECT_EQ(r[6], (std::vector<std::string>{"raw", "1", "1", "FArm", "0", "0", "0", ""}));
  EXPECT_EQ(r[10], (std::vector<std::string>{"raw", "5", "1", "F1E", "0", "0", "0", "11"}));
  EXPECT_EQ(r.size(), 6U + 15U);
}

// Both stages must report the new tempo and the retimed length of 32 seconds at tempo 60.
TEST(DumpCommand, TempoOptionRetimesTheSong) {
  const fs::path song = kDemo / "Frere Jacques.q@n";
  for (const char* stage : {"expanded", "loaded"}) {
    const auto r = rows(dump(std::string("--stage ") + stage + " --tempo 60 " + quoted(song)).out);
    ASSERT_GE(r.size(), 5U);
    EXPECT_EQ(r[3], (std::vector<std::string>{"songTempo", "60"})) << stage;
    EXPECT_EQ(r[4], (std::vector<std::string>{"totalSeconds", "32"})) << stage;
  }
}

// A missing file, unreadable text and a damaged count all exit with status 1. They print only the
// French error on standard error.
TEST(DumpCommand, AFileThatCannotBeLoadedSaysSoOnStandardError) {
  for (const char* f : {"no-such-song.q@n", "garbage.q@n", "damaged_huge_count.q@n"}) {
    const ToolRun run = dump(quoted(kFixtures / f));
    EXPECT_EQ(run.status, 1) << f;
    EXPECT_TRUE(run.out.empty()) << f;
    EXPECT_EQ(run.err, "Chanson introuvable ou invalide\n") << f;
  }
}

// No song, an unknown stage or option, a non-numeric tempo, a tempo of 0 or 241, and two song
// files are all usage errors with status 2.
TEST(DumpCommand, BadArgumentsAreUsageErrors) {
  for (const char* args : {"", "--stage cooked x.q@n", "--tempo fast x.q@n", "--tempo 0 x.q@n", "--tempo 241 x.q@n", "a.q@n b.q@n",
                           "--verbose x.q@n"}) {
    const ToolRun run = dump(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << args;
  }
}

}  // namespace
