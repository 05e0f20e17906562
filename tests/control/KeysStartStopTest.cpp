// Start and stop of play with Space, the foot mouse and the Play button,
// on a song built in code and two in-memory devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/Colours.h"
#include "control/KeysRig.h"
#include "control/tempo/Tempo.h"

namespace lyravo::test {
namespace {

using app::ControlEvent;

// Two phrases; each note sounds 500 ms.
std::vector<std::vector<Line>> twoPhrases() {
  return {{{"FM", 60, 0}, {"FA", 48, 500}, {"nFM", 60, 0}, {"nFA", 48, 0}, {"FM", 62, 500}, {"nFM", 62, 0}},
          {{"FM", 64, 0}, {"FA", 52, 500}, {"nFM", 64, 0}, {"nFA", 52, 0}, {"FM", 65, 500}, {"nFM", 65, 0}}};
}

TEST(KeysStartStop, SpaceSendsTheFirstNoteBeforeAnyTickAndSpaceAgainSilencesEverything) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.space();
  ASSERT_TRUE(rig.session.screen.isPlaying);
  EXPECT_TRUE(rig.clock.enabled());
  // No time has passed: the first chord left from the key release itself.
  ASSERT_TRUE(rig.sentNoteOn(60));
  EXPECT_TRUE(rig.sentNoteOn(48));
  EXPECT_EQ(rig.noteOns().front().timeMs, 0);
  EXPECT_EQ(rig.view.texts["cmdPlay"], rig.session.messages(230));

  rig.advance(700);  // note 62 sounds now
  ASSERT_TRUE(rig.sentNoteOn(62));
  ASSERT_GT(rig.soundingNotes(), 0);
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.soundingNotes(), 0);
  EXPECT_EQ(rig.openDevices(), 0);
  EXPECT_FALSE(rig.clock.enabled());
  EXPECT_EQ(rig.view.texts["cmdPlay"], rig.session.messages(141));
  EXPECT_EQ(rig.view.texts["lblMvt"], rig.session.messages(140));
  EXPECT_EQ(rig.view.focus, "cmdPlay");

  // Nothing more leaves once stopped.
  const auto sent = rig.devices.sent().size();
  rig.advance(2000);
  EXPECT_EQ(rig.devices.sent().size(), sent);
}

// A stop in the first phrase comes back to the start of the song; when that
// phrase reaches over several bands of the score (an imported score is one
// long phrase), the score shows its first bands again, not those play left.
TEST(KeysStartStop, AStopInTheFirstPhraseShowsTheScoresFirstBandsAgain) {
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"FA", 50, 500}, {"FA", 52, 500}, {"nFA", 52, 0}}});
  auto& h = rig.session.scheduler().hooks;
  std::vector<std::pair<long, long>> painted;
  h.scoreShown = [] { return true; };
  h.porteeEtPorteeSuivante = [](long m, long& f, long& g) {
    f = m;
    g = m + 4;
  };
  h.afficher2Bandes = [&](long f, long g, const std::string&) { painted.push_back({f, g}); };
  rig.space();
  rig.advance(1200);  // into the third note, as if the score had moved on
  painted.clear();
  rig.space();
  ASSERT_FALSE(rig.session.screen.isPlaying);
  ASSERT_FALSE(painted.empty()) << "the score keeps the bands play left";
  EXPECT_EQ(painted.back(), (std::pair<long, long>(1, 5)));
}

// The chronometer reads the session's time of day, which a test sets: play
// started a second before midnight counts on past it.
// A device that records begins its take once the devices are open and their
// programs sent, before the song's first note.
TEST(KeysStartStop, PlayTellsTheDevicesWhereThePerformanceStarts) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  long status = 0x90, note = 67, velocity = 60;  // a note tried before play
  rig.session.midi().Ouverture();
  rig.session.midi().EnvoyerMidi(status, note, velocity);
  rig.space();
  ASSERT_TRUE(rig.session.screen.isPlaying);
  rig.advance(1000);
  const auto& starts = rig.devices.performanceStartsAt();
  ASSERT_EQ(starts.size(), 1U);
  const auto& sent = rig.devices.sent();
  ASSERT_LT(starts.front(), sent.size());
  const auto isNoteOn = [](const midi::SentMessage& m) { return (m.status & 0xF0) == 0x90 && m.data2 > 0; };
  const auto firstOn = std::find_if(sent.begin(), sent.end(), isNoteOn);
  ASSERT_NE(firstOn, sent.end());
  EXPECT_EQ(firstOn->data1, 67) << "the note tried comes before the start";
  EXPECT_LT(static_cast<std::size_t>(firstOn - sent.begin()), starts.front());
  const auto songOn = std::find_if(sent.begin() + static_cast<long>(starts.front()), sent.end(), isNoteOn);
  EXPECT_NE(songOn, sent.end()) << "the song's notes follow the start";
}

TEST(KeysStartStop, TheChronometerCountsFromTheTimeOfDayPlayStarted) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.timeOfDay.seconds = 86399.0;
  rig.space();
  ASSERT_TRUE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.session.song.chrono.playStartSeconds, 86399.0);
  rig.timeOfDay.seconds = 4.0;  // five seconds later
  control::tempo::AfficherChronometre(rig.session);
  const double position = static_cast<double>(rig.session.song.chrono.chronoPositionSeconds);
  EXPECT_EQ(rig.view.texts["lblChronometre"], "00:00:00\r\n" + control::tempo::chronoText(position + 5.0));
}

TEST(KeysStartStop, StopReturnsToTheStartOfThePhraseReached) {
  KeysRig rig;
  const auto starts = rig.setSong(twoPhrases());
  rig.space();
  rig.advance(1200);  // into the second phrase
  ASSERT_TRUE(rig.sentNoteOn(64));
  rig.space();
  EXPECT_EQ(rig.session.song.currentLine, starts[1]);
  rig.devices.clearSent();
  rig.space();  // the next start plays the second phrase again
  ASSERT_FALSE(rig.noteOns().empty());
  EXPECT_EQ(rig.noteOns().front().data1, 64);
}

TEST(KeysStartStop, SpaceOnTheFocusedPlayButtonActsOnceEvenThoughItAlsoClicksIt) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.stroke(32, 0, "cmdPlay");  // window dispatcher, then the button's click
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_FALSE(rig.session.screen.spaceHandled);
  rig.stroke(32, 0, "cmdPlay");
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.openDevices(), 0);
}

TEST(KeysStartStop, SpaceWithTheFocusElsewhereLeavesTheNextPlayClickWorking) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.stroke(32, 0, "lstListe");  // no click of Play comes from this key
  ASSERT_TRUE(rig.session.screen.isPlaying);
  rig.session.events.raise("cmdPlay", ControlEvent::Click);  // a mouse click on Play
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

TEST(KeysStartStop, AClickOfPlayThatSpaceNeverProducedDoesNotSwallowTheNextClick) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  // Space went to Play, but its click never came (Play was disabled and
  // enabled again meanwhile, as the start does).
  rig.keyDown(32, 0, "cmdPlay");
  rig.keyUp(32, 0, "cmdPlay");
  ASSERT_TRUE(rig.session.screen.isPlaying);
  // The musician now clicks Play with the mouse: press, then click.
  rig.mouse(ControlEvent::MouseDown, 1);
  rig.session.events.raise("cmdPlay", ControlEvent::Click);
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

TEST(KeysStartStop, EndOfTheSongStopsThroughTheDispatcher) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.space();
  rig.advance(3000);
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.openDevices(), 0);
  EXPECT_EQ(rig.soundingNotes(), 0);
  EXPECT_EQ(rig.view.texts["cmdPlay"], rig.session.messages(141));
  // The next press plays the song again from its last phrase.
  rig.devices.clearSent();
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_FALSE(rig.noteOns().empty());
}

// The phrase snap: which phrase a start plays from.
struct SnapCase {
  const char* name;
  std::vector<std::vector<Line>> song;
  std::vector<int> ordinals;  // sectionOrdinal of sections 2.. (0 = not a phrase)
  int currentSection;
  int firstNote;  // the first note that must sound
};

class KeysPhraseSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(KeysPhraseSnap, StartsFromTheExpectedPhrase) {
  const SnapCase& c = GetParam();
  KeysRig rig;
  rig.setSong(c.song);
  auto& song = rig.session.song;
  for (std::size_t i = 0; i < c.ordinals.size(); ++i) song.sectionOrdinal[i + 2] = c.ordinals[i];
  song.currentSection = c.currentSection;
  song.currentLine = song.eventCount;
  rig.space();
  ASSERT_FALSE(rig.noteOns().empty());
  EXPECT_EQ(rig.noteOns().front().data1, c.firstNote);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysPhraseSnap,
    ::testing::Values(
        // The last phrase marker is the song's last line: the phrase before it.
        SnapCase{"LastLine",
                 {{{"FA", 48, 500}, {"nFA", 48, 0}}, {{"FA", 50, 500}, {"nFA", 50, 0}}, {}},
                 {1, 2, 3},
                 4,
                 50},
        // A section that is not a phrase: back to the phrase before it.
        SnapCase{"NotAPhrase",
                 {{{"FA", 48, 500}, {"nFA", 48, 0}}, {{"FA", 50, 500}, {"nFA", 50, 0}}},
                 {1, 0},
                 3,
                 48},
        // Never before the first phrase.
        SnapCase{"FirstPhrase", {{{"FA", 48, 500}, {"nFA", 48, 0}}}, {1}, 1, 48}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeysStartStop, ShiftReleasedTwiceOnPlaySilencesAndClosesAndTheNextStartReopens) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.space();
  rig.advance(100);
  ASSERT_GT(rig.soundingNotes(), 0);
  rig.keyUp(16, 0, "cmdPlay");
  EXPECT_GT(rig.openDevices(), 0) << "one Shift release is not the panic key";
  rig.keyUp(16, 0, "cmdPlay");
  EXPECT_EQ(rig.soundingNotes(), 0);
  EXPECT_EQ(rig.openDevices(), 0);

  rig.space();  // stop
  rig.devices.clearSent();
  rig.space();  // start: the outputs open again and the song sounds
  EXPECT_GT(rig.openDevices(), 0);
  EXPECT_FALSE(rig.noteOns().empty());
}

TEST(KeysStartStop, ShiftReleasesWithAnotherKeyBetweenAreNotThePanicKey) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.space();
  rig.keyUp(16, 0, "cmdPlay");
  rig.keyUp(65, 0, "cmdPlay");
  rig.keyUp(16, 0, "cmdPlay");
  EXPECT_GT(rig.openDevices(), 0);
  rig.keyUp(17, 0, "cmdPlay");  // Ctrl released on Play: the other panic key
  EXPECT_EQ(rig.openDevices(), 0);
  EXPECT_EQ(rig.soundingNotes(), 0);
}

TEST(KeysStartStop, TheFootMouseIsThePedalOnlyOnThePerformanceScreen) {
  struct Case {
    int state, button;
    bool starts;
  } cases[] = {{14, 2, true}, {14, 1, false}, {17, 2, false}, {18, 2, false}, {0, 2, false}};
  for (const auto& c : cases) {
    KeysRig rig;
    rig.setSong(twoPhrases());
    rig.session.screen.screenState = c.state;
    rig.mouse(ControlEvent::MouseDown, c.button);
    rig.timeOfDay.seconds += 0.3;
    rig.mouse(ControlEvent::MouseUp, c.button);
    EXPECT_EQ(rig.session.screen.isPlaying, c.starts) << "state " << c.state << " button " << c.button;
    EXPECT_EQ(!rig.noteOns().empty(), c.starts) << "state " << c.state << " button " << c.button;
  }
}

TEST(KeysStartStop, ThePictureOfTheScoreIsAPedalPressEvenBeforeItsRelease) {
  KeysRig rig;
  control::keys::registerScorePictureHandlers(rig.session, "Picture4");
  rig.setSong(twoPhrases());
  rig.mouse(ControlEvent::MouseDown, 2, "Picture4");
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.mouse(ControlEvent::MouseUp, 2, "Picture4");
  EXPECT_TRUE(rig.session.screen.isPlaying) << "the release must not press a second time";
}

TEST(KeysStartStop, InTheScoreLearningViewTheHoldTimeTurnsThePagesForwardOrBack) {
  KeysRig rig;
  std::vector<bool> steps;
  rig.session.keyHooks.scoreLearningStep = [&](bool forward) { steps.push_back(forward); };
  rig.session.screen.screenState = 23;
  for (double held : {0.4, 1.0, 2.5}) {
    rig.mouse(ControlEvent::MouseDown, 2);
    rig.timeOfDay.seconds += held;
    rig.mouse(ControlEvent::MouseUp, 2);
  }
  EXPECT_EQ(steps, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

TEST(KeysStartStop, TheGuidedRunTakesOnePressPerArming) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.session.settings.audioMode = 4;
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying) << "not armed";
  rig.session.screen.pedalArmed = true;
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_FALSE(rig.session.screen.pedalArmed);
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying) << "a second press without re-arming is ignored";
}

TEST(KeysStartStop, APressOnlyDisarmsTheNextSongOfASuite) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  bool armed = true, stopped = false;
  rig.session.app.suiteMode = true;
  rig.session.keyHooks.suiteTimerArmed = [&] { return armed; };
  rig.session.keyHooks.stopSuiteTimer = [&] {
    stopped = true;
    armed = false;
  };
  rig.space();
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(rig.session.screen.isPlaying);
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
}

TEST(KeysStartStop, NothingStartsWhileASongIsLoading) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.session.song.loadingSong = true;
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_TRUE(rig.devices.sent().empty());
}

TEST(KeysStartStop, TheSoftPedalGoesDownAtTheStartWhenItsMenuItemIsTicked) {
  KeysRig rig;
  rig.setSong(twoPhrases());
  rig.session.app.softPedalOn = true;
  rig.space();
  int soft = 0;
  for (const auto& m : rig.devices.sent()) {
    if ((m.status & 0xF0) == 0xB0 && m.data1 == 67 && m.data2 == 127) ++soft;
  }
  EXPECT_EQ(soft, 1);
  rig.space();
  int released = 0;
  for (const auto& m : rig.devices.sent()) {
    if ((m.status & 0xF0) == 0xB0 && m.data1 == 67 && m.data2 == 0) ++released;
  }
  EXPECT_EQ(released, 1);
}

// The first notes leave before anything the start shows: the labels it
// clears, the pedal indicator of the soft pedal pressed ahead of the notes,
// the panels of play. Each change of the window is stamped with the number
// of notes sent by then. A Long passage on the very first line keeps its
// label: the start's clearing comes before it, not after.
struct StartDisplayCase {
  const char* name;
  long firstLongStart;     // fermata mark of the first note, 0 none
  int expectedLongMessage;  // what lblLong reads afterwards; 0: empty
  friend void PrintTo(const StartDisplayCase& c, std::ostream* os) { *os << c.name; }
};

class KeysStartDisplays : public ::testing::TestWithParam<StartDisplayCase> {};

TEST_P(KeysStartDisplays, TheFirstNotesLeaveBeforeAnythingTheStartShows) {
  const StartDisplayCase& c = GetParam();
  KeysRig rig;
  rig.setSong({{{"FM", 60, 0, c.firstLongStart}, {"FA", 48, 500}, {"nFM", 60, 0}, {"nFA", 48, 0}}});
  rig.session.app.softPedalOn = true;
  rig.view.texts["lblLong"] = rig.session.messages(244);  // "End" of the song played before
  rig.view.clockMs = [&] { return static_cast<long>(rig.noteOns().size()); };
  rig.view.changes.clear();
  control::keys::startSequence(rig.session);
  ASSERT_TRUE(rig.session.screen.isPlaying);
  ASSERT_EQ(rig.noteOns().size(), 2u);
  // The soft pedal itself goes down before the notes its indicator shows.
  const auto& sent = rig.devices.sent();
  const auto soft = std::find_if(sent.begin(), sent.end(),
                                 [](const midi::SentMessage& m) { return (m.status & 0xF0) == 0xB0 && m.data1 == 67; });
  const auto firstNote = std::find_if(sent.begin(), sent.end(),
                                      [](const midi::SentMessage& m) { return (m.status & 0xF0) == 0x90 && m.data2 > 0; });
  ASSERT_NE(soft, sent.end());
  EXPECT_LT(soft - sent.begin(), firstNote - sent.begin());
  ASSERT_FALSE(rig.view.changes.empty());
  for (const auto& change : rig.view.changes) EXPECT_EQ(change.ms, 2) << change.control << " changed before the notes";
  // What was held back was shown all the same.
  EXPECT_EQ(rig.view.backColor["lblAvant"], base::colours::kCyan);
  EXPECT_FALSE(rig.view.enabled["mnuLangue"]);
  EXPECT_EQ(rig.view.texts["cmdPlay"], rig.session.messages(230));
  EXPECT_EQ(rig.view.texts["lblLong"], c.expectedLongMessage ? rig.session.messages(c.expectedLongMessage) : "");
}

INSTANTIATE_TEST_SUITE_P(KeysStartStop, KeysStartDisplays,
                         ::testing::Values(StartDisplayCase{"PlainStart", 0, 0},
                                           StartDisplayCase{"LongPassageAtTheStart", 111, 222}),
                         [](const ::testing::TestParamInfo<StartDisplayCase>& info) { return std::string(info.param.name); });

// The last phrase holds only note-offs: a start there reaches the end of the
// song in its very first step, before any tick. The window must then show a
// stopped song, and Space must start again.
TEST(KeysStartStop, AStartWhoseFirstStepEndsTheSongLeavesTheWindowStopped) {
  KeysRig rig;
  rig.setSong({{{"FM", 60, 0}, {"FA", 48, 500}}, {{"nFM", 60, 0}, {"nFA", 48, 0}}});
  rig.space();
  rig.advance(1000);  // played to its end
  ASSERT_FALSE(rig.session.screen.isPlaying);

  rig.space();  // from the last phrase: nothing but note-offs to play
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_FALSE(rig.clock.enabled());
  EXPECT_EQ(rig.view.texts["cmdPlay"], rig.session.messages(141));
  EXPECT_EQ(rig.view.texts["lblMvt"], rig.session.messages(140));
  for (const char* c : {"mnuFichier", "mnuOuvrir", "cmdDebut", "cmdArriere", "cmdAvant", "cmdVers"}) {
    EXPECT_TRUE(rig.view.enabled[c]) << c;
  }
  EXPECT_EQ(rig.view.focus, "cmdPlay");

  rig.session.song.currentSection = 2;  // back to the first phrase
  rig.devices.clearSent();
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_TRUE(rig.sentNoteOn(60));
}

}  // namespace
}  // namespace lyravo::test
