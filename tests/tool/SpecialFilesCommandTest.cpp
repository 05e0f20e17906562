// lyravo-tool against what is not a plain song or a plain output file:
// devices, pipes, a folder with a catalogue's name, a full device, absurd
// numbers, a performance that never ends. Songs must be regular files;
// outputs that are not regular files are written as they are or refused,
// never replaced or deleted; every failure says why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ToolRunner.h"
#include "support/MidiFileBuilder.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

const std::string kSong = std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n";

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A character device of the given numbers inside `dir` (1,3 is null; 1,7
// is full); empty when this user may not make one.
std::string deviceNode(const TempFolder& dir, const std::string& name, unsigned minor) {
  const std::string path = dir.file(name);
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return {};
  return path;
}

bool isCharDevice(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

TEST(SpecialFiles, AJournalToAFullDeviceFailsAndSaysWhy) {
  const ToolRun run = runLyravoTool("play", "--journal /dev/full " + quoted(kSong));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/dev/full"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("space"), std::string::npos) << run.err;
}

TEST(SpecialFiles, RecordingsToADeviceAreWrittenThroughItNeverOverIt) {
  TempFolder dir;
  const std::string null = deviceNode(dir, "null", 3);
  const std::string full = deviceNode(dir, "full", 7);
  if (null.empty() || full.empty()) GTEST_SKIP() << "device nodes cannot be made here";

  const ToolRun mid = runLyravoTool("play", "--mid " + quoted(null) + " " + quoted(kSong));
  EXPECT_EQ(mid.status, 0) << mid.err;
  EXPECT_TRUE(isCharDevice(null)) << "--mid replaced the device";

  const ToolRun midFull = runLyravoTool("play", "--mid " + quoted(full) + " " + quoted(kSong));
  EXPECT_EQ(midFull.status, 1);
  EXPECT_NE(midFull.err.find("space"), std::string::npos) << midFull.err;
  EXPECT_TRUE(isCharDevice(full));

  const ToolRun wav = runLyravoTool("play", "--wav " + quoted(full) + " " + quoted(kSong));
  EXPECT_EQ(wav.status, 1);
  EXPECT_NE(wav.err.find("space"), std::string::npos) << wav.err;
  EXPECT_TRUE(isCharDevice(full)) << "--wav deleted the device";
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "files left behind";
}

TEST(SpecialFiles, ASongThatIsAPipeIsRefusedAtOnce) {
  TempFolder dir;
  for (const char* name : {"song.q@n", "song.mid"}) {
    const std::string pipe = dir.file(name);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const char* command : {"dump", "play"}) {
      const ToolRun run = runLyravoTool(command, quoted(pipe));
      EXPECT_EQ(run.status, 1) << command << " " << name << ": " << run.err;
      EXPECT_FALSE(run.err.empty()) << command << " " << name;
    }
  }
}

TEST(SpecialFiles, AFolderNamedLikeTheCatalogueIsLeftAlone) {
  TempFolder dir;
  fs::copy_file(kSong, dir / "Frere Jacques.q@n");
  fs::create_directory(dir / "quenlog.txt");
  const ToolRun run = runLyravoTool("songs", quoted(dir.path().string()));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Frere Jacques.q@n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "quenlog.txt")) << "the folder was replaced";
  EXPECT_NE(run.err.find("quenlog.txt"), std::string::npos) << run.err;
}

TEST(SpecialFiles, BenchTimerRefusesNumbersItCannotRun) {
  for (const char* args : {"--seconds inf", "--seconds nan", "--seconds 1e20", "--seconds -1", "--seconds 2x",
                           "--block inf", "--period 1e12", "--period 0"}) {
    const ToolRun run = runLyravoTool("bench-timer", args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("bench-timer"), std::string::npos) << args << ": " << run.err;
  }
}

// Ten notes a little under three hours apart: the song lasts more than a
// day and its performance cannot end.
TEST(SpecialFiles, APerformanceThatCannotEndIsAnErrorAndWritesNothing) {
  TempFolder dir;
  std::string text = "\"Endless\"\r\n\"Lyravo\"\r\n22\r\n22\r\n\"\"\r\n\"\"\r\n1\r\nFinDePRM\r\n";
  text += "\" 1FR     0  0      0\"\r\n\" 1FR     0  0      0\"\r\n";
  for (int i = 0; i < 10; ++i) text += "\" 1FM    60 64      0\"\r\n\" 1nFM   60  09999999\"\r\n";
  text += "FinDesNotes\r\n";
  const std::string song = dir.file("endless.q@n");
  std::ofstream(song, std::ios::binary) << text;
  const std::string mid = dir.file("endless.mid");
  const ToolRun run = runLyravoTool("play", "--mid " + quoted(mid) + " " + quoted(song));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("does not end"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << "a cut-off journal";
  EXPECT_FALSE(fs::exists(mid));
}

// A division with its top bit set counts SMPTE frames; only the time codes
// of 24, 25, 29.97 and 30 frames a second are read as such.
TEST(SpecialFiles, SmpteDivisionsAreTimeCodesOrRefused) {
  TempFolder dir;
  const struct {
    int division;
    const char* lastMs;  // of the journal; empty: refused
  } cases[] = {{0xE728, "300000"}, {0xE250, "125000"}, {0xFF01, ""}, {0x8001, ""}, {0xE700, ""}};
  for (const auto& c : cases) {
    MidiFileBuilder f(0, c.division);
    auto& t = f.track();
    for (int i = 0; i < 3000; ++i) t.noteOn(0, 0, 60 + i % 12, 100).noteOff(100, 0, 60 + i % 12);
    t.end();
    const std::string path = dir.file("smpte.mid");
    f.write(path);
    const ToolRun run = runLyravoTool("play", quoted(path));
    if (c.lastMs[0] == '\0') {
      EXPECT_EQ(run.status, 1) << std::hex << c.division;
      EXPECT_FALSE(run.err.empty());
      continue;
    }
    ASSERT_EQ(run.status, 0) << std::hex << c.division << run.err;
    const std::size_t lastRow = run.out.rfind('\n', run.out.size() - 2);
    EXPECT_EQ(run.out.substr(lastRow + 1, run.out.find('\t', lastRow) - lastRow - 1), c.lastMs) << std::hex << c.division;
  }
}

}  // namespace
}  // namespace lyravo::test
