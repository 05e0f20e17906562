// lyravo-tool parts, dump and play on MusicXML scores, as a script would run
// them: a score with fermatas on a chord, on a rest and over a bar line,
// played on the virtual clock with the musician's part chosen, pauses at
// each fermata and goes on at the press.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "playback/Scheduler.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using lyravo::test::ToolRun;
constexpr double kPeriodMs = lyravo::playback::Scheduler::kPeriodMs;

std::string inQuotes(const std::string& p) { return "'" + p + "'"; }

// 2/4 at 120 beats a minute: a quarter lasts 500 ms. The voice holds a
// fermata on its second note, over the piano's chord that has one too; a
// fermata on the rest that opens measure 2; a breath mark; a fermata over
// the bar line that closes measure 3.
const char* kFermatas = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE score-partwise PUBLIC "-//Recordare//DTD MusicXML 4.0 Partwise//EN" "http://www.musicxml.org/dtds/partwise.dtd">
<score-partwise version="4.0">
  <part-list>
    <score-part id="P1"><part-name>Voice</part-name></score-part>
    <score-part id="P2"><part-name>Piano</part-name></score-part>
  </part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>
      <note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration></note>
      <note><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><notations><fermata/></notations></note>
    </measure>
    <measure number="2">
      <note><rest/><duration>1</duration><notations><fermata/></notations></note>
      <note><pitch><step>E</step><octave>5</octave></pitch><duration>1</duration><notations><articulations><breath-mark/></articulations></notations></note>
    </measure>
    <measure number="3">
      <note><pitch><step>F</step><octave>5</octave></pitch><duration>2</duration></note>
      <barline location="right"><fermata/></barline>
    </measure>
    <measure number="4">
      <note><pitch><step>G</step><octave>5</octave></pitch><duration>2</duration></note>
    </measure>
  </part>
  <part id="P2">
    <measure number="1">
      <attributes><divisions>1</divisions><time><beats>2</beats><beat-type>4</beat-type></time></attributes>
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration></note>
      <note><chord/><pitch><step>G</step><octave>4</octave></pitch><duration>1</duration></note>
      <note><pitch><step>F</step><octave>4</octave></pitch><duration>1</duration></note>
      <note><chord/><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration><notations><fermata/></notations></note>
    </measure>
    <measure number="2">
      <note><rest/><duration>1</duration></note>
      <note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>
    </measure>
    <measure number="3">
      <note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration></note>
    </measure>
    <measure number="4">
      <note><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration></note>
    </measure>
  </part>
</score-partwise>
)";

struct NoteOn {
  double ms;
  int note;
};

std::vector<NoteOn> noteOns(const fs::path& journal) {
  std::vector<NoteOn> out;
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    double ms = 0;
    int status = 0, d1 = 0, d2 = 0;
    if (f >> ms >> status >> d1 >> d2 && (status & 0xF0) == 0x90 && d2 > 0) out.push_back({ms, d1});
  }
  return out;
}

class MusicXmlCommand : public ::testing::Test {
 protected:
  lyravo::test::TempFolder tmp{"lyravo-tool-musicxml"};
  std::string score = tmp.file("Fermatas.musicxml");
  std::string journal = tmp.file("journal.txt");
  void SetUp() override { std::ofstream(score) << kFermatas; }

  void expectNotes(const std::vector<NoteOn>& expected) {
    const std::vector<NoteOn> sent = noteOns(journal);
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      SCOPED_TRACE("note-on " + std::to_string(i));
      EXPECT_EQ(sent[i].note, expected[i].note);
      EXPECT_GE(sent[i].ms, expected[i].ms - 1.0);
      EXPECT_LE(sent[i].ms, expected[i].ms + 3 * kPeriodMs);
    }
  }
};

TEST_F(MusicXmlCommand, PartsListsTheStavesAndProposesTheVoice) {
  const ToolRun r = lyravo::test::runLyravoTool("parts", inQuotes(score));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\tVoice\t1\t52\t72-79\t5\tpreselected\n"
            "2\tPiano\t2\t0\t60-69\t7\n");
}

TEST_F(MusicXmlCommand, TheAccompanimentWaitsAtEachFermataAndGoesOnAtThePress) {
  // The musician presses 700 ms after each wait begins. The chord struck at
  // 500 holds until the first press (1200); the rest's fermata waits again
  // at once until 1900, where measure 2's second beat comes; the breath
  // lets its sixteenth go by; the bar line's fermata holds measure 3's
  // chord from 2400 until the press at 3100.
  const ToolRun r = lyravo::test::runLyravoTool(
      "play", "--mode Accpt --press-after 700 --journal " + inQuotes(journal) + " " + inQuotes(score));
  ASSERT_EQ(r.status, 0) << r.err;
  expectNotes({{0, 64}, {0, 67}, {500, 65}, {500, 69}, {1900, 60}, {2400, 60}, {3100, 64}});
}

TEST_F(MusicXmlCommand, InDuoEveryNoteLeavesAtItsWrittenTime) {
  const ToolRun r = lyravo::test::runLyravoTool("play", "--mode Duo --journal " + inQuotes(journal) + " " + inQuotes(score));
  ASSERT_EQ(r.status, 0) << r.err;
  expectNotes({{0, 72}, {0, 64}, {0, 67}, {500, 74}, {500, 65}, {500, 69}, {1500, 76}, {1500, 60},
               {2000, 77}, {2000, 60}, {3000, 79}, {3000, 64}});
}

TEST_F(MusicXmlCommand, DumpShowsTheScoresMeasureNumbersAndRefusesWhatIsNoScore) {
  // The first measure made a pickup numbered 0: the loader keeps the
  // score's numbers after the running count.
  std::string text = kFermatas;
  for (std::size_t at = 0; (at = text.find("<measure number=\"1\">", at)) != std::string::npos;) {
    text.replace(at, 21, "<measure number=\"0\" implicit=\"yes\">");
  }
  const std::string pickup = tmp.file("Pickup.musicxml");
  std::ofstream(pickup) << text;
  const ToolRun r = lyravo::test::runLyravoTool("dump", "--stage loaded " + inQuotes(pickup));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* label : {"\t1/0\t", "\t2/2\t", "\t3/3\t", "\t4/4\t"}) EXPECT_NE(r.out.find(label), std::string::npos) << label;

  const std::string bad = tmp.file("notes.xml");
  std::ofstream(bad) << "<html><body>no score</body></html>";
  const ToolRun refused = lyravo::test::runLyravoTool("dump", "--stage loaded " + inQuotes(bad));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("MusicXML"), std::string::npos) << refused.err;
}

TEST_F(MusicXmlCommand, DumpAndPlaySingTheVerseChosen) {
  // The voice sings two verses on its two notes.
  std::string text = kFermatas;
  text.replace(text.find("<duration>1</duration></note>"), 29,
               "<duration>1</duration><lyric number=\"1\"><text>Praise</text></lyric><lyric number=\"2\"><text>Glory</text></lyric></note>");
  const std::string verses = tmp.file("Verses.musicxml");
  std::ofstream(verses) << text;
  struct Case {
    std::string options;
    std::string lyrics;
  };
  for (const Case& c : std::vector<Case>{{"", "lyrics\t1\tPraise\n"}, {"--verse 2 ", "lyrics\t1\tGlory\n"}}) {
    SCOPED_TRACE(c.options);
    const ToolRun r = lyravo::test::runLyravoTool("dump", "--stage loaded " + c.options + inQuotes(verses));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.lyrics), std::string::npos);
  }
  const ToolRun played = lyravo::test::runLyravoTool("play", "--verse 2 --journal " + inQuotes(journal) + " " + inQuotes(verses));
  EXPECT_EQ(played.status, 0) << played.err;
  for (const char* wrong : {"0", "x"}) {
    const ToolRun r = lyravo::test::runLyravoTool("dump", std::string("--verse ") + wrong + " " + inQuotes(verses));
    EXPECT_EQ(r.status, 2) << wrong;
    EXPECT_NE(r.err.find("--verse"), std::string::npos) << r.err;
  }
}

}  // namespace
