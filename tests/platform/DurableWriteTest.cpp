#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/DurableWrite.h"
#include "support/TempFolder.h"

namespace {

using lyravo::test::TempFolder;
namespace fs = std::filesystem;

std::string read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The number of a process that has ended.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(DurableWrite, ReplacesTheFileAndRemovesOnlyOurStaleLeftovers) {
  TempFolder dir;
  const std::string dead = std::to_string(endedProcess());
  write(dir.file("quenlog.txt"), "old");
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {"quenlog.txt.tmp" + dead, false},                      // an interrupted write of ours
      {"quenlog.txt.tmp", false},                             // an older program's, without a number
      {"quenlog.txt.tmp1", true},                             // a writer that still runs
      {"other.txt.tmp" + dead, true},                         // not one of our files
      {"quenlog.txt.tmpx", true},                             // not a temporary name of ours
      {"song.q@n", true},
  };
  for (const auto& c : cases) write(dir.file(c.name), "x");

  ASSERT_TRUE(lyravo::files::writeFileDurably(dir.file("quenlog.txt"), "new"));
  EXPECT_EQ(read(dir.file("quenlog.txt")), "new");
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.file(c.name)), c.kept) << c.name;
  EXPECT_FALSE(fs::exists(dir.file("quenlog.txt.tmp" + std::to_string(::getpid())))) << "nothing of this write is left";
}

TEST(DurableWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder dir;
  fs::create_directory(dir.file("taken"));
  write(dir.file("taken/inside"), "x");  // a folder that cannot be renamed over
  EXPECT_FALSE(lyravo::files::writeFileDurably(dir.file("taken"), "new"));
  EXPECT_TRUE(fs::is_directory(dir.file("taken")));
  EXPECT_FALSE(fs::exists(dir.file("taken.tmp" + std::to_string(::getpid()))));
  EXPECT_FALSE(lyravo::files::writeFileDurably(dir.file("missing/file"), "new"));
}

}  // namespace
