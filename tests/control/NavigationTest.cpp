// Moving in the song while it stands still: start, back, forward and the
// phrase list, reached by the keys F1, 226, F5 and F9 as the musician
// presses them. The fixture plays its sections 1 2 3 1 4: a phrase, a
// section that is no phrase, a phrase, the first phrase again, and a last
// phrase; each section lasts one second.
#include <gtest/gtest.h>

#include "ModesRig.h"
#include "control/keys/Keys.h"

namespace lyravo {
namespace {

using control::navigation::Button;
using test::ModesRig;

// Checks navigation while the song stands still, over two kinds of song: the six-section fixture
// file and small songs built in memory by buildSong. Each test puts the position straight into the
// session with placeAt, then sends key releases, clicks or list keys through the rig. It then
// reads back the section, line, chronometer text, beeps, focus and screen state. The phrase list
// is opened with F9 and closed through GeneralButton_Click with cmdOK or cmdOK1. Hooks on
// rig.navigation capture the moves that the tempo editor, the note list and score learning take
// over.
constexpr int kF1 = 112, kLeftOfZ = 226, kF5 = 116, kF9 = 120;

// A failing ASSERT here returns only from this helper, so the calling test goes on unless gtest's
// fatal-failure check stops it; the asserts pin the section layout that every row below relies on.
void loadSections(ModesRig& rig) {
  ASSERT_TRUE(rig.load("navigation_sections.q@n"));
  // Sections 2..6 start at lines 3, 9 (no phrase), 15, 21 and 27.
  ASSERT_EQ(rig.session.song.sectionCount, 6);
  ASSERT_EQ(rig.session.song.sectionStart[5], 21);
}

// Sets the current and shown section to the same value and the line to that section's first line,
// as if the musician had already moved there; no key handler runs and the index is not
// range-checked.
void placeAt(ModesRig& rig, int section) {
  auto& song = rig.session.song;
  song.currentSection = section;
  song.shownSection = section;
  song.currentLine = song.sectionStart[static_cast<std::size_t>(section)];
}

// Drops the chronometer label's first line; when the text has no newline, npos plus one wraps to 0
// and the whole text comes back.
std::string chronoLine(ModesRig& rig) {
  const std::string text = rig.view.text("lblChronometre");
  return text.substr(text.find('\n') + 1);
}

// One key press to check; chrono is compared only when beeps is 0, because a refused move leaves
// the chronometer unchanged.
struct MoveRow {
  const char* name;
  int fromSection;
  int key;
  int section;  // where the position ends
  long line;
  const char* chrono;  // duration up to there
  int beeps;
};

class KeyMoves : public ::testing::TestWithParam<MoveRow> {};

TEST_P(KeyMoves, TheKeyMovesToThePhraseAndTheChronometerFollows) {
  const MoveRow& row = GetParam();
  ModesRig rig;
  loadSections(rig);
  placeAt(rig, row.fromSection);
  // Cleared so that any chronometer text read afterwards must come from this key press.
  rig.view.texts["lblChronometre"] = "";
  rig.keyUp(row.key);
  EXPECT_EQ(rig.session.song.currentSection, row.section);
  EXPECT_EQ(rig.session.song.shownSection, row.section);
  EXPECT_EQ(rig.session.song.currentLine, row.line);
  EXPECT_EQ(rig.view.beeps, row.beeps);
  if (row.beeps == 0) {
    EXPECT_EQ(chronoLine(rig), row.chrono);
    EXPECT_EQ(rig.view.focus, "cmdPlay");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, KeyMoves,
    ::testing::Values(MoveRow{"StartFromTheRepeat", 5, kF1, 2, 3, "00:00:00", 0},
                      MoveRow{"ForwardSkipsTheSectionWithoutPhrase", 2, kF5, 4, 15, "00:00:02", 0},
                      MoveRow{"ForwardIntoTheRepeat", 4, kF5, 5, 21, "00:00:03", 0},
                      MoveRow{"ForwardToTheLastPhrase", 5, kF5, 6, 27, "00:00:04", 0},
                      MoveRow{"ForwardFromTheLastSectionBeeps", 6, kF5, 6, 27, "", 1},
                      MoveRow{"BackSkipsTheSectionWithoutPhrase", 4, kLeftOfZ, 2, 3, "00:00:00", 0},
                      MoveRow{"BackOnTheFirstPhraseStays", 2, kLeftOfZ, 2, 3, "00:00:00", 0},
                      MoveRow{"BackOutOfTheRepeat", 6, kLeftOfZ, 5, 21, "00:00:03", 0},
                      MoveRow{"BackFromInsideTheSectionWithoutPhrase", 3, kLeftOfZ, 2, 3, "00:00:00", 0}),
    [](const ::testing::TestParamInfo<MoveRow>& info) { return std::string(info.param.name); });

// Builds the four list items from message 231 and the phrase number, with message 213 or 1268
// chosen by the first letter of word; the last phrase has no section name.
std::vector<std::string> expectedPhraseList(const ModesRig& rig, const char* word) {
  const auto& m = rig.session.messages;
  const std::string w = m(word[0] == 'M' ? 213 : 1268);
  return {m(231) + "1 - " + w + "1/1 - Couplet", m(231) + "2 - " + w + "3/3 - Refrain",
          m(231) + "3 - " + w + "4/1 - Couplet", m(231) + "4 - " + w + "5/4"};
}

// Section 4 holds the second phrase played, so the selection is index 1.
TEST(PhraseList, F9ListsEveryPhraseInPlayOrderWithItsMeasureAndName) {
  ModesRig rig;
  loadSections(rig);
  placeAt(rig, 4);
  rig.keyUp(kF9);
  EXPECT_EQ(rig.session.screen.screenState, 15);
  EXPECT_EQ(rig.view.items("lstListe"), expectedPhraseList(rig, "Mesure"));
  EXPECT_EQ(rig.view.listIndex("lstListe"), 1);  // the current phrase, the second
  EXPECT_EQ(rig.view.focus, "lstListe");
  EXPECT_EQ(rig.view.defaultButton, "cmdOK");
  EXPECT_EQ(rig.view.cancelButton, "cmdOK1");
}

// Calls phraseListItems directly, without F9, to see how Imported changes the text.
TEST(PhraseList, AnImportedSongCountsPointsAndHasNoSectionNames) {
  ModesRig rig;
  loadSections(rig);
  rig.session.song.songSource = song::SongSource::Imported;
  const auto items = control::navigation::phraseListItems(rig.session);
  const auto& m = rig.session.messages;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2], m(231) + "3 - " + m(1268) + "4/1");
}

TEST(PhraseList, OkGoesToTheChosenPhraseAndShowsItsDuration) {
  ModesRig rig;
  loadSections(rig);
  placeAt(rig, 2);
  rig.keyUp(kF9);
  rig.view.setListIndex("lstListe", 2);  // the first phrase again, played third
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_EQ(rig.session.song.currentSection, 5);
  EXPECT_EQ(rig.session.song.currentLine, 21);
  EXPECT_EQ(chronoLine(rig), "00:00:03");
  EXPECT_EQ(rig.view.focus, "cmdPlay");
}

TEST(PhraseList, PlusAndMinusMoveAtOnceAndStopAtTheEnds) {
  ModesRig rig;
  loadSections(rig);
  placeAt(rig, 6);
  rig.keyUp(kF9);
  ASSERT_EQ(rig.view.listIndex("lstListe"), 3);
  EXPECT_FALSE(rig.type("lstListe", '+'));  // the list takes the key
  EXPECT_EQ(rig.view.listIndex("lstListe"), 3);
  EXPECT_EQ(rig.session.song.currentSection, 6);
  rig.type("lstListe", '-');
  rig.type("lstListe", '-');
  EXPECT_EQ(rig.view.listIndex("lstListe"), 1);
  EXPECT_EQ(rig.session.song.currentSection, 4);
  EXPECT_EQ(rig.session.song.currentLine, 15);
  EXPECT_EQ(rig.session.screen.screenState, 15);
}

TEST(PhraseList, CancelLeavesThePositionOnItsPhrase) {
  ModesRig rig;
  loadSections(rig);
  placeAt(rig, 4);
  rig.keyUp(kF9);
  app::GeneralButton_Click(rig.session, app::kCmdOK1);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_EQ(rig.session.song.currentSection, 4);
  EXPECT_EQ(rig.view.focus, "cmdPlay");
}

// A string too short to reach the seventh character gives 0.
TEST(PhraseList, ThePhraseNumberIsReadFromTheSeventhCharacter) {
  EXPECT_EQ(control::navigation::phraseOfItem("Phrase 12 - Mesure = 4/1"), 12);
  EXPECT_EQ(control::navigation::phraseOfItem("Phrase"), 0);
}

// A song built line by line: "FR", "FS" and "fs" start sections, "FR"
// ordinals count from 0 in table order, "N" lines are notes of 500 ms.
void buildSong(song::Song& song, const std::vector<std::string>& kinds) {
  // Index 0 of events, sectionStart and sectionOrdinal is a placeholder, so lines and sections
  // count from 1 and the counts below are the sizes minus one.
  song.events.assign(1, song::Event{});
  song.sectionStart.assign(1, 0);
  song.sectionOrdinal.assign(1, 0);
  int ordinal = -1;
  for (const std::string& k : kinds) {
    song::Event e;
    e.kind = k == "N" ? "FM" : k;
    e.note = 60;
    e.delay = e.delayMs = k == "N" ? 500 : 0;
    song.events.push_back(e);
    // The index of the event just pushed, which is its song line.
    const long line = static_cast<long>(song.events.size()) - 1;
    if (k == "FR" || k == "FS" || k == "fs") {
      song.sectionStart.push_back(line);
      song.sectionOrdinal.push_back(k == "FR" ? ++ordinal : 0);
    }
  }
  song.eventCount = static_cast<long>(song.events.size()) - 1;
  song.sectionCount = static_cast<int>(song.sectionStart.size()) - 1;
  song.songSource = song::SongSource::Own;
}

TEST(ForwardEdges, NeverOntoAPhraseMarkerThatEndsTheSongNorIntoSectionsWithoutPhrase) {
  struct Case {
    const char* name;
    std::vector<std::string> kinds;
    int from;
  };
  const Case cases[] = {
      {"marker on the last line", {"FR", "FR", "N", "FR", "N", "FR"}, 3},
      {"only sections without phrase follow", {"FR", "FR", "N", "FS", "N", "fs", "N"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModesRig rig;
    buildSong(rig.session.song, c.kinds);
    // Set directly, since no file load puts the screen into state 14.
    rig.session.screen.screenState = 14;
    placeAt(rig, c.from);
    const long line = rig.session.song.currentLine;
    rig.keyUp(kF5);
    EXPECT_EQ(rig.session.song.currentSection, c.from);
    EXPECT_EQ(rig.session.song.currentLine, line);
    EXPECT_EQ(rig.view.beeps, 0);
  }
}

TEST(ForwardEdges, BackFromTheEndOfASongEndingOnAMarkerTakesThePhraseBefore) {
  ModesRig rig;
  buildSong(rig.session.song, {"FR", "FR", "N", "FR", "N", "FR"});
  rig.session.screen.screenState = 14;
  placeAt(rig, 4);  // the marker on the last line
  rig.keyUp(kLeftOfZ);
  EXPECT_EQ(rig.session.song.currentSection, 3);
  EXPECT_EQ(rig.session.song.currentLine, 4);
}

// While playing, the clicks leave the position alone but are counted in pendingForward. The second
// space stops playback and resets both counters, so nothing moves later.
TEST(Buttons, DoNothingWhilePlayingAndTheirPressesAreForgottenAtTheStop) {
  ModesRig rig;
  loadSections(rig);
  placeAt(rig, 2);
  rig.space();
  ASSERT_TRUE(rig.session.screen.isPlaying);
  const int section = rig.session.song.currentSection;
  rig.click("cmdAvant");
  rig.click("cmdArriere");
  EXPECT_EQ(rig.session.song.currentSection, section);
  EXPECT_EQ(rig.navigation.pendingForward, 1);
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.navigation.pendingForward, 0);
  EXPECT_EQ(rig.navigation.pendingBack, 0);
}

// State 17 hands the button to the tempo editor hook and state 5 to the note list hook. cmdVers in
// state 5 reaches neither hook, and the screen state stays 5.
TEST(Buttons, TheTempoEditorAndTheNoteListOwnTheirMoves) {
  ModesRig rig;
  loadSections(rig);
  std::vector<Button> editor, notes;
  rig.navigation.hooks.tempoEditor = [&](Button b) { editor.push_back(b); };
  rig.navigation.hooks.noteList = [&](Button b) { notes.push_back(b); };
  rig.session.screen.screenState = 17;
  rig.click("cmdAvant");
  rig.session.screen.screenState = 5;
  rig.click("cmdDebut");
  rig.click("cmdVers");  // nothing in the note list
  EXPECT_EQ(editor, std::vector<Button>{Button::Avant});
  EXPECT_EQ(notes, std::vector<Button>{Button::Debut});
  EXPECT_EQ(rig.session.screen.screenState, 5);
}

// Index 0 is a placeholder. Avant from band 1 goes to 5, the repeat band, and moves on to 6; the
// next Avant stops at 9. Arriere goes from 9 to 5 and on to 4. The next Arriere would reach 0 and
// clamps to 1, clearing the direction. Every move is drawn once.
TEST(ScoreLearning, TheButtonsPageByFourBandsAndStayInsideTheScore) {
  ModesRig rig;
  // Ten bands; band 5 holds a repeat sign, which is skipped forward.
  std::vector<std::string> bands{""};
  for (int i = 1; i <= 10; ++i) bands.push_back(i == 5 ? "9%" : std::to_string(i * 2));
  std::vector<long> drawn;
  rig.navigation.hooks.scoreBands = [&] { return bands; };
  rig.navigation.hooks.drawLearningBand = [&](long b) { drawn.push_back(b); };
  // State 23 routes the buttons to score learning, whose bands come only from the hooks.
  rig.session.screen.screenState = 23;
  auto& nav = rig.navigation;

  rig.click("cmdAvant");
  EXPECT_EQ(nav.learningBand, 6);
  EXPECT_EQ(nav.learningDirection, "Avant");
  rig.click("cmdAvant");
  EXPECT_EQ(nav.learningBand, 9);  // the band before the last
  rig.click("cmdArriere");
  EXPECT_EQ(nav.learningBand, 5 - 1);  // back onto the repeat band goes one further
  EXPECT_EQ(nav.learningDirection, "Arriere");
  rig.click("cmdArriere");
  EXPECT_EQ(nav.learningBand, 1);
  EXPECT_EQ(nav.learningDirection, "");
  rig.click("cmdAvant");
  rig.click("cmdDebut");
  EXPECT_EQ(nav.learningBand, 1);
  EXPECT_EQ(drawn, (std::vector<long>{6, 9, 4, 1, 6, 1}));
}

}  // namespace
}  // namespace lyravo
