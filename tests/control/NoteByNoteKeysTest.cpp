// The keys of the note list (screen state 5): searches, phrase moves, the
// number of repetitions, the reaction time, the Long passage switch, the
// conductor cues, closing.
#include <gtest/gtest.h>

#include "control/NoteByNoteRig.h"
#include "control/navigation/Navigation.h"
#include "control/tempo/Tempo.h"

namespace lyravo::test {
namespace {

constexpr int kShift = 1, kCtrl = 2;
std::string note(long n) { return std::string(5, ' ') + control::notebynote::Noteke(n, false); }
constexpr int kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120,
              kF11 = 122, kF12 = 123, kKeyI = 73, kLeftOfZ = 226;

// List of the fixture (see NoteByNoteListTest): 0 phrase 1, 1-2 text,
// 3 measure 1, 4 Re, 5 Mi, 6 measure 2, 7 time signature, 8 $Fa#, 9 Sol,
// 10 phrase 2, 11 measure 3, 12 key signature, 13 La, 14 Long start,
// 15 La#, 16 Long end, 17 measure 4, 18 Do, 19 Re.
// The Long passage and the cue come as the interpretation file gives them
// (a cue read from it is timed by the duration computation).
void prepare(NoteByNoteRig& t) {
  ASSERT_TRUE(t.load("note_list.q@n"));
  t.event(25).longStartMark = 111;
  t.event(28).longEndMark = 112;
  t.event(17).flashMark = -5;
  control::tempo::DureeReelle(t.session);
  ASSERT_EQ(t.event(17).flashMark, -1);
  ASSERT_EQ(t.event(13).flashMark, 200);  // the cue shows 300 ms before its note
}

struct KeysFixture : ::testing::Test {
  void SetUp() override {
    prepare(t);
    t.open();
  }
  NoteByNoteRig t;
};

TEST_F(KeysFixture, SearchesAndPhraseMovesFollowTheList) {
  struct Case {
    int from, key, shift, selection, section;
  } cases[] = {
      {0, kF2, 0, 3, 2},        {3, kF2, 0, 6, 2},       {6, kF2, kShift, 3, 2},
      {13, kF2, kShift, 11, 3},
      // Back over a phrase line: the phrase is the one of the new line.
      {11, kF2, kShift, 6, 2},  {0, kF3, 0, 14, 3},      {14, kF3, 0, 16, 3},
      {0, kF4, 0, 7, 2},        {0, kF6, 0, 12, 3},      {9, kKeyI, kShift, 1, 2},
      {0, kF9, 0, 8, 2},        {0, kF5, 0, 10, 3},      {13, kLeftOfZ, 0, 10, 3},
      {10, kLeftOfZ, 0, 0, 2},  {15, kF1, 0, 0, 2},
      // Nothing of that kind further on: everything stays.
      {16, kF3, 0, 16, 3},      {2, kF9, kShift, 2, 2},
      // Keys with other modifiers do nothing.
      {0, kF2, kCtrl, 0, 2},
  };
  for (const auto& c : cases) {
    t.select(c.from);
    t.npn->press(control::navigation::Button::Debut);  // phrase 1 as the start
    t.select(c.from);
    if (c.from >= 10) t.session.song.currentSection = 3;
    t.key(c.key, c.shift);
    EXPECT_EQ(t.selection(), c.selection) << c.from << " key " << c.key;
    EXPECT_EQ(t.session.song.currentSection, c.section) << c.from << " key " << c.key;
  }
  // The position follows: first event of the phrase, and the phrase label.
  t.select(12);
  t.key(kF2);
  EXPECT_EQ(t.selection(), 17);
  EXPECT_EQ(t.session.song.currentLine, 21);
  EXPECT_EQ(t.view.listTopIndex("lstListe"), 10);  // the eighth visible line
  EXPECT_EQ(t.view.text("lblPoint"), t.session.messages(231) + "2");
}

TEST_F(KeysFixture, ShiftF7GoesToTheMeasureAsked) {
  struct Case {
    std::string answer;
    int selection;
  } cases[] = {{"3", 11}, {" 4 ", 17}, {"9", 18}, {"abc", 18}, {"-2", 18}, {"", 5}};
  for (const auto& c : cases) {
    t.select(5);
    t.view.inputs.push_back(c.answer);
    t.key(kF7, kShift);
    EXPECT_EQ(t.selection(), c.selection) << "'" << c.answer << "'";
  }
  EXPECT_EQ(t.view.prompts.back().line(), t.session.messages(155) + "|" + t.session.messages(156));
}

TEST_F(KeysFixture, F7CountsRepetitionsFrom1To9) {
  auto& repeats = t.session.scheduler().npnRepeats;
  repeats = 8;
  t.key(kF7);
  EXPECT_EQ(repeats, 9);
  t.key(kF7);
  EXPECT_EQ(repeats, 1);
  EXPECT_TRUE(t.session.settings.songSettingsDirty);
  EXPECT_NE(t.view.text("lblTessiture").find(t.session.messages(189) + "1" + t.session.messages(252)),
            std::string::npos);
}

TEST_F(KeysFixture, F11StepsTheReactionTimeBetween50And600) {
  struct Case {
    long from;
    int shift;
    long to;
    int beeps;
  } cases[] = {{300, 0, 350, 0}, {600, 0, 600, 1}, {300, kShift, 250, 0}, {300, kCtrl, 250, 0},
               {50, kShift, 50, 1}, {20, 0, 300, 0}, {700, kShift, 300, 0}};
  for (const auto& c : cases) {
    t.session.settings.reactionTimeMs = c.from;
    t.view.beeps = 0;
    t.key(kF11, c.shift);
    EXPECT_EQ(t.session.settings.reactionTimeMs, c.to) << c.from;
    EXPECT_EQ(t.view.beeps, c.beeps) << c.from;
  }
  EXPECT_NE(t.view.text("lblTessiture").find(std::string(10, ' ') + "300" + t.session.messages(193)), std::string::npos);
}

TEST_F(KeysFixture, F8SwitchesBothEndsOfTheLongPassage) {
  const auto& m = t.session.messages;
  struct Case {
    long start, end;
    int selected;
    long newStart, newEnd;
    int startMessage, endMessage;
  } cases[] = {
      {111, 112, 14, 221, 222, 224, 226}, {221, 222, 16, 111, 112, 225, 227},
      {311, 312, 14, 321, 322, 327, 329}, {321, 322, 16, 311, 312, 328, 330},
  };
  for (const auto& c : cases) {
    t.event(25).longStartMark = c.start;
    t.event(28).longEndMark = c.end;
    t.npn->AfficherNpN();
    t.select(c.selected);
    t.key(kF8, c.selected == 16 ? kShift : 0);
    EXPECT_EQ(t.event(25).longStartMark, c.newStart) << c.start;
    EXPECT_EQ(t.event(28).longEndMark, c.newEnd) << c.start;
    EXPECT_EQ(t.list()[14], m(c.startMessage));
    EXPECT_EQ(t.list()[16], m(c.endMessage));
    EXPECT_EQ(t.selection(), c.selected);
  }
  t.view.beeps = 0;
  t.select(13);
  t.key(kF8);
  EXPECT_EQ(t.view.beeps, 1);
  EXPECT_EQ(t.event(25).longStartMark, 311);
}

// F12 on the note of a line, with a reaction time; the message shown (0 for
// none) and the mark the note gets.
struct FlashCase {
  const char* what;
  int line;
  long reaction;
  int message;
  long mark;
};

TEST_F(KeysFixture, ConductorCueRules) {
  const FlashCase cases[] = {
      {"first melody note of the song", 4, 300, 321, 0},
      {"far enough from every cue and passage", 19, 300, 0, -5},
      {"a Long passage ends within the reaction time", 19, 600, 309, 0},
      {"note that starts a Long passage", 13, 300, 309, 0},
      {"note that ends a Long passage", 15, 300, 309, 0},
      {"just after a Long passage", 18, 300, 309, 0},
      {"cue before within the reaction time", 9, 600, 157, 0},
      // 500 ms after a cue, its own cue would be timed on that cued note.
      {"cue before holds the line of its timing", 9, 300, 157, 0},
      {"note carrying the timing of the next cue", 5, 300, 157, 200},
      {"measure line", 6, 300, -1, 0},
  };
  for (const auto& c : cases) {
    NoteByNoteRig r;
    prepare(r);
    r.session.settings.reactionTimeMs = c.reaction;
    r.open();
    r.select(c.line);
    r.key(kF12);
    const long event = r.eventOf(c.line);
    if (c.message > 0) {
      ASSERT_EQ(r.view.boxes.size(), 1u) << c.what;
      EXPECT_EQ(r.view.boxes[0].line(), r.session.messages(c.message) + "|" + r.session.messages(310)) << c.what;
    } else {
      EXPECT_TRUE(r.view.boxes.empty()) << c.what;
    }
    if (c.message < 0) {
      EXPECT_EQ(r.view.beeps, 1) << c.what;
    }
    if (c.line != 6) {
      EXPECT_EQ(r.event(event).flashMark, c.mark) << c.what;
    }
    EXPECT_EQ(r.list()[static_cast<std::size_t>(c.line)][0] == '$', c.mark == -5) << c.what;
  }
}

TEST_F(KeysFixture, ACueJustPlacedCountsForTheNextOne) {
  // A cue placed now has no timing entry yet; one within the reaction
  // time before it is still refused.
  t.event(17).flashMark = 0;
  t.event(13).flashMark = 0;
  t.npn->AfficherNpN();
  t.session.settings.reactionTimeMs = 600;
  t.select(9);
  t.key(kF12);
  EXPECT_EQ(t.event(19).flashMark, -5);
  t.select(8);
  t.key(kF12);
  EXPECT_EQ(t.event(17).flashMark, 0);
  ASSERT_EQ(t.view.boxes.size(), 1u);
  EXPECT_EQ(t.view.boxes[0].line().substr(0, t.session.messages(157).size()), t.session.messages(157));
}

TEST_F(KeysFixture, F12AgainRemovesTheCue) {
  // A timed cue: switched off, and DureeReelle clears it with its timing entry.
  t.select(8);
  t.key(kF12);
  EXPECT_EQ(t.event(17).flashMark, 0);
  EXPECT_EQ(t.event(13).flashMark, 0);
  EXPECT_EQ(t.list()[8], note(66));
  // A cue just placed: removed at once.
  t.select(9);
  t.key(kF12);
  ASSERT_EQ(t.event(19).flashMark, -5);
  t.key(kF12);
  EXPECT_EQ(t.event(19).flashMark, 0);
  EXPECT_EQ(t.list()[9][0], ' ');
  EXPECT_TRUE(t.session.settings.songSettingsDirty);
}

TEST_F(KeysFixture, MarksSurviveTheRetimingAtClosing) {
  t.select(19);
  t.key(kF12);
  t.select(14);
  t.key(kF8);
  t.character(13);  // Enter closes
  EXPECT_EQ(t.session.screen.screenState, 14);
  EXPECT_EQ(t.event(33).flashMark, -1);
  EXPECT_EQ(t.event(31).flashMark, 200);  // 500 ms before its note, 300 ms lead
  EXPECT_EQ(t.event(17).flashMark, -1);
  EXPECT_EQ(t.event(13).flashMark, 200);
  EXPECT_EQ(t.event(25).longStartMark, 221);
  EXPECT_EQ(t.event(28).longEndMark, 222);
  control::tempo::DureeReelle(t.session);
  EXPECT_EQ(t.event(33).flashMark, -1);
  EXPECT_EQ(t.event(31).flashMark, 200);
  t.open();
  EXPECT_EQ(t.list()[8][0], '$');
  EXPECT_EQ(t.list()[19][0], '$');
  EXPECT_EQ(t.list()[14], t.session.messages(224));
}

TEST_F(KeysFixture, OpeningAndClosingSetAndGiveBackTheScreen) {
  NoteByNoteRig r;
  ASSERT_TRUE(r.load("note_list.q@n"));
  r.view.fonts["lstListe"] = "Arial";
  r.open();
  EXPECT_EQ(r.session.screen.screenState, 5);
  EXPECT_EQ(r.view.fonts["lstListe"], app::kFixedPitchFamily) << "the screen's own fixed-pitch font";
  EXPECT_EQ(r.view.cancelButton, "cmdTempo");
  EXPECT_EQ(r.view.focus, "lstListe");
  EXPECT_EQ(r.view.text("Frame1"), r.session.messages(33));
  EXPECT_EQ(r.view.text("cmdNoteParNote"), "#/&b");
  EXPECT_EQ(r.view.text("lblTempo").substr(0, r.session.messages(36).size()), r.session.messages(36));
  EXPECT_EQ(r.selection(), 0);
  r.click("cmdTempo");  // Close (also what Escape presses)
  EXPECT_EQ(r.session.screen.screenState, 14);
  EXPECT_EQ(r.view.fonts["lstListe"], "Arial");
  EXPECT_EQ(r.view.cancelButton, "");
  EXPECT_EQ(r.view.focus, "cmdPlay");
  EXPECT_EQ(r.view.text("cmdLong"), r.session.messages(246));
}

}  // namespace
}  // namespace lyravo::test
