// lyravo-tool devices, read as a script would: one line per device, its
// index, a tab, its name, in the order the synthesizer dialog numbers them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct DevicesRun {
  int status = -1;
  std::string out;
  std::string err;
};

DevicesRun runDevices(const std::string& args) {
  DevicesRun run;
  char errName[] = "/tmp/lyravo-devices-err-XXXXXX";
  const int fd = mkstemp(errName);
  if (fd < 0) return run;
  close(fd);
  const std::string command = std::string("'") + LYRAVO_TOOL + "' devices " + args + " 2>" + errName;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  if (FILE* e = std::fopen(errName, "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, e)) > 0) run.err.append(buffer, got);
    std::fclose(e);
  }
  std::remove(errName);
  return run;
}

}  // namespace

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

TEST(DevicesCommand, ArgumentsAreRefused) {
  const auto run = runDevices("--all");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("devices"), std::string::npos);
}
