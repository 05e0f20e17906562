// The tempo editor: tempo marks, ramps, typed tempos, Long passages,
// ritardando marks, cursor paging and closing, each read back both in the
// song's tempo column and in what was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Tables.h"
#include "control/KeysRig.h"
#include "control/navigation/Navigation.h"
#include "control/tempo/Tempo.h"
#include "control/tempo/TempoEditor.h"
#include "control/tempo/TempoPanel.h"
#include "control/tempo/TempoSteps.h"

namespace lyravo::test {
namespace {

using control::tempo::kColumnWidth;
using control::tempo::kRitMagentaColour;
using Stroke = RecordingView::Stroke;
using namespace base::colours;

// Function keys are addressed from kF1 up, so kF1 + 3 is F4 and kF1 + 7 is F8 as the tests press
// them; a shift of 1 in key() makes them Shift+F4, Shift+F8 and so on.
constexpr int kF1 = 112, kF12 = 123;
constexpr int kRight = 39, kLeft = 37, kPageDown = 34;
constexpr int kEnter = 13, kEscape = 27;
// The written length of every melody step. At the implicit tempo of 120 a step's delayMs equals
// it; a mark of 90 stretches it to 500 * 120 / 90 = 666 by integer division.
constexpr long kStepMs = 500;

// Three phrases of melody steps of 500 ms each (`perPhrase` steps each), an
// accompaniment note with no delay at the start of each phrase.
std::vector<std::vector<Line>> phrases(int perPhrase) {
  // Each phrase opens with an accompaniment line of third value 0 and then only melody lines with
  // kStepMs. Because only steps carry a nonzero delay, phrase p's first step is column p *
  // perPhrase + 1 on a page (11 for the second phrase with 10 steps).
  std::vector<std::vector<Line>> out;
  for (int p = 0; p < 3; ++p) {
    std::vector<Line> phrase{{"FA", 48, 0}};
    // `i % 12` keeps the notes within one octave above 60, however many steps a phrase has.
    for (int i = 0; i < perPhrase; ++i) phrase.push_back({"FM", 60 + i % 12, kStepMs});
    out.push_back(phrase);
  }
  return out;
}

// The navigation, panel and editor members are built on the session that KeysRig owns, so every
// test talks to one song, one view and one set of settings.
class TempoEditorTest : public ::testing::Test, protected KeysRig {
 protected:
  // May be called again inside a test to rebuild the song from scratch. The view's beep and box
  // counters carry over, so tests compare them with a count taken just before.
  void SetUpSong(int perPhrase) {
    starts = setSong(phrases(perPhrase));
    // Works out each line's delayMs from the tempos in force. expectDelaysFollowTempos re-checks
    // this after every edit.
    control::tempo::DureeReelle(session);
    // Routes the navigation buttons into the editor. The phrase-key test below depends on it, and
    // it must be set again after every rebuild.
    nav.hooks.tempoEditor = [this](control::navigation::Button b) { editor.navigate(b); };
  }
  // With 10 steps per phrase the 30 steps fit on one page of 48 columns, so no test paging is
  // needed unless a test asks for more.
  void SetUp() override { SetUpSong(10); }

  // Through the tempo panel, as the musician opens it.
  void open() {
    panel.open();
    view.setChecked("optAccpt", true);
    // The tempo choice screen's OK, with "optAccpt" ticked just before, is what leads into the
    // editor. The ASSERT only leaves this helper, not the calling test.
    session.screens.find(app::screen::kTempoChoice)->cmdOK();
    ASSERT_EQ(session.screen.screenState, app::screen::kTempoEditor);
  }
  void type(const std::string& text) {
    for (char c : text) {
      app::EventArgs a;
      // A newline becomes Enter, so "90\n" types the digits and then confirms them in one call.
      a.keyCode = c == '\n' ? kEnter : c;
      session.events.raise("frmMain", app::ControlEvent::KeyPress, a);
    }
  }
  // Each press is a key-down followed by a key-up on the tempo box. A shift of 1 gives the Shift+
  // variant, and `times` repeats the whole press.
  void key(int code, int shift = 0, int times = 1) {
    for (int i = 0; i < times; ++i) {
      keyDown(code, shift, "txtTempoZone");
      keyUp(code, shift, "txtTempoZone");
    }
  }
  song::Song& s() { return session.song; }
  long cur() const { return session.song.currentLine; }
  // 0 means no mark, a positive value is a typed mark, and a negative value is a ramp's computed
  // tempo. rampValues builds its expectations in that negative form.
  long tempo(long line) { return s().at(line).localTempo; }
  // The step of `column` on the current page.
  long stepOf(int column) {
    // Maps a column of the page now shown to its event line, counting steps from the page's
    // firstEvent.
    return control::tempo::steps::stepOfColumn(s(), editor.state().firstEvent, column);
  }
  // Searches everything drawn so far, erased strokes included, for an exact colour and segment.
  std::vector<Stroke> lines(unsigned colour, int x1, int y1, int x2, int y2) {
    return view.linesWhere([=](const Stroke& st) {
      return st.rgb == colour && st.x1 == x1 && st.y1 == y1 && st.x2 == x2 && st.y2 == y2;
    });
  }
  // The same among the lines of the page as drawn, before the cursor, its
  // erasing and what mends the graph under it.
  std::vector<Stroke> pageLines(unsigned colour, int x1, int y1, int x2, int y2) {
    // The cursor is the first dashed line and an erasure the first white one, so stopping at
    // either keeps only the page's first drawing. Later redrawing then cannot hide a line that is
    // missing from it.
    std::vector<Stroke> out;
    for (const Stroke& st : view.drawing) {
      if (st.kind == Stroke::Line && (st.rgb == kWhite || st.style == app::View::LineStyle::Dashed)) break;
      if (st.kind == Stroke::Line && st.rgb == colour && st.x1 == x1 && st.y1 == y1 && st.x2 == x2 && st.y2 == y2) {
        out.push_back(st);
      }
    }
    return out;
  }
  // The ramp values the ramp formula gives between two marks over
  // equal steps (the fixture's steps all last the same).
  std::vector<long> rampValues(long from, long to, long a, long b) {
    std::vector<long> out;
    std::vector<long> steps;
    for (long i = from; i < to; ++i) {
      if (s().at(i).delay > 0) steps.push_back(i);
    }
    const double total = static_cast<double>(steps.size());
    // k starts at 1 because the first step carries the start mark itself, not a ramp value.
    for (std::size_t k = 1; k < steps.size(); ++k) {
      const double elapsed = static_cast<double>(k);
      const long v = a < b ? static_cast<long>(std::trunc(elapsed / total * (b - a) + a))
                           : static_cast<long>(std::trunc((a - b) * (total - elapsed) / total)) + b;
      out.push_back(-v);
    }
    return out;
  }
  // Reads the tempos of the steps strictly between two marks. It lines up with rampValues when
  // `from` is itself a step.
  std::vector<long> rampBetween(long from, long to) {
    std::vector<long> out;
    for (long i = from + 1; i < to; ++i) {
      if (s().at(i).delay > 0) out.push_back(tempo(i));
    }
    return out;
  }
  // DureeReelle's delays: every step lasts its written time at the tempo in force.
  void expectDelaysFollowTempos() {
    // Starts at the implicit 120. std::labs makes ramp values, which are stored negative, count as
    // tempos too.
    long running = 120;
    for (long i = 1; i <= s().eventCount; ++i) {
      if (tempo(i) != 0) running = std::labs(tempo(i));
      // Accompaniment lines have delay 0 and must therefore also have delayMs 0.
      EXPECT_EQ(s().at(i).delayMs, s().at(i).delay * 120 / running) << "line " << i;
    }
  }

  control::navigation::Navigation nav{session};
  control::tempo::TempoPanel panel{session};
  control::tempo::TempoEditor editor{session};
  // Phrase start lines returned by setSong. The tests reach a phrase's first melody step at
  // starts[p] + 2.
  std::vector<long> starts;
};

TEST_F(TempoEditorTest, OpensOnTheFirstStepWithTheWholeGraphDrawn) {
  open();
  EXPECT_EQ(cur(), starts[0] + 2) << "the first melody step of the first phrase";
  EXPECT_EQ(editor.state().column, 1);
  EXPECT_TRUE(view.drawingShown);
  EXPECT_EQ(view.drawingPaper, kWhite);
  EXPECT_EQ(view.text("cmdLong"), "Fe&rmer");
  EXPECT_EQ(view.focus, "txtTempoZone");
  // 30 steps: 30 duration ticks, red for the melody notes.
  EXPECT_EQ(view.linesWhere([](const Stroke& st) { return st.y1 == 7400 && st.y2 == 7600 && st.x1 <= 9600; }).size(),
            30u);
  // Column k is drawn at x = 200 * k: column 1 at 200, column 11 at 2200.
  EXPECT_EQ(lines(kRed, 200, 7000, 200, 7100).size(), 1u) << "the first phrase starts on column 1";
  EXPECT_EQ(lines(kRed, 2200, 7000, 2200, 7100).size(), 1u) << "the second on column 11";
  // The cursor spans y 2350 to 6900, the same span isCursor and the cursor count below rely on.
  EXPECT_EQ(lines(kBlack, 200, 2350, 200, 6900).size(), 1u) << "the cursor";
  ASSERT_TRUE(view.lastTextAt(10100, 2920));
  EXPECT_EQ(view.lastTextAt(10100, 2920)->text, "Tempo local = 120");
}

TEST_F(TempoEditorTest, TypingOnAConstantStretchPlacesAMarkDrawnAsABlueStep) {
  open();
  // Three presses from column 1 reach column 4, whose step sits at x = 800.
  key(kRight, 0, 3);
  ASSERT_EQ(editor.state().column, 4);
  const long line = cur();
  type("90\n");
  EXPECT_EQ(tempo(line), 90);
  EXPECT_EQ(view.text("txtTempoZone"), "");
  EXPECT_TRUE(session.settings.songSettingsDirty);
  const int h120 = static_cast<int>(app::tempoHeight(120)), h90 = static_cast<int>(app::tempoHeight(90));
  // The level before the mark runs from 600 to 800 at 120, the step drops at 800 from 120 to 90,
  // and the new level runs from 800 to 1000 at 90.
  EXPECT_EQ(pageLines(kBlue, 800, h120, 800, h90).size(), 1u) << "the step down at column 4";
  EXPECT_EQ(pageLines(kBlue, 800, h90, 1000, h90).size(), 1u) << "the new level";
  EXPECT_EQ(pageLines(kBlue, 600, h120, 800, h120).size(), 1u) << "the level before it";
  EXPECT_EQ(view.lastTextAt(10100, 2920)->text, "Tempo local = 90");
  expectDelaysFollowTempos();
  EXPECT_EQ(s().at(line).delayMs, kStepMs * 120 / 90);
}

TEST_F(TempoEditorTest, TypedValuesOutsideTheScaleAreRefused) {
  open();
  const long line = cur();
  // 9 and 241 lie just past the accepted values (240 is typed successfully in the graph test), and
  // an empty entry is refused too. Each refusal beeps once.
  for (const char* typed : {"9\n", "241\n", "\n", "300\n"}) {
    const int beeps = view.beeps;
    type(typed);
    EXPECT_EQ(view.beeps, beeps + 1) << typed;
    EXPECT_EQ(tempo(line), 0) << typed;
    EXPECT_EQ(view.text("txtTempoZone"), "") << typed;
  }
  EXPECT_FALSE(session.settings.songSettingsDirty);
}

TEST_F(TempoEditorTest, F4TurnsTheStretchAfterAMarkIntoARampAndBack) {
  open();
  // Mark a is on column 3 and mark b on column 9, so the stretch between them holds 6 steps. The
  // cursor then steps back to column 6, inside that stretch.
  key(kRight, 0, 2);
  const long a = cur();
  type("120\n");
  key(kRight, 0, 6);
  const long b = cur();
  type("60\n");
  key(kLeft, 0, 3);
  key(kF1 + 3);  // F4
  EXPECT_EQ(rampBetween(a, b), rampValues(a, b, 120, 60));
  expectDelaysFollowTempos();
  // The first slope runs from column 3 (x 600) at 120 to column 4 (x 800) at the step's ramp
  // value, negated back into a tempo.
  EXPECT_FALSE(lines(kRed, 600, static_cast<int>(app::tempoHeight(120)), 800,
                     static_cast<int>(app::tempoHeight(static_cast<int>(-tempo(stepOf(4))))))
                   .empty())
      << "the ramp's first slope, red";
  key(kF1 + 3);
  // A second F4 sets every step between the marks back to 0, leaving the tempo constant at a's
  // value.
  EXPECT_EQ(rampBetween(a, b), std::vector<long>(rampValues(a, b, 120, 60).size(), 0)) << "F4 again: constant tempo";
  expectDelaysFollowTempos();
}

TEST_F(TempoEditorTest, F4WithoutAUsableEndMarkBeeps) {
  struct Case {
    const char* name;
    long endValue;  // 0: no mark after the cursor's mark
  };
  // The end value 5 is written straight into the song, bypassing the typed-value check that would
  // refuse it.
  for (const Case c : {Case{"after the last mark", 0}, Case{"towards a mark of 9 or less", 5}}) {
    SetUpSong(10);
    open();
    key(kRight, 0, 2);
    type("100\n");
    if (c.endValue != 0) s().at(stepOf(10)).localTempo = c.endValue;
    // A snapshot taken up to the song's end, so that the refused F4 can be shown to have left the
    // steps untouched.
    const std::vector<long> before = rampBetween(cur(), s().eventCount);
    const int beeps = view.beeps;
    key(kF1 + 3);
    EXPECT_EQ(view.beeps, beeps + 1) << c.name;
    EXPECT_EQ(rampBetween(cur(), s().eventCount), before) << c.name;
  }
}

TEST_F(TempoEditorTest, ATempoTypedInsideARampSplitsItIntoTwoRamps) {
  open();
  // Mark a is on column 2 and mark b on column 10. After F4, m on column 6 carries a ramp value,
  // which the ASSERT confirms before anything is typed there.
  key(kRight, 0, 1);
  const long a = cur();
  type("120\n");
  key(kRight, 0, 8);
  const long b = cur();
  type("60\n");
  key(kLeft, 0, 8);
  key(kF1 + 3);
  key(kRight, 0, 4);
  const long m = cur();
  ASSERT_LT(tempo(m), 0);
  // Typing on a ramp step turns it into a mark, and both halves are recomputed from it: 120 to 100
  // and 100 to 60.
  type("100\n");
  EXPECT_EQ(tempo(m), 100);
  EXPECT_EQ(rampBetween(a, m), rampValues(a, m, 120, 100));
  EXPECT_EQ(rampBetween(m, b), rampValues(m, b, 100, 60));
  expectDelaysFollowTempos();
  // The mark between the two ramps, typed again: both are laid out anew.
  type("80\n");
  EXPECT_EQ(rampBetween(a, m), rampValues(a, m, 120, 80));
  EXPECT_EQ(rampBetween(m, b), rampValues(m, b, 80, 60));
  expectDelaysFollowTempos();
  const int h80 = static_cast<int>(app::tempoHeight(80));
  // Column 6 is x = 1200, where m sits, so a red slope ending there at 80's height shows the first
  // ramp was redrawn.
  EXPECT_FALSE(view.linesWhere([=](const Stroke& st) { return st.rgb == kRed && st.y2 == h80 && st.x2 == 200 * 6; })
                   .empty())
      << "the first ramp's slope reaches 80 at the mark's column";
}

TEST_F(TempoEditorTest, ShiftF4DeletesTheMarkAndItsRampsAndRefusesTheImplicitTempo) {
  open();
  const int beeps = view.beeps;
  // The cursor is on the first step with no mark yet, so Shift+F4 has nothing to delete.
  key(kF1 + 3, 1);
  EXPECT_EQ(view.beeps, beeps + 1) << "no mark since the song start: the implicit 120 of line 1 stays";
  EXPECT_EQ(tempo(1), 120);

  key(kRight, 0, 2);
  const long a = cur();
  type("90\n");
  key(kRight, 0, 6);
  const long b = cur();
  type("60\n");
  // The cursor comes back onto mark a itself, and F4 there also builds the ramp toward b.
  key(kLeft, 0, 6);
  key(kF1 + 3);  // ramp 90 -> 60
  ASSERT_LT(tempo(a + 1), 0);
  key(kF1 + 3, 1);
  EXPECT_EQ(tempo(a), 0);
  for (long i = 2; i < b; ++i) EXPECT_EQ(tempo(i), 0) << "the implicit 120 holds up to the next mark: line " << i;
  // With a's mark gone, its step lasts its written 500 ms at 120 again.
  EXPECT_EQ(s().at(a).delayMs, kStepMs);
  expectDelaysFollowTempos();
  const int h120 = static_cast<int>(app::tempoHeight(120));
  EXPECT_EQ(pageLines(kBlue, 600, h120, 800, h120).size(), 1u) << "column 3 is level at 120 again";
}

TEST_F(TempoEditorTest, F8MovesAMarkAndRefusesCollisionsAndTheSongStart) {
  open();
  const int beeps = view.beeps;
  type("100\n");  // a mark on the first step
  // Shift+F8 moves a mark one step back and F8 one step forward. On the first step there is no
  // step before it, hence the beep.
  key(kF1 + 7, 1);
  EXPECT_EQ(view.beeps, beeps + 1) << "Shift+F8 at the song start";
  const long first = cur();
  key(kRight);
  type("80\n");
  key(kLeft);
  key(kF1 + 7);
  EXPECT_EQ(view.beeps, beeps + 2) << "F8 onto a step that carries a mark";
  EXPECT_EQ(tempo(first), 100);

  key(kRight);
  // The 80 moves from first + 1 to first + 2, and the cursor and column follow it to column 3.
  key(kF1 + 7);  // the 80 one step later
  EXPECT_EQ(tempo(first + 1), 0);
  EXPECT_EQ(tempo(first + 2), 80);
  EXPECT_EQ(cur(), first + 2);
  EXPECT_EQ(editor.state().column, 3);
  // The step just vacated now runs at the 100 in force: 500 * 120 / 100 = 600.
  EXPECT_EQ(s().at(first + 1).delayMs, kStepMs * 120 / 100);
  expectDelaysFollowTempos();
}

TEST_F(TempoEditorTest, F7PlacesAndRemovesALongPassageButNotNearAConductorCue) {
  // 600 ms exceeds one 500 ms step, so a cue on the step right after the passage's start falls
  // within the reaction time.
  session.settings.reactionTimeMs = 600;
  open();
  key(kRight, 0, 3);
  // The passage would start on the phrase's first step: a cue on the step
  // after it is shown within the reaction time.
  const long z = starts[0] + 2;
  // A negative flashMark stands for the cue here. It is set back to 0 below so that F7 is
  // accepted.
  s().at(z + 1).flashMark = -1;
  key(kF1 + 6);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].line(), "Chef d'Orchestre trop proche.|Lyravo");
  // The refusal leaves no start mark anywhere in the song.
  for (long i = 1; i <= s().eventCount; ++i) EXPECT_EQ(s().at(i).longStartMark, 0) << i;

  s().at(z + 1).flashMark = 0;
  key(kF1 + 6);
  // The passage starts at the phrase's accompaniment line, moved onto its
  // first step, and ends after the last step before the next phrase.
  const long start = starts[0] + 2;
  // The start is on the phrase's first step, while the end mark goes on the next phrase's start
  // line, starts[1].
  EXPECT_EQ(s().at(start).longStartMark, song::longmark::kUserAutoskipStart);
  EXPECT_EQ(s().at(starts[1]).longEndMark, song::longmark::kUserAutoskipEnd);
  EXPECT_TRUE(session.settings.songSettingsDirty);
  EXPECT_EQ(lines(kRed, 200 * 5, 7570, 200 * 5, 7600).size(), 1u) << "the passage drawn under column 5";

  key(kF1 + 6);
  EXPECT_EQ(s().at(start).longStartMark, 0) << "F7 on a passage start removes it";
  EXPECT_EQ(s().at(starts[1]).longEndMark, 0);
  EXPECT_TRUE(view.linesWhere([](const Stroke& st) { return st.y1 == 7570; }).empty());
}

TEST_F(TempoEditorTest, F12MovesAUserPassageOneStepAndNeverAcrossAPhrase) {
  open();
  key(kRight, 0, 3);
  key(kF1 + 6);  // a passage from the phrase's first step to the next phrase
  const long start = starts[0] + 2;
  ASSERT_EQ(s().at(start).longStartMark, song::longmark::kUserAutoskipStart);
  // F12 moves the user passage's start one step later and Shift+F12 one step back, while the end
  // stays where it was.
  key(kF12);
  EXPECT_EQ(s().at(start).longStartMark, 0);
  EXPECT_EQ(s().at(start + 1).longStartMark, song::longmark::kUserAutoskipStart);
  EXPECT_EQ(s().at(starts[1]).longEndMark, song::longmark::kUserAutoskipEnd) << "the end stays before the next phrase";
  EXPECT_TRUE(lines(kRed, 200, 7570, 200, 7600).empty()) << "column 1 is no longer in the passage";
  EXPECT_EQ(lines(kRed, 400, 7570, 400, 7600).size(), 1u);
  key(kF12, 1);
  EXPECT_EQ(s().at(start).longStartMark, song::longmark::kUserAutoskipStart);
  const int beeps = view.beeps;
  // The start is back on the first step of the song, so a further Shift+F12 beeps and moves
  // nothing.
  key(kF12, 1);
  EXPECT_EQ(view.beeps, beeps + 1) << "not before the song start";
  EXPECT_EQ(s().at(start).longStartMark, song::longmark::kUserAutoskipStart);
  // A passage of the song itself is not the musician's to move.
  s().at(start).longStartMark = song::longmark::kSongBipedalStart;
  key(kF12);
  EXPECT_EQ(view.beeps, beeps + 2);
  EXPECT_EQ(s().at(start).longStartMark, song::longmark::kSongBipedalStart);
}

TEST_F(TempoEditorTest, F2WalksThroughTheTempoMarks) {
  open();
  // The first mark goes on column 5 and the second on column 15, both on the first page of 30
  // steps.
  key(kRight, 0, 4);
  const long first = cur();
  type("90\n");
  key(kRight, 0, 10);
  const long second = cur();
  type("70\n");
  key(kF1);  // back to the song start
  ASSERT_EQ(editor.state().column, 1);
  key(kF1 + 1);
  EXPECT_EQ(cur(), first);
  EXPECT_EQ(editor.state().column, 5);
  key(kF1 + 1);
  EXPECT_EQ(cur(), second);
  const int beeps = view.beeps;
  key(kF1 + 1);
  EXPECT_EQ(view.beeps, beeps + 1) << "no further mark";
  // A refused F2 still leaves the cursor on the last step.
  EXPECT_EQ(cur(), control::tempo::steps::lastStep(s()));
  key(kF1 + 1, 1);
  EXPECT_EQ(cur(), second);
  key(kF1 + 1, 1);
  EXPECT_EQ(cur(), first);
  key(kF1 + 1, 1);
  EXPECT_EQ(editor.state().column, 1) << "before the first mark: the song start";
  EXPECT_EQ(lines(kBlack, 200, 2350, 200, 6900).size(), 1u);
}

TEST_F(TempoEditorTest, RightAtColumn48ShowsTheNextPageAndPageDownAtTheEndPutsTheLastStepOnColumn40) {
  // 30 steps per phrase give 90 steps, which needs more than one 48-column page.
  SetUpSong(30);  // 90 steps
  open();
  key(kRight, 0, 47);
  ASSERT_EQ(editor.state().column, 48);
  const int clears = view.drawingClears;
  key(kRight);
  EXPECT_EQ(editor.state().column, 1);
  // Stepping right from column 48 starts the new page at the step the cursor lands on, so that
  // step becomes column 1.
  EXPECT_EQ(editor.state().firstEvent, cur());
  EXPECT_EQ(view.drawingClears, clears + 1) << "a new page is drawn";
  EXPECT_EQ(lines(kBlack, 200, 2350, 200, 6900).size(), 1u);

  key(kPageDown);
  const long last = control::tempo::steps::lastStep(s());
  EXPECT_EQ(cur(), last);
  // PageDown at the end fills the page so that the last step lands on column 40.
  EXPECT_EQ(editor.state().column, 40);
  EXPECT_EQ(lines(kBlack, 200 * 40, 2350, 200 * 40, 6900).size(), 1u);
  const int beeps = view.beeps;
  key(kPageDown);
  EXPECT_EQ(view.beeps, beeps + 1) << "no further step";
  key(kRight);
  EXPECT_EQ(view.beeps, beeps + 2);
  EXPECT_EQ(cur(), last);
}

TEST_F(TempoEditorTest, RitardandoMarksArePlacedWhilePlayingReviewedAndCleared) {
  open();
  const int beeps = view.beeps;
  key('A');
  EXPECT_EQ(view.beeps, beeps + 1) << "a letter while stopped with no mark beeps";

  space();
  ASSERT_TRUE(session.screen.isPlaying);
  // 3.1 steps of play, so the cursor stands on a step past the start and 'R' marks whatever
  // stepOf(column) reads.
  advance(3 * kStepMs + 100);
  const int column = editor.state().column;
  const long marked = stepOf(column);
  key('R');
  EXPECT_TRUE(control::tempo::hasRitMark(s(), marked));
  // ritMarkState is 1 while marks are placed during play and 2 for the review after stopping, and
  // Escape or closing sets it back to 0.
  EXPECT_EQ(editor.state().ritMarkState, 1);
  EXPECT_EQ(lines(kRitMagentaColour, 200 * column, 2100, 200 * column, 2300).size(), 1u);
  advance(2 * kStepMs);
  space();
  ASSERT_FALSE(session.screen.isPlaying);
  EXPECT_EQ(editor.state().ritMarkState, 2);
  EXPECT_EQ(view.text("Frame2"), "Accelerando et Ritardando  : Aide") << "the editor's caption after the stop";
  ASSERT_TRUE(view.lastTextAt(10050, 4600));
  EXPECT_EQ(view.lastTextAt(10050, 4600)->rgb, kRitMagentaColour) << "the review legend";

  key(kF1 + 5, 1);  // Shift+F6: back to the mark
  EXPECT_EQ(cur(), marked);
  // Escape clears every mark and the legend.
  keyDown(kEscape, 0, "txtTempoZone");
  type(std::string(1, static_cast<char>(kEscape)));
  keyUp(kEscape, 0, "txtTempoZone");
  EXPECT_FALSE(control::tempo::anyRitMark(s()));
  EXPECT_EQ(editor.state().ritMarkState, 0);
  EXPECT_EQ(view.lastTextAt(10050, 4600), std::nullopt) << "the page was drawn again without the legend";
  EXPECT_TRUE(lines(kRitMagentaColour, 200 * column, 2100, 200 * column, 2300).empty());
}

TEST_F(TempoEditorTest, TheCursorFollowsTheMusicAcrossAPage) {
  SetUpSong(30);
  open();
  space();
  const long first = control::tempo::steps::firstStep(s());
  // The steps heard so far: one note per step.
  auto heard = [this] {
    std::vector<long> times;
    for (const auto& m : noteOns()) {
      if (times.empty() || times.back() != m.timeMs) times.push_back(m.timeMs);
    }
    return static_cast<int>(times.size());
  };
  advance(20 * kStepMs + 100);
  // 20 steps plus 100 ms covers the step at time 0 and 20 more, so 21 steps have sounded.
  ASSERT_EQ(heard(), 21);
  EXPECT_EQ(editor.state().firstEvent, first);
  EXPECT_EQ(editor.state().column, 21) << "the cursor on the step being played";
  advance(29 * kStepMs);
  ASSERT_EQ(heard(), 50);
  // The page turned once the cursor passed column 48, so the new first event is the old page's
  // column 49 and step 50 sits on column 2.
  EXPECT_EQ(editor.state().firstEvent, control::tempo::steps::stepOfColumn(s(), first, 49))
      << "the page turned after 48 steps";
  EXPECT_EQ(editor.state().column, 2);
  space();
}

// What the sheet shows at a point: the colour of the last line drawn
// through it (white is the paper, or an erasure).
std::optional<unsigned> shownAt(const std::vector<Stroke>& drawing, int x, int y) {
  // Scanning from the end means the latest stroke through a point wins, just as later painting
  // covers earlier painting.
  for (auto it = drawing.rbegin(); it != drawing.rend(); ++it) {
    const Stroke& d = *it;
    if (d.kind != Stroke::Line) continue;
    // A zero cross product puts (x, y) on the line through the stroke, and the range checks that
    // follow keep it within the segment. The products are formed in long.
    const long cross = static_cast<long>(d.x2 - d.x1) * (y - d.y1) - static_cast<long>(d.y2 - d.y1) * (x - d.x1);
    if (cross == 0 && x >= std::min(d.x1, d.x2) && x <= std::max(d.x1, d.x2) && y >= std::min(d.y1, d.y2) &&
        y <= std::max(d.y1, d.y2)) {
      return d.rgb;
    }
  }
  return std::nullopt;
}

bool isCursor(const Stroke& d) {
  return d.kind == Stroke::Line && d.rgb == kBlack && d.style == app::View::LineStyle::Dashed && d.x1 == d.x2 &&
         d.y1 == 2350 && d.y2 == 6900;
}

// Every point where a column's vertical (the cursor's reach, x = 200 k)
// crosses the page as first drawn (the scale, the curve, the marks) must
// still show that drawing, not white; and the cursor is seen on one column only.
void expectGraphWhole(const RecordingView& view, int cursorColumn, const std::string& when) {
  const auto& drawing = view.drawing;
  // Only strokes drawn before the first cursor count as the page as first drawn.
  const auto firstCursor = std::find_if(drawing.begin(), drawing.end(), isCursor);
  ASSERT_NE(firstCursor, drawing.end()) << when;
  int gaps = 0;
  for (auto it = drawing.begin(); it != firstCursor; ++it) {
    const Stroke& d = *it;
    // A removed ritardando mark is meant to be white.
    if (d.kind != Stroke::Line || d.rgb == kWhite || d.rgb == kRitMagentaColour) continue;
    for (int k = 1; k <= 48; ++k) {
      const int x = 200 * k;
      if (x < std::min(d.x1, d.x2) || x > std::max(d.x1, d.x2)) continue;
      std::vector<int> ys;
      // Vertical strokes are sampled every 10 units. Horizontal strokes are checked at their one
      // y, and sloped strokes only at an end column, where the point is exact.
      if (d.x1 == d.x2) {
        for (int y = std::min(d.y1, d.y2); y <= std::max(d.y1, d.y2); y += 10) ys.push_back(y);
      } else if (d.y1 == d.y2) {
        ys.push_back(d.y1);
      } else if (x == d.x1 || x == d.x2) {
        ys.push_back(x == d.x1 ? d.y1 : d.y2);
      }
      for (int y : ys) {
        // Every gap is counted, but only the first five are reported, to keep a failure readable.
        if (shownAt(drawing, x, y) == kWhite && ++gaps <= 5) {
          ADD_FAILURE() << when << ": a gap at (" << x << ", " << y << ") in a line from (" << d.x1 << ", " << d.y1
                        << ") to (" << d.x2 << ", " << d.y2 << ")";
        }
      }
    }
  }
  EXPECT_EQ(gaps, 0) << when;
  std::vector<int> cursors;
  for (int k = 1; k <= 48; ++k) {
    const int x = 200 * k;
    // The cursor is seen where it was drawn after the last white over its whole height.
    long drawnAt = -1, wipedAt = -1;
    for (std::size_t i = 0; i < drawing.size(); ++i) {
      const Stroke& d = drawing[i];
      // Only full-height vertical strokes at this column, cursors or white wipes, are considered,
      // and y1 is taken as the top of the stroke.
      if (d.kind != Stroke::Line || d.x1 != x || d.x2 != x || d.y1 > 2350 || d.y2 < 6900) continue;
      if (isCursor(d)) drawnAt = static_cast<long>(i);
      if (d.rgb == kWhite) wipedAt = static_cast<long>(i);
    }
    // The cursor shows only if it was drawn after the last full-height white wipe of its column.
    if (drawnAt > wipedAt) cursors.push_back(k);
  }
  EXPECT_EQ(cursors, std::vector<int>{cursorColumn}) << when;
}

TEST_F(TempoEditorTest, TheGraphStaysWholeWhereTheCursorAndTheMarksWereErased) {
  // 20 steps per phrase give 60 steps, all on the first page.
  SetUpSong(20);
  open();
  // A ramp from 90 up to 240, then 240 on, so that the curve runs through
  // the cursor's whole reach and along the top of the scale, where the
  // ritardando marks are.
  key(kRight, 0, 3);
  type("90\n");
  key(kRight, 0, 8);
  type("240\n");
  key(kLeft, 0, 8);
  key(kF1 + 3);  // F4
  ASSERT_LT(tempo(stepOf(6)), 0) << "the ramp";
  expectGraphWhole(view, editor.state().column, "after the cursor moved over the ramp");

  key(kF1 + 1);  // F2: a jump to the next mark, beyond the cursor's neighbourhood
  expectGraphWhole(view, editor.state().column, "after a jump");

  key(kF1);  // to the song start
  space();
  ASSERT_TRUE(session.screen.isPlaying);
  // 12 steps into play, a mark is placed, and the cursor moves 10 more steps before the check
  // runs.
  advance(12 * kStepMs + 100);
  key('R');
  advance(10 * kStepMs);
  expectGraphWhole(view, editor.state().column, "while playing");
  space();
  ASSERT_FALSE(session.screen.isPlaying);
  expectGraphWhole(view, editor.state().column, "after the stop");

  key(kF1 + 5, 1);  // Shift+F6: back to the mark
  ASSERT_TRUE(control::tempo::hasRitMark(s(), cur()));
  // On a step that has a mark while stopped, 'R' removes it, which erases it in white.
  key('R');  // removes it
  ASSERT_FALSE(control::tempo::anyRitMark(s()));
  expectGraphWhole(view, editor.state().column, "after a ritardando mark was removed");
}

TEST_F(TempoEditorTest, ClosingKeepsMarksAndPassagesAndDropsRitardandoMarks) {
  // Both buttons close the editor, and each case rebuilds the song first.
  for (const char* closer : {"cmdLong", "cmdVolume"}) {
    SetUpSong(10);
    open();
    key(kRight, 0, 2);
    const long mark = cur();
    type("70\n");
    key(kF1 + 6);  // a Long passage
    // A negative staff is the ritardando mark, as the later check for a positive staff shows.
    // AfficherRit then draws it as if it were left from play.
    s().at(mark).staff = -s().at(mark).staff;  // a ritardando mark left from play
    editor.AfficherRit();
    session.events.raise(closer, app::ControlEvent::Click);
    EXPECT_EQ(session.screen.screenState, app::screen::kPerformance) << closer;
    EXPECT_FALSE(view.drawingShown) << closer;
    EXPECT_FALSE(view.isVisible("txtTempoZone")) << closer;
    EXPECT_EQ(view.text("cmdLong"), "Enregistre&r") << closer;
    EXPECT_EQ(tempo(mark), 70) << closer;
    // The Long passage placed with F7 survives closing, as does the typed mark.
    EXPECT_EQ(s().at(starts[0] + 2).longStartMark, song::longmark::kUserAutoskipStart) << closer;
    EXPECT_FALSE(control::tempo::anyRitMark(s())) << closer;
    EXPECT_GT(s().at(mark).staff, 0) << closer;
    EXPECT_EQ(editor.state().ritMarkState, 0) << closer;
  }
}

TEST_F(TempoEditorTest, TheModeButtonCyclesThePlayModes) {
  session.settings.playMode = "Audio";
  open();
  EXPECT_EQ(view.text("cmdOK"), "Mode = Audio") << "the mode in force, with its recording";
  const struct {
    const char *from, *to, *caption;
  } cases[] = {{"Accpt", "Duo", "Mode = Duo"},
               {"Duo", "Mélodie", "Mode = Mélodie"},
               {"Mélodie", "Accpt", "Mode = Accpt"},
               {"Portée", "Mélodie", "Mode = Mélodie"}};
  for (const auto& c : cases) {
    session.settings.playMode = c.from;
    session.screens.find(app::screen::kTempoEditor)->cmdOK();
    EXPECT_EQ(session.settings.playMode, c.to) << c.from;
    EXPECT_EQ(view.text("cmdOK"), c.caption) << c.from;
    EXPECT_EQ(session.screen.screenState, app::screen::kTempoEditor) << c.from;
  }
}

TEST_F(TempoEditorTest, TheNavigationKeysMoveByPhrasesInTheEditor) {
  open();
  key(kF1 + 4);  // F5: the next phrase
  EXPECT_EQ(cur(), starts[1] + 2);
  // Phrase 2's first step is column 11, because phrase 1 has 10 steps.
  EXPECT_EQ(editor.state().column, 11);
  EXPECT_EQ(view.lastTextAt(10100, 2520)->text, "Phrase = 2");
  key(kF1 + 4);
  // F5 first moves the cursor onto phrase 3's first step, and key code 226 from there goes back to
  // phrase 2.
  key(226);  // on the first step of phrase 3: back to phrase 2
  EXPECT_EQ(cur(), starts[1] + 2);
  key(kF1);  // F1: the song start
  EXPECT_EQ(cur(), starts[0] + 2);
  EXPECT_EQ(editor.state().column, 1);
}

}  // namespace
}  // namespace lyravo::test
