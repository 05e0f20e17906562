/*
 * Checks the shell's panel helpers against a recording view: hiding and showing keyboards and
 * dialogue controls according to screenState, greying the menu, sending the general OK buttons to
 * the handler registered for the current state, the tempo and key tables, and closing. Each test
 * builds a fresh ShellFixture, sets session fields and view maps directly, calls one entry point,
 * then reads the view's maps back.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/Panels.h"
#include "app/Shell.h"
#include "app/Tables.h"

namespace lyravo::test {
namespace {

// Cacher toggles: keyboards built and shown are hidden by the first call and shown again by the
// second.
TEST(Cacher, TwiceWithKeyboardsShownHidesThenShowsThem) {
  ShellFixture f;
  auto& k = f.session.shell.keyboards;
  k.keyboardsBuilt = true;
  k.keyboardsShown = true;
  std::vector<std::string> calls;
  // The comma operator records the call and then flips keyboardsShown, so the second Cacher sees
  // hidden keyboards and picks show.
  k.CacherClaviers = [&] { calls.push_back("hide"), k.keyboardsShown = false; };
  k.AfficherClaviers = [&] { calls.push_back("show"), k.keyboardsShown = true; };
  app::Cacher(f.session);
  app::Cacher(f.session);
  EXPECT_EQ(calls, (std::vector<std::string>{"hide", "show"}));
}

// In state 4 the dialogue controls are hidden, cmdTempo is shown and the state moves to 14.
TEST(Cacher, HidesDialogueControlsAndReturnsToPerformance) {
  ShellFixture f;
  f.view.visible["lstTitre"] = true;
  f.view.visible["cmdOK"] = true;
  f.session.screen.screenState = 4;
  app::Cacher(f.session);
  EXPECT_FALSE(f.view.visible["lstTitre"]);
  EXPECT_FALSE(f.view.visible["cmdOK"]);
  EXPECT_TRUE(f.view.visible["cmdTempo"]);
  EXPECT_EQ(f.session.screen.screenState, 14);
}

TEST(Cacher, InTrillAccentStateLeavesPerformancePanelAndState) {
  ShellFixture f;
  f.session.screen.screenState = 215;
  f.view.visible["lstTrille"] = true;
  app::Cacher(f.session);
  EXPECT_FALSE(f.view.visible["lstTrille"]);
  // count is checked instead of the value because operator[] would insert a false entry and hide
  // whether Cacher touched cmdTempo at all.
  EXPECT_EQ(f.view.visible.count("cmdTempo"), 0u);
  EXPECT_EQ(f.session.screen.screenState, 215);
}

TEST(Panels, DisableMenuKeepsExitAndDisableFrame2HidesChronometerOutsidePerformance) {
  ShellFixture f;
  f.session.screen.screenState = 4;
  f.view.visible["lblChronometre"] = true;
  app::DisableMenu(f.session);
  app::DisableFrame2(f.session);
  EXPECT_FALSE(f.view.enabled["mnuFichier"]);
  EXPECT_FALSE(f.view.enabled["mnuOrgan"]);
  EXPECT_TRUE(f.view.enabled["mnuExit"]);
  EXPECT_FALSE(f.view.enabled["cmdLong"]);
  EXPECT_FALSE(f.view.visible["lblChronometre"]);
}

// cmdOK1 copies *line at call time, so the test sees the cursor as the branch saw it; line must be
// set before any cmdOK1 fires.
class CountingHandler : public app::ScreenHandler {
 public:
  void cmdOK() override { ++ok; }
  void cmdOK1() override {
    ++ok1;
    lineSeen = *line;
  }
  int ok = 0, ok1 = 0;
  long lineSeen = 0;
  long* line = nullptr;
};

TEST(GeneralButtons, DispatchOnScreenStateAndResetPlayCursor) {
  ShellFixture f;
  app::Session& s = f.session;
  // Registration wires the cmdOK and cmdOK1 clicks to the handler for the current screenState, and
  // then resets currentLine to 1.
  app::registerShellHandlers(s);
  CountingHandler h;
  h.line = &s.song.currentLine;
  s.screens.add(4, &h);
  s.screen.screenState = 4;
  s.song.currentLine = 57;
  s.events.raise("cmdOK1", app::ControlEvent::Click);
  s.events.raise("cmdOK", app::ControlEvent::Click);
  EXPECT_EQ(h.ok1, 1);
  EXPECT_EQ(h.ok, 1);
  EXPECT_EQ(h.lineSeen, 57);  // the branch runs before the cursor moves
  EXPECT_EQ(s.song.currentLine, 1);

  // A state nobody owns: only the cursor changes.
  s.screen.screenState = 99;
  // State 99 has no handler, so ok1 stays at 1 while the cursor is still reset.
  s.song.currentLine = 9;
  s.events.raise("cmdOK1", app::ControlEvent::Click);
  EXPECT_EQ(h.ok1, 1);
  EXPECT_EQ(s.song.currentLine, 1);

  // A song suite keeps its place.
  s.app.suiteMode = true;
  s.song.currentLine = 9;
  s.events.raise("cmdOK1", app::ControlEvent::Click);
  EXPECT_EQ(s.song.currentLine, 9);
}

TEST(Tables, TempoHeightAndKeySignature) {
  struct Case {
    int tempo;
    long height;
  };
  for (Case c : {Case{240, 2200}, Case{180, 2550}, Case{121, 4230}, Case{120, 4300}, Case{100, 5350},
                 Case{60, 6050}, Case{10, 6750}, Case{9, 0}, Case{241, 0}}) {
    EXPECT_EQ(app::tempoHeight(c.tempo), c.height) << "tempo " << c.tempo;
  }
  // Starting at 11 keeps t-1 at 10 or more; tempo 9 gives 0 and would break the non-increasing
  // order.
  for (int t = 11; t <= 240; ++t) EXPECT_LE(app::tempoHeight(t), app::tempoHeight(t - 1)) << t;
  EXPECT_EQ(app::keySignature(2), -5);
  EXPECT_EQ(app::keySignature(7), 6);
  // Adding 36 to the argument gives the same result as 2.
  EXPECT_EQ(app::keySignature(12 * 3 + 2), -5);
  EXPECT_EQ(app::keySignature(49), 0);
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

TEST(Closing, StopsPlayClearsDirtyFlagAndHonoursCancel) {
  ShellFixture f;
  app::Session& s = f.session;
  s.screen.isPlaying = true;
  s.settings.songSettingsDirty = true;
  f.timer.setPeriodMs(4);
  f.timer.setEnabled(true);
  // Even when cancelled, the call stops play, clears the dirty flag and disables the timer.
  EXPECT_FALSE(app::Form_QueryUnload(s, true));  // cancelled: stop, but stay open
  EXPECT_FALSE(s.screen.isPlaying);
  EXPECT_FALSE(s.settings.songSettingsDirty);
  EXPECT_FALSE(f.timer.enabled());
  EXPECT_TRUE(app::Form_QueryUnload(s, false));

  app::ShellHost host;
  s.app.publicFolder.clear();
  // Unloading must end with a "close" command to the wave player and set appEnding.
  app::Form_Unload(s, host);
  ASSERT_FALSE(f.wave.commands.empty());
  EXPECT_EQ(f.wave.commands.back(), "close");
  EXPECT_TRUE(s.shell.appEnding);
}

}  // namespace
}  // namespace lyravo::test
