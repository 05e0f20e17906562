// lyravo-tool devices, read as a script would: one line per device, its
// index, a tab, its name, in the order the synthesizer dialog numbers them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace {

// Runs the devices command with the given argument text.
lyravo::test::ToolRun runDevices(const std::string& args) { return lyravo::test::runLyravoTool("devices", args); }

}  // namespace

// Each line's index must equal its position, each name must be non-empty, and nothing may appear
// on standard error. The built-in synthesizer comes first and the recorder last.
TEST(DevicesCommand, OneNumberedLinePerDeviceSynthesizerFirstRecorderLast) {
  const auto run = runDevices("");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "listing devices must not start anything that complains";
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u) << run.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto tab = lines[i].find('\t');
    ASSERT_NE(tab, std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].substr(0, tab), std::to_string(i));
    EXPECT_GT(lines[i].size(), tab + 1) << "empty device name";
  }
  EXPECT_EQ(lines.front(), "0\tBuilt-in synthesizer (FluidSynth)");
  EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + "\tMIDI recorder (file)");
}

// Any argument is refused with status 2 and an error naming the command, with nothing on standard
// output.
TEST(DevicesCommand, ArgumentsAreRefused) {
  const auto run = runDevices("--all");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("devices"), std::string::npos);
}
