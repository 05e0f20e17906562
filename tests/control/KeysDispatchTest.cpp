// Which key, in which screen state and with which modifier, reaches which
// command; and the Play button's test message and diagnostic dump.
#include <gtest/gtest.h>

#include "control/KeysRig.h"

namespace lyravo::test {
namespace {

using app::ControlEvent;

// Records every command a key may reach.
struct Recorder {
  // Each command reached, in order of arrival. Most tests read only the first entry, and
  // KeyReachesItsCommand also checks that no second one came.
  std::vector<std::string> calls;
  // Every key hook is replaced by a recorder, and a Click listener is added to each navigation and
  // picture button. A key's effect then shows as one text, such as "place rit 75" or "click
  // cmdDebut", and the real command does not run. The recorder must be built after the rig,
  // because the rig's constructor registers the handlers whose hooks are replaced here.
  explicit Recorder(KeysRig& rig) {
    auto& h = rig.session.keyHooks;
    // Every hook copies this lambda, which holds a pointer to the recorder, so the recorder must
    // stay alive while keys are sent.
    auto note = [this](std::string what) { calls.push_back(std::move(what)); };
    h.restoreProgramSnapshot = [note] { note("restore programs"); };
    h.storeProgramSnapshot = [note] { note("store programs"); };
    h.cancelRitardandoMarks = [note] { note("cancel rit"); };
    // The key code goes into the text, so the table can check which letter placed the mark.
    h.placeRitardandoMark = [note](int k) { note("place rit " + std::to_string(k)); };
    // Both the key and the shift mask go into the text, so "editor 113/1" checks that Shift was
    // passed on.
    h.tempoEditorKey = [note](int k, int s) { note("editor " + std::to_string(k) + "/" + std::to_string(s)); };
    h.pedalMarkSearch = [note](bool prev) { note(prev ? "pedal search previous" : "pedal search next"); };
    h.pedalMarkMove = [note](bool earlier) { note(earlier ? "pedal move earlier" : "pedal move later"); };
    h.tempoTyping = [note](int c) { note("typing " + std::string(1, static_cast<char>(c))); };
    h.scrollSongList = [note](int step) { note("scroll " + std::to_string(step)); };
    // These buttons are reached through their Click event instead of a hook. Each listener gets
    // its own copy of the name as a string.
    for (const char* b : {"cmdDebut", "cmdArriere", "cmdAvant", "cmdVers", "cmdJpeg", "cmdJpegCachee"}) {
      const std::string name = b;
      rig.session.events.on(b, ControlEvent::Click, [note, name](app::EventArgs&) { note("click " + name); });
    }
  }
};

// One row of the dispatch table: the screen state and playing flag set before the key, the key
// code, the modifier mask, and the first recorded text.
struct KeyCase {
  int state;
  bool playing;
  // shift is a bit mask: kShift is 1 and kCtrl is 2, so both together give 3.
  int key, shift;
  std::string expected;  // empty: nothing at all
};

class KeysDispatch : public ::testing::TestWithParam<KeyCase> {};

// Each case gets a fresh rig with a one-phrase song. Only the KeyUp reaches the handlers, with the
// song list as the focused control.
TEST_P(KeysDispatch, KeyReachesItsCommand) {
  const KeyCase& c = GetParam();
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}}});
  Recorder rec(rig);
  // The state and the playing flag are set directly, so no playback is scheduled. That is why
  // every case can also demand that no message was sent.
  rig.session.screen.screenState = c.state;
  rig.session.screen.isPlaying = c.playing;
  rig.keyUp(c.key, c.shift, "lstListe");
  // An empty string stands for no call, which matches the cases whose expected text is empty.
  const std::string got = rec.calls.empty() ? "" : rec.calls.front();
  EXPECT_EQ(got, c.expected);
  EXPECT_LE(rec.calls.size(), 1u);
  EXPECT_TRUE(rig.devices.sent().empty()) << "no key of this table sounds anything";
}

// These are the bit values of the shift argument. Ctrl+Shift is therefore 3, the value the
// test-message test passes with key 65.
constexpr int kCtrl = 2, kShift = 1;

// Every value runs as its own test. The expected strings are those the recorder writes.
INSTANTIATE_TEST_SUITE_P(
    Table, KeysDispatch,
    ::testing::Values(
        // Navigation while stopped, on both screens.
        KeyCase{14, false, 112, 0, "click cmdDebut"}, KeyCase{14, false, 226, 0, "click cmdArriere"},
        KeyCase{17, false, 116, 0, "click cmdAvant"}, KeyCase{14, false, 120, 0, "click cmdVers"},
        // Not on other screens, nor while playing.
        KeyCase{0, false, 112, 0, ""}, KeyCase{4, false, 226, 0, ""}, KeyCase{14, true, 112, 0, ""},
        // The pedal marks (F3 on both screens, F4 on the performance screen).
        KeyCase{14, false, 114, 0, "pedal search next"}, KeyCase{17, false, 114, kShift, "pedal search previous"},
        KeyCase{14, false, 115, kShift, "pedal move earlier"},
        // The tempo editor's keys while stopped; nothing on the performance screen.
        KeyCase{17, false, 115, 0, "editor 115/0"}, KeyCase{17, false, 39, 0, "editor 39/0"},
        KeyCase{17, false, 113, kShift, "editor 113/1"}, KeyCase{17, false, 123, 0, "editor 123/0"},
        KeyCase{17, false, 75, 0, "editor 75/0"}, KeyCase{14, false, 39, 0, ""}, KeyCase{14, false, 75, 0, ""},
        // Letters while playing place ritardando marks in the tempo editor only.
        KeyCase{17, true, 75, 0, "place rit 75"}, KeyCase{14, true, 75, 0, ""}, KeyCase{17, true, 39, 0, ""},
        KeyCase{17, false, 27, 0, "cancel rit"},
        // Ctrl with the keypad plus and minus, Ctrl+"-" and Ctrl+Shift+"=": nothing.
        KeyCase{17, false, 107, kCtrl, ""}, KeyCase{17, false, 109, kCtrl, ""},
        KeyCase{17, false, 189, kCtrl, ""}, KeyCase{17, false, 187, kCtrl | kShift, ""},
        KeyCase{14, true, 107, kCtrl, ""},
        // F: the program-change snapshot outside the performance screen.
        KeyCase{8, false, 70, 0, "restore programs"}, KeyCase{12, false, 70, kCtrl, "store programs"},
        KeyCase{0, false, 70, kShift, "store programs"}, KeyCase{14, false, 70, 0, ""}));

// State 8 restores the programs in the table, so the only difference here is organMode. The key
// reaches no hook, and one message box joins two messages with "|".
TEST(KeysDispatch2, TheFKeyExplainsItselfWhenTheOrganOwnsTheInstruments) {
  KeysRig rig;
  Recorder rec(rig);
  rig.session.screen.screenState = 8;
  rig.session.settings.organMode = true;
  rig.keyUp(70);
  EXPECT_TRUE(rec.calls.empty());
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].line(), rig.session.messages(1243) + "|" + rig.session.messages(1190));
}

// Characters arrive as KeyPress on the window, not as KeyUp, and each case starts from a fresh
// rig.
TEST(KeysDispatch2, CharactersReachTheirScreens) {
  struct Case {
    int state;
    bool playing;
    int character;
    std::string expected;
  } cases[] = {{17, false, '7', "typing 7"}, {17, true, '7', ""},    {4, false, '+', "scroll 5"},
               {4, false, '-', "scroll -5"}, {14, false, '+', ""},   {14, false, '$', "click cmdJpegCachee"}};
  for (const auto& c : cases) {
    KeysRig rig;
    Recorder rec(rig);
    rig.view.visible["cmdJpegCachee"] = true;
    rig.session.screen.screenState = c.state;
    rig.session.screen.isPlaying = c.playing;
    app::EventArgs a;
    a.keyCode = c.character;
    rig.session.events.raise("frmMain", ControlEvent::KeyPress, a);
    // The state and the character are printed so a failing row can be identified.
    EXPECT_EQ(rec.calls.empty() ? "" : rec.calls.front(), c.expected) << c.state << " " << char(c.character);
  }
}

TEST(KeysDispatch2, EscapeLeavesTheScoreLearningViewOnTheStartOfItsPhrase) {
  KeysRig rig;
  const auto starts = rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}}, {{"FA", 50, 500}, {"nFA", 50, 0}}});
  rig.session.screen.screenState = 23;
  rig.session.song.currentSection = 3;
  rig.session.song.currentLine = starts[1] + 1;
  app::EventArgs a;
  a.keyCode = 27;
  rig.session.events.raise("frmMain", ControlEvent::KeyPress, a);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_EQ(rig.session.song.currentLine, starts[1]);
}

// In state 5, the KeyUp from cmdAvant and from cmdTempo is handed to noteListKeyUp. In state 14
// the same key is not handed on, so only 40 and 38 are recorded.
TEST(KeysDispatch2, NoteListKeysAreRelayedFromTheButtonsOnlyInTheNoteList) {
  KeysRig rig;
  std::vector<int> relayed;
  rig.session.keyHooks.noteListKeyUp = [&](app::EventArgs& a) { relayed.push_back(a.keyCode); };
  rig.session.screen.screenState = 5;
  rig.keyUp(40, 0, "cmdAvant");
  rig.keyUp(38, 0, "cmdTempo");
  rig.session.screen.screenState = 14;
  rig.keyUp(40, 0, "cmdAvant");
  EXPECT_EQ(relayed, (std::vector<int>{40, 38}));
}

// Alt released on Play leaves altState at 0, and released elsewhere it sets 1. The following Play
// click starts the song and sets 2, and the stop returns it to 0.
TEST(KeysDispatch2, AltLetsOnePlayClickThroughAndAltOnThePlayButtonCancelsItself) {
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}}});
  rig.keyUp(18, 0, "cmdPlay");
  EXPECT_EQ(rig.session.screen.altState, 0);
  rig.keyUp(18, 0, "lstListe");
  EXPECT_EQ(rig.session.screen.altState, 1);
  rig.session.events.raise("cmdPlay", ControlEvent::Click);  // the access key's click
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.session.screen.altState, 2);
  rig.space();  // the stop clears the Alt state
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.session.screen.altState, 0);
}

// While preloading runs, Space, including its click on Play, calls stopPreload once and starts
// nothing. The later key 112 adds no call.
TEST(KeysDispatch2, SpaceDuringSamplePreloadingOnlyAsksItToStop) {
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}}});
  int stops = 0;
  rig.session.keyHooks.preloadRunning = [] { return true; };
  rig.session.keyHooks.stopPreload = [&] { ++stops; };
  rig.space();
  rig.keyUp(112);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

struct MessageCase {
  const char* text;
  bool valid;
  long status, data1, data2;
};

// The text is a status, "cc", a controller and "g" with a value, and spaces between the parts are
// optional. The invalid rows drop the value or use status 12, controller 200 or an empty text.
// Fields are checked only for valid rows.
TEST(KeysTestMessage, ParsesStatusControllerAndValue) {
  const MessageCase cases[] = {
      {"177 cc 5 g 127", true, 177, 5, 127}, {"  176cc64g0", true, 176, 64, 0}, {"177 cc 5", false, 0, 0, 0},
      {"12 cc 5 g 127", false, 0, 0, 0},      {"177 cc 200 g 1", false, 0, 0, 0}, {"", false, 0, 0, 0}};
  for (const auto& c : cases) {
    control::keys::TestMessage m;
    ASSERT_EQ(control::keys::parseTestMessage(c.text, m), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(m.status, c.status) << c.text;
    EXPECT_EQ(m.data1, c.data1) << c.text;
    EXPECT_EQ(m.data2, c.data2) << c.text;
  }
}

// Ctrl+Shift+A on Play prompts for the text and keeps it as pending. The three presses of Space
// start, stop and start again, and the message is sent at the first start only.
TEST(KeysTestMessage, CtrlShiftAOnPlayAsksForItAndTheNextStartSendsItOnce) {
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}}});
  rig.view.inputs.push_back("176 cc 21 g 127");
  rig.keyUp(65, 3, "cmdPlay");
  ASSERT_EQ(rig.view.prompts.size(), 1u);
  EXPECT_EQ(rig.session.screen.pendingTestMessage, "176 cc 21 g 127");
  auto count = [&] {
    int n = 0;
    for (const auto& m : rig.devices.sent()) n += (m.status == 176 && m.data1 == 21 && m.data2 == 127) ? 1 : 0;
    return n;
  };
  rig.space();
  EXPECT_EQ(count(), 1);
  rig.space();
  rig.space();
  EXPECT_EQ(count(), 1) << "sent once only";
}

TEST(KeysDump, CtrlHomeOnPlayListsTheLinesAskedForOrBeeps) {
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}}});
  auto& e = rig.session.song.at(3);
  e.editExtras().measureLabel = "1/1";
  e.editExtras().pedalMarks = "a;0";
  e.editExtras().trillMark = "D";
  rig.view.inputs = {"3", "9"};
  rig.keyUp(36, 2, "cmdPlay");
  EXPECT_EQ(rig.view.clipboard, "\r\n3     1  FA  48  64  500  1/1  a;0==  0  0  0  D  \r\n4     1  nFA  48  64  0    ==  0  0  0    ");
  EXPECT_NE(rig.view.prompts.at(0).text.find("4\r\n"), std::string::npos) << "the prompt gives eventCount";
  rig.keyUp(36, 2, "cmdPlay");
  EXPECT_EQ(rig.view.beeps, 1);
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

// In the note list (state 5), an arrow changes nothing. Space enters state 18 and starts
// listening, and Space on Play returns to 5, calls the help hook and gives the focus back to the
// list.
TEST(KeysNoteByNote, SpaceStartsAndStopsListeningOtherKeysOnlyPlaceTheLabel) {
  KeysRig rig;
  rig.setSong({{{"FM", 60, 500}, {"nFM", 60, 0}}});
  int starts = 0, helps = 0;
  rig.session.keyHooks.startListening = [&] { ++starts; };
  rig.session.keyHooks.noteListHelp = [&] { ++helps; };
  rig.session.screen.screenState = 5;
  rig.keyUp(40, 0, "lstListe");
  EXPECT_EQ(rig.session.screen.screenState, 5);
  EXPECT_FALSE(rig.session.screen.isPlaying);

  rig.keyUp(32, 0, "lstListe");
  EXPECT_EQ(rig.session.screen.screenState, 18);
  EXPECT_TRUE(rig.session.screen.isPlaying);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(rig.view.texts["lblMode"], rig.session.messages(319) + "3");
  EXPECT_EQ(rig.view.texts["lblMvt"], rig.session.messages(137));

  // Mouse button 2 pressed and released on the window.
  rig.footPress();  // the floor mouse does nothing while listening
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.keyUp(32, 0, "cmdPlay");
  EXPECT_EQ(rig.session.screen.screenState, 5);
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(helps, 1);
  EXPECT_EQ(rig.view.focus, "lstListe");
  EXPECT_EQ(rig.view.texts["cmdPlay"], rig.session.messages(141));
}

// The hook notes isPlaying at the moment it is called, which shows that the stop comes first.
// Afterwards the devices are closed and no note is left sounding.
TEST(KeysNoteByNote, F3WhilePlayingStopsTheSongBeforeTheMarkSearch) {
  KeysRig rig;
  rig.setSong({{{"FA", 48, 500}, {"nFA", 48, 0}, {"FA", 50, 500}, {"nFA", 50, 0}}});
  bool playingAtSearch = true;
  rig.session.keyHooks.pedalMarkSearch = [&](bool) { playingAtSearch = rig.session.screen.isPlaying; };
  rig.space();
  rig.advance(100);
  rig.keyUp(114, 0, "cmdPlay");
  EXPECT_FALSE(playingAtSearch);
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.openDevices(), 0);
  EXPECT_EQ(rig.soundingNotes(), 0);
}

}  // namespace
}  // namespace lyravo::test
