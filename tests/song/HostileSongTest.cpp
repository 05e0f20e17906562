// Songs made to hurt the loader: a song file that is a named pipe, play
// orders that repeat a section far past any real song, and the phrase
// index over the long chords that empty measures make.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <random>

#include "control/song/LoadPipeline.h"
#include "song/SongReader.h"
#include "song/SongTable.h"
#include "song/SongTestSupport.h"
#include "support/SongFileText.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;

using test::noteLine;

// A song whose one section (`lines` note lines: a phrase, a sounding
// measure, then empty measures) the play order plays `repeats` times.
std::string repeatedSection(int emptyMeasures, long repeats) {
  std::string notes = noteLine(1, "FR", 0, 0, 0) + noteLine(1, "FR", 0, 0, 0) + noteLine(1, "F1E", 0, 0, 0) +
                      noteLine(1, "FM", 60, 70, 0) + noteLine(2, "FA", 48, 50, 2000) + noteLine(1, "nFM", 60, 0, 0) +
                      noteLine(2, "nFA", 48, 0, 0);
  for (int i = 0; i < emptyMeasures; ++i) notes += noteLine(1, "F1E", 0, 0, 0);
  std::string text = "\"Hostile\"\r\n\"Lyravo\"\r\n" + std::to_string(7 + emptyMeasures) + "\r\n0\r\n\"\"\r\n\"\"\r\n";
  for (long r = 0; r < repeats; ++r) text += "1\r\n";
  return text + "FinDePRM\r\n" + notes + "FinDesNotes\r\n";
}

TEST(HostileSong, ASongFileThatIsAPipeIsRefusedWithoutWaitingForAWriter) {
  test::TempFolder dir;
  const std::string pipe = dir.file("song.q@n");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  song::Song s;
  auto reading = std::async(std::launch::async, [&] { return song::readSongFile(pipe, s); });
  if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the reader go before failing: a writer that closes at once.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    FAIL() << "reading a named pipe waits for a writer";
  }
  const auto r = reading.get();
  EXPECT_EQ(r.error, song::SongReadError::Unreadable);
  EXPECT_NE(r.reason.find("not a regular file"), std::string::npos) << r.reason;
}

// A few kilobytes of play order may not expand past the bound: the song
// is refused with its own message and leaves an empty table; just under
// the bound it opens.
TEST(HostileSong, APlayOrderPastTheBoundIsRefusedWithItsOwnMessage) {
  test::TempFolder dir;
  const std::string path = dir.file("hostile.q@n");
  constexpr int kEmpty = 40;
  constexpr long kSection = 6 + kEmpty;  // from the second phrase marker on
  const struct {
    long repeats;
    bool opens;
  } cases[] = {{song::kMaxEvents / kSection - 1, true}, {song::kMaxEvents / kSection + 1, false}};
  for (const auto& c : cases) {
    const std::string text = repeatedSection(kEmpty, c.repeats);
    ASSERT_LT(text.size(), 64u * 1024u);
    std::ofstream(path, std::ios::binary) << text;
    test::SongSession t;
    const auto r = song::loadSongFile(t.session, path);
    EXPECT_EQ(r.ok(), c.opens) << c.repeats;
    if (c.opens) continue;
    EXPECT_EQ(r.message, "M870");
    ASSERT_FALSE(t.view.boxes.empty());
    EXPECT_EQ(t.view.boxes.back().text, "M870");
    EXPECT_EQ(t.song().eventCount, 0);
  }
}

// Generated hostile songs under 64 KB of both shapes (empty measures, or a
// long melody section with one accompaniment line after it), with random
// sizes: each opens within the bound or is refused with its message.
TEST(HostileSong, SmallFilesNeverExpandPastTheBound) {
  test::TempFolder dir;
  const std::string path = dir.file("fuzz.q@n");
  std::mt19937 rng(29);
  for (int n = 0; n < 8; ++n) {
    std::string text;
    if (n % 2 == 0) {
      const int empty = std::uniform_int_distribution<int>(1, 200)(rng);
      text = repeatedSection(empty, std::uniform_int_distribution<long>(1, 9000)(rng));
    } else {
      const int melody = std::uniform_int_distribution<int>(10, 400)(rng);
      std::string notes = noteLine(1, "FR", 0, 0, 0) + noteLine(1, "FR", 0, 0, 0);
      for (int i = 0; i < melody; ++i) notes += noteLine(1, "FM", 60, 70, 250) + noteLine(1, "nFM", 60, 0, 0);
      notes += noteLine(1, "FR", 0, 0, 0) + noteLine(2, "FA", 48, 50, 500);
      text = "\"Melody\"\r\n\"Lyravo\"\r\n" + std::to_string(2 * melody + 4) + "\r\n0\r\n\"\"\r\n\"\"\r\n";
      const long repeats = std::uniform_int_distribution<long>(1, 9000)(rng);
      for (long r = 0; r < repeats && text.size() < 60000 - notes.size(); ++r) text += "1\r\n";
      text += "2\r\nFinDePRM\r\n" + notes + "FinDesNotes\r\n";
    }
    ASSERT_LT(text.size(), 64u * 1024u);
    std::ofstream(path, std::ios::binary) << text;
    test::SongSession t;
    const auto r = song::loadSongFile(t.session, path);
    if (r.ok()) {
      EXPECT_LE(t.song().eventCount, 2 * song::kMaxEvents) << n;
    } else {
      EXPECT_EQ(r.message, "M870") << n;
    }
  }
}

// The measure a phrase marker belongs to, searched line by line from the
// marker as the index was first written: the one walk must find the same.
long markerMeasureByScan(const song::Song& song, long i, long firstPlayable) {
  const long n = song.eventCount;
  long s = i;
  while (s - 1 > firstPlayable && s - 1 >= 1 && song.at(s - 1).delay <= 0) --s;
  long e = s;
  while (e < n && song.at(e).delay <= 0) ++e;
  for (long j = s; j <= e && j <= n; ++j) {
    if (song::hasMeasureLabel(song.at(j))) return j;
  }
  for (long j = std::min(e + 1, n); j > firstPlayable && j >= 1; --j) {
    if (song::hasMeasureLabel(song.at(j))) return j;
  }
  return 0;
}

TEST(HostileSong, PhraseMarkersFindTheirMeasuresAsALineByLineSearchWould) {
  std::mt19937 rng(2029);
  const char* kinds[] = {"FR", "FS", "F1E", "FA", "nFA", "FM"};
  for (int round = 0; round < 300; ++round) {
    song::Song s;
    const long n = std::uniform_int_distribution<long>(1, 60)(rng);
    song::resetEvents(s, n, n);
    for (long i = 1; i <= n; ++i) {
      song::Event& e = s.at(i);
      e.kind = kinds[std::uniform_int_distribution<int>(0, 5)(rng)];
      e.delay = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 100 : 0;
      if (e.kind == "F1E" && std::uniform_int_distribution<int>(0, 3)(rng) != 0) e.editExtras().measureLabel = std::to_string(i) + "/1";
    }
    long firstPlayable = 0;
    for (long i = 1, seen = 0; i <= n && seen < 2; ++i) {
      if (song::isSectionMarker(s.at(i).kind) && ++seen == 2) firstPlayable = i;
    }
    // What each line's phrase should be, from the line-by-line search.
    std::vector<long> expected(static_cast<std::size_t>(n + 1), 0);
    long phrase = -1;
    for (long i = 1; i <= n; ++i) {
      if (s.at(i).kind == "FR") {
        ++phrase;
        const long m = markerMeasureByScan(s, i, firstPlayable);
        if (m > 0) expected[static_cast<std::size_t>(m)] = phrase;
      }
      if (song::hasMeasureLabel(s.at(i))) expected[static_cast<std::size_t>(i)] = phrase;
    }
    song::CalculerTableauFR(s);
    for (long i = 1; i <= n; ++i) {
      if (expected[static_cast<std::size_t>(i)] != 0 || s.at(i).extras().phraseOfLine != 0) {
        ASSERT_EQ(s.at(i).extras().phraseOfLine, expected[static_cast<std::size_t>(i)]) << "round " << round << " line " << i;
      }
    }
  }
}

}  // namespace
