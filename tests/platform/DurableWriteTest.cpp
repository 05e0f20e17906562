/*
 * Tests for durable file writing and bounded reading. writeFileDurably must replace a regular
 * file, clear out temporary files that earlier interrupted writes left beside it, and leave
 * nothing behind when it fails. It writes into a named pipe in place, and refuses a pipe nobody
 * reads or a folder, giving a reason that names the path. readRegularFile must take only regular
 * files within a byte bound, and must not block on a pipe.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/DurableWrite.h"
#include "support/TempFolder.h"

namespace {

using lyravo::test::TempFolder;
namespace fs = std::filesystem;

// Reads the whole file through its stream buffer, so binary bytes and embedded NULs come back
// unchanged.
std::string read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::string& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// The number of a process that has ended.
pid_t endedProcess() {
  // The child exits at once, and waitpid reaps it. The returned number then belongs to no running
  // process, so a temporary file suffixed with it counts as abandoned.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(DurableWrite, ReplacesTheFileAndRemovesOnlyOurStaleLeftovers) {
  TempFolder dir;
  // Leftovers are recognised by the target's name plus ".tmp" and a process number, and each is
  // judged by whether that process still exists.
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
  // This write's own temporary file carries this process's number, and it must be gone after the
  // rename.
  EXPECT_FALSE(fs::exists(dir.file("quenlog.txt.tmp" + std::to_string(::getpid())))) << "nothing of this write is left";
}

TEST(DurableWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder dir;
  fs::create_directory(dir.file("taken"));
  // A non-empty folder at the target cannot be replaced by renaming a file over it, so the write
  // has to fail.
  write(dir.file("taken/inside"), "x");  // a folder that cannot be renamed over
  EXPECT_FALSE(lyravo::files::writeFileDurably(dir.file("taken"), "new"));
  EXPECT_TRUE(fs::is_directory(dir.file("taken")));
  EXPECT_FALSE(fs::exists(dir.file("taken.tmp" + std::to_string(::getpid()))));
  // The parent folder does not exist, so not even the temporary file can be created.
  EXPECT_FALSE(lyravo::files::writeFileDurably(dir.file("missing/file"), "new"));
}

TEST(DurableWrite, APipeIsWrittenInPlaceOrRefusedNeverReplaced) {
  TempFolder dir;
  const std::string pipe = dir.file("journal");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto isPipe = [&] {
    struct stat st {};
    return ::lstat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  };

  // No program reads it: refused at once, with the reason.
  std::string why;
  // With no reader on the FIFO, the call is expected to return false straight away instead of
  // blocking the test.
  EXPECT_FALSE(lyravo::files::writeFileDurably(pipe, "lines", {}, &why));
  EXPECT_NE(why.find("journal"), std::string::npos) << why;
  EXPECT_TRUE(isPipe()) << "the pipe was replaced";

  // A reader gets the bytes through the pipe itself.
  std::string received;
  std::thread reader([&] { received = read(pipe); });
  // The reader thread may not have opened the FIFO yet, so the write is retried until one
  // succeeds. The reader's read ends when the writer closes.
  while (true) {  // until the reader has the pipe open
    why.clear();
    if (lyravo::files::writeFileDurably(pipe, "lines", {}, &why)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  reader.join();
  EXPECT_EQ(received, "lines");
  EXPECT_TRUE(isPipe());
  // Only the FIFO itself may remain in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file";
}

TEST(DurableWrite, AFolderIsRefusedWithItsReason) {
  TempFolder dir;
  fs::create_directory(dir.file("quenlog.txt"));
  std::string why;
  EXPECT_FALSE(lyravo::files::writeFileDurably(dir.file("quenlog.txt"), "catalogue", {}, &why));
  EXPECT_NE(why.find("quenlog.txt"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_directory(dir.file("quenlog.txt")));
}

TEST(DurableWrite, ReadingTakesOnlyRegularFilesAndNeverWaitsOnAPipe) {
  TempFolder dir;
  ASSERT_EQ(::mkfifo(dir.file("song.q@n").c_str(), 0600), 0);
  fs::create_directory(dir.file("folder.q@n"));
  write(dir.file("big"), std::string(100, 'x'));
  write(dir.file("plain"), "text");
  using lyravo::files::ReadOutcome;
  const struct {
    std::string name;
    ReadOutcome outcome;
  } cases[] = {{"song.q@n", ReadOutcome::kNotRegular}, {"folder.q@n", ReadOutcome::kNotRegular},
               {"missing", ReadOutcome::kMissing},      {"big", ReadOutcome::kTooLarge},
               {"plain", ReadOutcome::kOk}};
  for (const auto& c : cases) {
    std::string bytes, why;
    // The bound is 50 bytes, so the 100-byte file is too large and the 4-byte one is read. Every
    // refusal's reason must name the file.
    EXPECT_EQ(lyravo::files::readRegularFile(dir.file(c.name), 50, bytes, why), c.outcome) << c.name;
    if (c.outcome == ReadOutcome::kOk) EXPECT_EQ(bytes, "text");
    else EXPECT_NE(why.find(c.name), std::string::npos) << why;
  }
}

}  // namespace
