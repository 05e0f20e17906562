// lyravo-tool songs, run as a script would on a song folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../song/LibraryTestSupport.h"
#include "ToolRunner.h"

namespace {

using lyravo::test::ToolRun;

// Builds the command line by appending the given arguments to the songs command.
ToolRun runSongs(const std::string& args) { return lyravo::test::runLyravoTool("songs", args); }

TEST(LibrarySongsCommand, PrintsTheListsInTheChosenOrder) {
  lyravo::test::TempFolder dir;
  lyravo::test::writeBytes(dir / "b.q@n", lyravo::test::songFile("Valse 10", "Strauss"));
  lyravo::test::writeBytes(dir / "a.q@n", lyravo::test::songFile("Valse 2", "Chopin"));
  lyravo::test::writeBytes(dir / "c.q@n", lyravo::test::songFile("\xC9l\xE9gie", "Faur\xE9"));
  lyravo::test::writeBytes(dir / "x.mid", "MThd");
  // The single quotes keep the temporary path as one argument, so the folder and the options can
  // be joined with a space.
  const std::string folder = "'" + dir.path().string() + "'";

  // With no options, titles sort with numbers compared by value (Valse 2 before Valse 10). With
  // --by author, the MIDI file's '-' comes first, then Chopin, Fauré and Strauss.
  struct Case {
    std::string options;
    std::string out;
  } cases[] = {
      {"", "Valse 2\tChopin\ta.q@n\nValse 10\tStrauss\tb.q@n\nx.mid\t-\tx.mid\nÉlégie\tFauré\tc.q@n\n"},
      {"--by author", "x.mid\t-\tx.mid\nValse 2\tChopin\ta.q@n\nÉlégie\tFauré\tc.q@n\nValse 10\tStrauss\tb.q@n\n"},
  };
  for (const auto& c : cases) {
    const ToolRun r = runSongs(folder + " " + c.options);
    EXPECT_EQ(r.status, 0) << c.options;
    EXPECT_EQ(r.out, c.out) << c.options;
  }
  // Listing the folder also leaves quenlog.txt inside it.
  EXPECT_TRUE(std::filesystem::exists(dir / "quenlog.txt"));
}

TEST(LibrarySongsCommand, RefusesBadArgumentsAndMissingFolders) {
  // Status 2 means a usage error (no folder, or an unknown --by key), and status 1 means a folder
  // that does not exist.
  EXPECT_EQ(runSongs("").status, 2);
  EXPECT_EQ(runSongs("/tmp --by colour").status, 2);
  EXPECT_EQ(runSongs("/nonexistent/lyravo/folder").status, 1);
}

}  // namespace
