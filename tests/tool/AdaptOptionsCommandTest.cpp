// dump and play with the adaptations a musician chooses in the real-piano
// and organ menus: --lengthen, --separate, --trills, --organ.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace lyravo::test {
namespace {

// Single-quoted so that the shell passes the path, spaces included, as one argument.
const std::string kSong = "'" + std::string(LYRAVO_DATA_DIR) + "/songs/Greensleeves.q@n'";

// Splits tool output into lines of tab-separated fields; a trailing empty field is not kept.
std::vector<std::vector<std::string>> rows(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string x; std::getline(f, x, '\t');) fields.push_back(x);
    out.push_back(fields);
  }
  return out;
}

// Total of the delays of the dumped event lines.
long totalDelay(const std::string& dump) {
  // Field 3 is the line's kind and field 7 its delay. FMes lines and rows with eight or fewer
  // fields add nothing to the total.
  long total = 0;
  for (const auto& r : rows(dump)) {
    if (r.size() > 7 && r[0] == "event" && r[3] != "FMes") total += std::stol(r[7]);
  }
  return total;
}

// Lengthening and separating notes must change the dumped table while keeping the sum of the
// delays the same.
TEST(AdaptOptionsCommand, EachAdaptationChangesTheLoadedTableButNotTheSongsLength) {
  const ToolRun plain = runLyravoTool("dump", "--stage loaded " + kSong);
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const char* options : {"--lengthen 400", "--separate 60", "--lengthen 300 --separate 80"}) {
    const ToolRun adapted = runLyravoTool("dump", std::string(options) + " " + kSong);
    ASSERT_EQ(adapted.status, 0) << options << ": " << adapted.err;
    EXPECT_NE(adapted.out, plain.out) << options;
    EXPECT_EQ(totalDelay(adapted.out), totalDelay(plain.out)) << options;
  }
}

// The first two messages are program changes (194 and 195, on channels 3 and 4) selecting programs
// 75 and 74. The mask 0xE0 keeps note-offs (0x8n) and note-ons (0x9n), and their channels are
// counted from 1.
TEST(AdaptOptionsCommand, TheOrganPlaysOnChannels3And4AfterItsTwoPrograms) {
  const ToolRun run = runLyravoTool("play", "--organ " + kSong);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto r = rows(run.out);
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[0], (std::vector<std::string>{"0", "194", "75", "0", "FA"}));
  EXPECT_EQ(r[1], (std::vector<std::string>{"0", "195", "74", "0", "FA"}));
  std::set<int> channels;
  for (const auto& m : r) {
    const int status = std::stoi(m[1]);
    if ((status & 0xE0) == 0x80) channels.insert((status & 0x0F) + 1);
  }
  EXPECT_EQ(channels, (std::set<int>{3, 4}));
}

// Status 0xBn with controller 67 is the soft pedal, which must never be sent for these songs.
TEST(AdaptOptionsCommand, TheTrillAccentLeavesTheSoftPedalAloneInSongsWithoutTrills) {
  // Chords repeated half a second later are no trill.
  for (const char* name : {"Greensleeves.q@n", "Amazing Grace.q@n", "Plaisir d'amour.q@n"}) {
    const std::string song = "\"" + std::string(LYRAVO_DATA_DIR) + "/songs/" + name + "\"";
    const ToolRun run = runLyravoTool("play", "--trills " + song);
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    int soft = 0;
    for (const auto& m : rows(run.out)) {
      if (m.size() >= 4 && (std::stoi(m[1]) & 0xF0) == 0xB0 && m[2] == "67") ++soft;
    }
    EXPECT_EQ(soft, 0) << name;
  }
}

// Each out-of-range value, each conflicting pair of options, exits with status 2 and prints a
// usage text.
TEST(AdaptOptionsCommand, BadValuesAreUsageErrors) {
  for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
           {"play", "--separate 150"}, {"dump", "--lengthen -5"}, {"dump", "--stage raw --trills"},
           {"play", "--organ --layout 22"}}) {
    const ToolRun run = runLyravoTool(command, args + " " + kSong);
    EXPECT_EQ(run.status, 2) << command << " " << args;
    EXPECT_NE(run.err.find("usage"), std::string::npos) << command << " " << args;
  }
}

}  // namespace
}  // namespace lyravo::test
