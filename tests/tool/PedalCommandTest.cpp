// The automatic sustain pedal through lyravo-tool: dump shows the pedal
// actions, play sends each press the pedal time before its bar line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool/ToolRunner.h"

namespace lyravo::test {
namespace {

const std::string kSong = "'" + std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n'";

std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> out;
  std::istringstream in(row);
  std::string f;
  while (std::getline(in, f, '\t')) out.push_back(f);
  if (!row.empty() && row.back() == '\t') out.emplace_back();
  return out;
}

// The actual time of each bar line from the start position, read from the dump.
std::vector<long> barTimes(const std::string& dump) {
  std::istringstream in(dump);
  std::string row;
  long start = 1;
  std::map<long, std::pair<std::string, long>> lines;  // line -> (kind, delayMs)
  while (std::getline(in, row)) {
    const auto f = fields(row);
    if (f.size() >= 2 && f[0] == "currentLine") start = std::stol(f[1]);
    if (f.size() >= 8 && f[0] == "event") lines[std::stol(f[1])] = {f[3], std::stol(f[7])};
  }
  std::vector<long> out;
  long now = 0;
  for (const auto& [line, e] : lines) {
    if (line < start) continue;
    if (e.first == "F1E") out.push_back(now);
    now += e.second;
  }
  return out;
}

struct Cc {
  long ms;
  int value;
};

std::vector<Cc> sustainMessages(const std::string& journal) {
  std::vector<Cc> out;
  std::istringstream in(journal);
  std::string row;
  while (std::getline(in, row)) {
    const auto f = fields(row);
    if (f.size() < 5) continue;
    const int status = std::stoi(f[1]);
    if ((status & 0xF0) == 0xB0 && std::stoi(f[2]) == 64) out.push_back({std::stol(f[0]), std::stoi(f[3])});
  }
  return out;
}

TEST(PedalCommand, PlaySendsEachPressThePedalTimeBeforeItsBarLineAndALiftBeforeIt) {
  const std::string options = "--pedal bars:1 --pedal-latency 200 ";
  const ToolRun dump = runLyravoTool("dump", options + kSong);
  ASSERT_EQ(dump.status, 0) << dump.err;
  const std::vector<long> bars = barTimes(dump.out);
  ASSERT_GE(bars.size(), 4u);
  const ToolRun play = runLyravoTool("play", options + kSong);
  ASSERT_EQ(play.status, 0) << play.err;
  const std::vector<Cc> cc = sustainMessages(play.out);
  std::vector<long> presses;
  for (const Cc& c : cc) {
    if (c.value == 127) presses.push_back(c.ms);
  }
  ASSERT_EQ(presses.size(), bars.size()) << "one press per bar line";
  // Times from the start position, the empty start line put in for the
  // first press included (the journal counts from there too); the play
  // timer's 4 ms period is the precision.
  EXPECT_GE(bars.front(), 200) << "the first bar comes after the start line";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    EXPECT_NEAR(presses[i], bars[i] - 200, 4) << "bar " << i + 1;
  }
  for (std::size_t i = 1; i < presses.size(); ++i) {
    const bool lifted = std::any_of(cc.begin(), cc.end(), [&](const Cc& c) {
      return c.value == 0 && c.ms > presses[i - 1] && c.ms <= presses[i];
    });
    EXPECT_TRUE(lifted) << "a lift before the press of bar " << i + 1;
  }
  ASSERT_FALSE(cc.empty());
  EXPECT_EQ(cc.back().value, 0) << "the pedal ends up";
}

// Four measures of 2000 ms with the pedal written in the song: pressed on
// the first bar, released and pressed again just after each later bar line.
const std::string kWrittenPedal = "'" + std::string(LYRAVO_TEST_DATA) + "/songs/written_pedal.q@n'";

TEST(PedalCommand, AWrittenRepedallingOnABarLiftsThePedalTimeBeforeItsPressAtEveryPedalTime) {
  for (long t : {0L, 200L, 450L}) {
    const std::string options = "--pedal song --pedal-latency " + std::to_string(t) + " ";
    const ToolRun dump = runLyravoTool("dump", options + kWrittenPedal);
    ASSERT_EQ(dump.status, 0) << dump.err;
    const std::vector<long> bars = barTimes(dump.out);
    ASSERT_EQ(bars.size(), 4u) << "pedal time " << t;
    const ToolRun play = runLyravoTool("play", options + kWrittenPedal);
    ASSERT_EQ(play.status, 0) << play.err;
    // Press on bar 1; then on every later bar a lift and a press, each the
    // pedal time ahead (at 0, an electronic piano: both on the bar, lift
    // first); the pedal up at the end. Pedal commands leave when due, as
    // notes do, not at the next tick.
    std::vector<std::pair<long, int>> expected = {{bars[0] - t, 127}};
    for (std::size_t i = 1; i < bars.size(); ++i) {
      expected.emplace_back(bars[i] - 2 * t, 0);
      expected.emplace_back(bars[i] - t, 127);
    }
    std::vector<std::pair<long, int>> sent;
    for (const Cc& c : sustainMessages(play.out)) sent.emplace_back(c.ms, c.value);
    ASSERT_EQ(sent.size(), expected.size() + 1) << "pedal time " << t;
    sent.pop_back();
    EXPECT_EQ(sent, expected) << "pedal time " << t;
    EXPECT_EQ(sustainMessages(play.out).back().value, 0) << "the pedal ends up";
  }
}

TEST(PedalCommand, HeldThroughoutReplacesTheWrittenPedallingWithOnePressAndOneRelease) {
  for (long t : {0L, 200L, 450L}) {
    const ToolRun play = runLyravoTool("play", "--pedal held --pedal-latency " + std::to_string(t) + " " + kWrittenPedal);
    ASSERT_EQ(play.status, 0) << play.err;
    const std::vector<Cc> cc = sustainMessages(play.out);
    ASSERT_EQ(cc.size(), 2u) << "pedal time " << t;
    EXPECT_EQ(cc[0].value, 127);
    EXPECT_EQ(cc[1].value, 0);
    long firstNote = -1;
    std::istringstream rows(play.out);
    for (std::string row; firstNote < 0 && std::getline(rows, row);) {
      const auto f = fields(row);
      if (f.size() >= 4 && (std::stoi(f[1]) & 0xF0) == 0x90 && std::stoi(f[3]) > 0) firstNote = std::stol(f[0]);
    }
    // The held pedal's mark is one millisecond into the first sound.
    EXPECT_EQ(cc[0].ms, firstNote + 1 - t) << "pedal time " << t;
  }
}

TEST(PedalCommand, DumpShowsTheActionsAndRefusesBadValues) {
  const ToolRun held = runLyravoTool("dump", "--pedal held --pedal-latency 0 " + kSong);
  ASSERT_EQ(held.status, 0) << held.err;
  EXPECT_NE(held.out.find("\ta;1\n"), std::string::npos) << "the held pedal's press, without advance";
  for (const char* bad : {"--pedal bars:0", "--pedal bars:x", "--pedal sometimes", "--pedal-latency 1601",
                                 "--pedal-latency -5", "--pedal held --stage raw"}) {
    const ToolRun run = runLyravoTool("dump", std::string(bad) + " " + kSong);
    EXPECT_EQ(run.status, 2) << bad;
  }
  EXPECT_EQ(runLyravoTool("play", "--pedal bars:0 " + kSong).status, 2);
}

}  // namespace
}  // namespace lyravo::test
