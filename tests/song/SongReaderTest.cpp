// Reading song files into the raw table: columns, special kinds, line ends,
// and files that are not (or no longer) song files.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Text.h"
#include "song/SongReader.h"
#include "song/SongTestSupport.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;
using lyravo::test::readFile;
using lyravo::test::songFixture;

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAText) {
  struct Case {
    const char* text;
    long value;
  } cases[] = {
      {"  42", 42}, {"-7abc", -7}, {"+3", 3}, {"12.5", 12}, {"13.5", 14}, {"abc", 0}, {"", 0}, {"  ", 0}, {"64 ", 64},
  };
  // Leading blanks are skipped, and a sign is allowed. Reading stops at the first character that
  // cannot continue the number, and text with no number gives 0. Halves go to the even neighbour:
  // 12.5 gives 12 and 13.5 gives 14.
  for (const auto& c : cases) EXPECT_EQ(base::roundedLeadingNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(RecordOf, QuotedRecordsKeepTheirBlanksAndUnquotedOnesStopAtAComma) {
  // A quoted record keeps its inner blanks. An unquoted one is trimmed and cut at the first comma,
  // and an unterminated quote takes the rest of the text.
  EXPECT_EQ(song::recordOf("\" 1FM   60 64    500\""), " 1FM   60 64    500");
  EXPECT_EQ(song::recordOf("  12 , rest"), "12");
  EXPECT_EQ(song::recordOf("\"unterminated"), "unterminated");
  EXPECT_EQ(song::recordOf(""), "");
}

TEST(SongReader, ReadsTheColumnsOfANoteLine) {
  song::Song s;
  ASSERT_TRUE(song::readSongFile(songFixture("play_order_1213.q@n"), s).ok());
  ASSERT_EQ(s.rawLineCount, 15);
  // The raw table is indexed from 1, as the loops from 1 to rawLineCount show, so raw[6] is the
  // sixth note line.
  const song::RawLine& note = s.raw[6];
  EXPECT_EQ(note.staff, 1);
  EXPECT_EQ(note.kind, "FM");
  EXPECT_EQ(note.note, 60);
  EXPECT_EQ(note.velocity, 64);
  EXPECT_EQ(note.delay, 500);
  EXPECT_EQ(s.raw[5].measureNumber, "11");
  // A measure block entry of "0" gives an empty measure number, not "0".
  EXPECT_EQ(s.raw[6].measureNumber, "") << "a \"0\" in the measure block is no number";
  ASSERT_EQ(s.playOrderCount, 4);
  EXPECT_EQ(s.playOrder[2], 2);
  EXPECT_EQ(s.playOrderLabel[2], "Pont");
  // Play order entries are read by position, and an entry may have no label.
  EXPECT_EQ(s.playOrderLabel[1], "");
  EXPECT_FALSE(s.measuresAbsent);
}

TEST(SongReader, ShortAndNonNumericColumnsGiveZero) {
  song::Song s;
  // " 1FM   6" stops after the note column, and " 2nFA  xx 1   250" has a non-numeric note. The
  // columns that are missing or unreadable read as 0, and the later columns are still read. This
  // header has no measure block, hence measuresAbsent.
  const std::string text =
      "\"T\"\r\n\"A\"\r\n2\r\n2\r\n\"\"\r\n\"\"\r\n1\r\nFinDePRM\r\n\" 1FM   6\"\r\n\" 2nFA  xx 1   250\"\r\nFinDesNotes\r\n";
  ASSERT_TRUE(song::parseSongText(text, s).ok());
  ASSERT_EQ(s.rawLineCount, 2);
  EXPECT_EQ(s.raw[1].note, 6);
  EXPECT_EQ(s.raw[1].velocity, 0);
  EXPECT_EQ(s.raw[1].delay, 0);
  EXPECT_EQ(s.raw[2].note, 0);
  EXPECT_EQ(s.raw[2].velocity, 1);
  EXPECT_EQ(s.raw[2].delay, 250);
  EXPECT_TRUE(s.measuresAbsent);
}

TEST(SongReader, ANoteBlockWithoutItsEndRecordEndsWithTheFile) {
  const std::string head = "\"T\"\r\n\"A\"\r\n2\r\n2\r\n\"\"\r\n\"\"\r\n1\r\nFinDePRM\r\n";
  // Two note lines, the number the header announces, and no FinDesNotes record after them.
  const std::string notes = "\" 1FR     0  0      0\"\r\n\" 1FM    60 64    500\"\r\n";
  song::Song whole, cut;
  EXPECT_TRUE(song::parseSongText(head + notes, whole).ok());
  EXPECT_EQ(whole.rawLineCount, 2);
  // One line fewer than announced: a file cut short.
  EXPECT_FALSE(song::parseSongText(head + notes.substr(0, notes.find('\n') + 1), cut).ok());
}

TEST(SongReader, DropsLonBLines) {
  song::Song s;
  ASSERT_TRUE(song::readSongFile(songFixture("lonb.q@n"), s).ok());
  ASSERT_EQ(s.rawLineCount, 5);
  for (long i = 1; i <= s.rawLineCount; ++i) {
    // rfind with position 0 tests whether the kind starts with "LonB".
    EXPECT_NE(s.raw[static_cast<std::size_t>(i)].kind.rfind("LonB", 0), 0U) << "line " << i;
  }
  // The dropped lines are not counted, so the lines kept after them move up to rows 4 and 5.
  EXPECT_EQ(s.raw[4].kind, "FM");
  EXPECT_EQ(s.raw[5].kind, "nFM");
}

TEST(SongReader, KeepsAnInformationTextWhole) {
  song::Song s;
  ASSERT_TRUE(song::readSongFile(songFixture("info_text.q@n"), s).ok());
  EXPECT_EQ(s.raw[3].kind, "F.I  Refrain_tr\xC3\xA8s_long_sans_espace");  // UTF-8 in memory
  // An information line keeps its whole text, including the converted accented letter, in kind,
  // and its number columns stay 0.
  EXPECT_EQ(s.raw[3].note, 0);
  EXPECT_EQ(s.raw[3].delay, 0);
}

TEST(SongReader, TitleComposerAndStaffCompositionFromTheFirstRecords) {
  song::Song s;
  ASSERT_TRUE(song::readSongFile(test::demoSong("Frere Jacques.q@n"), s).ok());
  EXPECT_EQ(s.title, "Fr\xC3\xA8re Jacques");
  EXPECT_EQ(s.author, "Canon traditionnel");
  EXPECT_EQ(s.staffComposition, "1 chant - 2 piano - 3 piano");
}

TEST(SongReader, LineFeedAloneReadsLikeCarriageReturnLineFeed) {
  const std::string crlf = readFile(test::demoSong("Ode an die Freude.q@n"));
  std::string lf;
  // Every carriage return is removed, leaving bare line feeds.
  for (char c : crlf) {
    if (c != '\r') lf += c;
  }
  // This shows that the demo file really uses CR LF, so the comparison below is not between two
  // identical texts.
  ASSERT_NE(lf.size(), crlf.size());
  song::Song a, b;
  ASSERT_TRUE(song::parseSongText(crlf, a).ok());
  ASSERT_TRUE(song::parseSongText(lf, b).ok());
  ASSERT_EQ(a.rawLineCount, b.rawLineCount);
  for (long i = 1; i <= a.rawLineCount; ++i) {
    const auto& x = a.raw[static_cast<std::size_t>(i)];
    const auto& y = b.raw[static_cast<std::size_t>(i)];
    ASSERT_TRUE(x.kind == y.kind && x.note == y.note && x.delay == y.delay && x.measureNumber == y.measureNumber)
        << "line " << i;
  }
}

TEST(SongReader, RefusesFilesThatAreNotSongFiles) {
  struct Case {
    const char* file;
    song::SongReadError error;
  } cases[] = {
      {"no-such-song.q@n", song::SongReadError::Missing},
      {"empty.q@n", song::SongReadError::Damaged},
      {"garbage.q@n", song::SongReadError::Damaged},
      {"damaged_header.q@n", song::SongReadError::Damaged},
      {"damaged_negative_count.q@n", song::SongReadError::Damaged},
      {"damaged_huge_count.q@n", song::SongReadError::Damaged},
      {"damaged_negative_events.q@n", song::SongReadError::Damaged},
      {"damaged_huge_events.q@n", song::SongReadError::Damaged},
      {"damaged_no_finprm.q@n", song::SongReadError::Damaged},
      {"damaged_measure_block.q@n", song::SongReadError::Damaged},
      {"damaged_huge_play_order.q@n", song::SongReadError::Damaged},
      {"damaged_negative_play_order.q@n", song::SongReadError::Damaged},
  };
  for (const auto& c : cases) {
    song::Song s;
    const auto r = song::readSongFile(songFixture(c.file), s);
    EXPECT_EQ(r.error, c.error) << c.file << ": " << r.reason;
    // Every refusal leaves both counts at 0, so no caller sees a half-filled table.
    EXPECT_EQ(s.rawLineCount, 0) << c.file;
    EXPECT_EQ(s.playOrderCount, 0) << c.file;
  }
}

TEST(SongReader, AFolderIsUnreadable) {
  const test::TempFolder tmp;
  const auto dir = tmp / "folder-song.q@n";
  // The folder has a song file's name, so the name alone does not make it readable. The reader
  // reports Unreadable, not Missing.
  std::filesystem::create_directories(dir);
  song::Song s;
  EXPECT_EQ(song::readSongFile(dir.string(), s).error, song::SongReadError::Unreadable);
}

}  // namespace
