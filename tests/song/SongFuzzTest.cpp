// Damaged copies of the demo songs, cut short or with bytes changed, must
// load or be refused with message 74, never crash, hang or leave a table
// that other parts would read out of bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "control/song/LoadPipeline.h"
#include "song/SongTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;

void expectSane(const song::Song& s, const std::string& what) {
  ASSERT_EQ(static_cast<long>(s.events.size()), s.eventCount + 1) << what;
  ASSERT_EQ(static_cast<long>(s.raw.size()), s.rawLineCount + 1) << what;
  for (int k = 1; k <= s.sectionCount; ++k) {
    const long start = s.sectionStart[static_cast<std::size_t>(k)];
    ASSERT_TRUE(start >= 1 && start <= s.eventCount) << what;
  }
  ASSERT_GE(s.currentLine, 1) << what;
  ASSERT_LE(s.currentLine, std::max(s.eventCount, 1L)) << what;
  ASSERT_LE(s.lastMelodyLine, s.eventCount) << what;
}

class SongFuzz : public ::testing::Test {
 protected:
  test::TempFolder tmp{"lyravo-fuzz"};
  std::string path = tmp.file("fuzz.q@n");

  song::LoadResult load(test::SongSession& t, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return song::loadSongFile(t.session, path);
  }
};

// A file cut inside its last note line (or inside the record after it)
// still holds every announced line, and a note block may end with the
// file: such a cut may load. Any earlier cut must be refused.
TEST_F(SongFuzz, SongsCutBeforeTheirLastNoteLineAreRefused) {
  std::mt19937 rng(20261213);
  for (const std::string& demo : test::demoSongs()) {
    const std::string bytes = test::readFile(demo);
    const std::size_t notesEnd = bytes.find("FinDesNotes");
    ASSERT_NE(notesEnd, std::string::npos);
    const std::size_t end = bytes.rfind("\r\n\"", notesEnd - 3);  // start of the last note line
    for (int n = 0; n < 40; ++n) {
      const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, end - 1)(rng);
      test::SongSession t;
      const auto r = load(t, bytes.substr(0, cut));
      EXPECT_EQ(r.status, song::LoadStatus::Failed) << demo << " cut at " << cut;
      ASSERT_EQ(t.view.boxes.size(), 1U);
      EXPECT_EQ(t.view.boxes[0].text, "M74");
      expectSane(t.song(), demo);
    }
  }
}

TEST_F(SongFuzz, MutatedSongsNeverBreakTheLoader) {
  std::mt19937 rng(4);
  const char interesting[] = {'\0', '\r', '\n', '"', ',', '-', '9', 'F', '@', ' ', '\xff'};
  int loaded = 0, refused = 0;
  for (const std::string& demo : test::demoSongs()) {
    const std::string original = test::readFile(demo);
    for (int n = 0; n < 60; ++n) {
      std::string bytes = original;
      const int changes = std::uniform_int_distribution<int>(1, 12)(rng);
      for (int c = 0; c < changes; ++c) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng);
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
          case 0:
            bytes[at] = interesting[std::uniform_int_distribution<std::size_t>(0, sizeof interesting - 1)(rng)];
            break;
          case 1:
            bytes.erase(at, std::uniform_int_distribution<std::size_t>(1, 40)(rng));
            break;
          default:
            bytes.insert(at, bytes.substr(std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng), 30));
        }
      }
      test::SongSession t;
      const auto r = load(t, bytes);
      (r.ok() ? loaded : refused)++;
      if (!r.ok()) {
        EXPECT_EQ(t.view.boxes.back().text, "M74");
      }
      expectSane(t.song(), demo + " mutation " + std::to_string(n));
    }
  }
  // Both outcomes occur, or the mutations are not reaching the parser.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
