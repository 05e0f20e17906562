// Play modes, channel layouts and program changes, driven through the two
// panels as the musician drives them, and checked on what reaches the
// devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "ModesRig.h"
#include "control/modes/Instruments.h"

namespace lyravo {
namespace {

using control::modes::ModesPanels;
using test::ModesRig;

// The fixture's melody notes are 72 and 74, its accompaniment 48 and 50.
bool isMelodyNote(int note) { return note >= 72; }

// (device, channel 1..16) of every note-on of one part.
using Targets = std::set<std::pair<int, int>>;
// A note-on with velocity 0 is left out, being a release. The channel nibble is turned into 1..16.
Targets noteTargets(const midi::MemoryMidiDevices& devices, bool melody) {
  Targets t;
  for (const auto& m : devices.sent()) {
    if ((m.status & 0xF0) == 0x90 && m.data2 > 0 && isMelodyNote(m.data1) == melody) {
      t.insert({m.device, (m.status & 0x0F) + 1});
    }
  }
  return t;
}
// (device, status, program) of every program change.
using Programs = std::set<std::tuple<int, int, int>>;
// The whole status byte is kept, so 192 means a program change on channel 1 and 193 one on channel
// 2.
Programs programChanges(const midi::MemoryMidiDevices& devices) {
  Programs p;
  for (const auto& m : devices.sent()) {
    if ((m.status & 0xF0) == 0xC0) p.insert({m.device, m.status, m.data1});
  }
  return p;
}

// Distinct programs in the six slots, so that each one sent can be told.
void distinctPrograms(song::SongSettings& st) {
  // The six slots get 10 to 15, so the program number alone shows which slot a program change came
  // from.
  st.programAllOn1 = 10;
  st.programAllOn2 = 11;
  st.programAccpt1 = 12;
  st.programAccpt2 = 13;
  st.programMelody1 = 14;
  st.programMelody2 = 15;
}

// One row of the routing table: the mode and layout picked in the panel, then the expected note
// targets of each part and the program changes sent.
struct RouteRow {
  int modeIndex;  // in the mode panel: 0 Accpt, 1 Duo, 2 Mélodie
  int layoutIndex;  // in lstCanal: 0 layout 23, 1 1143, 2 22, 3 1166
  Targets melody, accompaniment;
  Programs programs;
};

class PlayModeRoutes : public ::testing::TestWithParam<RouteRow> {};

// The mode list is only moved, not clicked, while the layout list is picked with its Click. OK
// then applies both and returns to screen 14.
TEST_P(PlayModeRoutes, EachPartReachesItsDeviceAndChannel) {
  const RouteRow& row = GetParam();
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  distinctPrograms(rig.session.settings);

  rig.click("cmdMode");
  ASSERT_EQ(rig.session.screen.screenState, 8);
  rig.view.setListIndex("lstListe", row.modeIndex);
  rig.pick("lstCanal", row.layoutIndex);
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  // The song opened in Duo on layout 23: only a change marks it.
  EXPECT_EQ(rig.session.settings.songSettingsDirty, row.modeIndex != 1 || row.layoutIndex != 0);

  // Earlier traffic is dropped so that only the program changes and notes of this playback count;
  // play runs 3000 on the virtual clock.
  rig.devices.clearSent();
  rig.space();
  rig.advance(3000);

  EXPECT_EQ(noteTargets(rig.devices, true), row.melody);
  EXPECT_EQ(noteTargets(rig.devices, false), row.accompaniment);
  EXPECT_EQ(programChanges(rig.devices), row.programs);
}

// Channel 1 is the accompaniment device (0), channel 2 the melody device (1).
const Targets kNone{};
const Targets kCh1{{0, 1}};
const Targets kCh2{{1, 2}};
// Layout 23 sends the first accompaniment program (12) on device 0 channel 1 and the second melody
// program (15) on device 1 channel 2. Layout 1143 swaps the parts: 14 then 13.
const Programs kProgs23{{0, 192, 12}, {1, 193, 15}};
const Programs kProgs1143{{0, 192, 14}, {1, 193, 13}};
// A one-channel layout sends a single program: layout 22 sends the first all-on program (10) to
// device 0, and 1166 sends the second (11) to device 1 channel 2.
const Programs kProgs22{{0, 192, 10}};
const Programs kProgs1166{{1, 193, 11}};

// Builds names such as Duo_L1143 for each row; the mode names are written without accents.
std::string routeName(const ::testing::TestParamInfo<RouteRow>& info) {
  static const char* modes[] = {"Accpt", "Duo", "Melodie"};
  static const char* layouts[] = {"L23", "L1143", "L22", "L1166"};
  return std::string(modes[info.param.modeIndex]) + "_" + layouts[info.param.layoutIndex];
}

// The programs depend only on the layout, never on the mode. The mode only decides which parts
// sound: Accpt drops the melody and Mélodie drops the accompaniment.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayModeRoutes,
    ::testing::Values(
        // Accompaniment only: no melody note anywhere.
        RouteRow{0, 0, kNone, kCh1, kProgs23}, RouteRow{0, 1, kNone, kCh2, kProgs1143},
        RouteRow{0, 2, kNone, kCh1, kProgs22}, RouteRow{0, 3, kNone, kCh2, kProgs1166},
        // Duo: both parts, on their channels.
        RouteRow{1, 0, kCh2, kCh1, kProgs23}, RouteRow{1, 1, kCh1, kCh2, kProgs1143},
        RouteRow{1, 2, kCh1, kCh1, kProgs22}, RouteRow{1, 3, kCh2, kCh2, kProgs1166},
        // Melody alone.
        RouteRow{2, 0, kCh2, kNone, kProgs23}, RouteRow{2, 1, kCh1, kNone, kProgs1143},
        RouteRow{2, 2, kCh1, kNone, kProgs22}, RouteRow{2, 3, kCh2, kNone, kProgs1166}),
    routeName);

// On opening, a mode the list does not know, such as Portée, selects Duo at index 1 and also
// rewrites the setting to Duo.
TEST(ModePanel, AModeThatIsNoneOfTheListIsShownAndKeptAsDuo) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.session.settings.playMode = "Portée";
  rig.click("cmdMode");
  EXPECT_EQ(rig.view.listIndex("lstListe"), 1);
  EXPECT_EQ(rig.session.settings.playMode, "Duo");
  // Without a recording the list offers no "Audio".
  EXPECT_EQ(rig.view.listCount("lstListe"), 4);
  for (int i = 0; i < rig.view.listCount("lstListe"); ++i) EXPECT_NE(rig.view.listItem("lstListe", i), "Audio");
}

// Follow is the last item: index 3 without a recording and 4 when audioMode 3 adds Audio. Picking
// it sets Suivre, turns the audio flow off and marks the song settings dirty.
TEST(ModePanel, FollowingTheSoloistIsOfferedAfterTheOtherModesAndKept) {
  for (const bool recording : {false, true}) {
    ModesRig rig;
    ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
    auto& st = rig.session.settings;
    if (recording) st.audioMode = 3;
    const int follow = recording ? 4 : 3;
    rig.click("cmdMode");
    ASSERT_EQ(rig.view.listCount("lstListe"), follow + 1) << recording;
    EXPECT_EQ(rig.view.listItem("lstListe", follow), rig.session.messages(1136));
    rig.view.setListIndex("lstListe", follow);
    app::GeneralButton_Click(rig.session, app::kCmdOK);
    EXPECT_EQ(st.playMode, "Suivre");
    EXPECT_FALSE(st.audioFlowOn);
    EXPECT_TRUE(st.songSettingsDirty);
    rig.click("cmdMode");
    EXPECT_EQ(rig.view.listIndex("lstListe"), follow) << "the panel opens on the mode in force";
    // kCmdOK1 closes the panel without applying, leaving the loop's next rig unaffected.
    app::GeneralButton_Click(rig.session, app::kCmdOK1);
  }
}

// A plus typed in the mode list is taken by the panel and moves the layout list. The layout list
// then stays within its first two items, 0 and 1.
TEST(ModePanel, PlusAndMinusMoveTheLayoutChoiceOnlyBetweenItsFirstItems) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.click("cmdMode");
  ASSERT_EQ(rig.view.listIndex("lstCanal"), 0);
  EXPECT_FALSE(rig.type("lstListe", '+'));  // taken by the panel
  EXPECT_EQ(rig.view.listIndex("lstCanal"), 1);
  rig.type("lstCanal", '+');
  EXPECT_EQ(rig.view.listIndex("lstCanal"), 1);
  rig.type("lstCanal", '-');
  EXPECT_EQ(rig.view.listIndex("lstCanal"), 0);
}

// kCmdOK1 discards the mode moved to index 0: the mode stays Duo, nothing is marked dirty and
// focus returns to Play.
TEST(ModePanel, CancelKeepsModeAndLayout) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.click("cmdMode");
  rig.view.setListIndex("lstListe", 0);
  app::GeneralButton_Click(rig.session, app::kCmdOK1);
  EXPECT_EQ(rig.session.settings.playMode, "Duo");
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_FALSE(rig.session.settings.songSettingsDirty);
  EXPECT_EQ(rig.view.focus, "cmdPlay");
}

// For an imported song, picking layout index 1 still ends on AllOn1 with the synth latency cleared
// to 0.
TEST(ModePanel, AnImportedSongAlwaysEndsOnOneChannel) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.session.song.songSource = song::SongSource::Imported;
  rig.session.settings.channelLayout = song::ChannelLayout::Accpt2;
  rig.click("cmdMode");
  rig.pick("lstCanal", 1);
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  EXPECT_EQ(rig.session.settings.channelLayout, song::ChannelLayout::AllOn1);
  EXPECT_EQ(rig.session.settings.synthLatencyMs, 0);
}

// The Audio item exists only with audioMode 3. Choosing it sets audioMode to 2 and turns the flow
// on; choosing Duo afterwards puts audioMode back to 3 and the flow off.
TEST(ModePanel, ChoosingAudioTurnsTheRecordingOnAndDuoTurnsItOff) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  auto& st = rig.session.settings;
  st.audioMode = 3;  // a recording is attached
  rig.click("cmdMode");
  ASSERT_EQ(rig.view.listCount("lstListe"), 5);
  rig.view.setListIndex("lstListe", 3);
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  EXPECT_EQ(st.playMode, "Audio");
  EXPECT_EQ(st.audioMode, 2);
  EXPECT_TRUE(st.audioFlowOn);
  EXPECT_EQ(rig.view.text("lblMode"), "Audio");

  rig.click("cmdMode");
  EXPECT_EQ(rig.view.listIndex("lstListe"), 3);
  rig.view.setListIndex("lstListe", 1);
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  EXPECT_EQ(st.playMode, "Duo");
  EXPECT_EQ(st.audioMode, 3);
  EXPECT_FALSE(st.audioFlowOn);
  EXPECT_EQ(rig.view.text("lblMode"), "Duo");
}

TEST(ModePanel, TwoChannelsRebuildTheLatencyListsAndOneChannelDropsThem) {
  struct Case {
    int layoutIndex;
    bool organ;
    int latencyRuns;
    bool listsKept;
  };
  const Case cases[] = {{0, false, 1, true}, {1, false, 1, true}, {2, false, 0, false},
                        {3, false, 0, false}, {0, true, 0, true}, {2, true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout index " << c.layoutIndex << (c.organ ? " organ" : ""));
    ModesRig rig;
    ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
    int latencyRuns = 0;
    rig.session.loadHooks.AppliquerDifferencelatence = [&](app::Session&) { ++latencyRuns; };
    rig.session.settings.organMode = c.organ;
    rig.session.song.at(5).editExtras().subEventLines = "6;";
    rig.session.song.at(5).editExtras().subEventDelays = "20;";
    rig.click("cmdMode");
    rig.pick("lstCanal", c.layoutIndex);
    app::GeneralButton_Click(rig.session, app::kCmdOK);
    EXPECT_EQ(latencyRuns, c.latencyRuns);
    EXPECT_EQ(rig.session.song.at(5).extras().subEventLines.empty(), !c.listsKept);
    EXPECT_EQ(rig.session.song.at(5).extras().subEventDelays.empty(), !c.listsKept);
  }
}

// In the program panel, screen 12, going from 23 to 1143 negates the latency (40 becomes -40) and
// going back restores 40. A one-channel layout sets it to 0 and offers a single part.
TEST(Layouts, SwappingTheTwoChannelLayoutsFlipsTheLatencyAndOneChannelClearsIt) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  auto& st = rig.session.settings;
  st.synthLatencyMs = 40;
  rig.click("cmdPrgChg");
  ASSERT_EQ(rig.session.screen.screenState, 12);
  rig.pick("lstCanal", 1);  // 1143
  EXPECT_EQ(st.synthLatencyMs, -40);
  EXPECT_EQ(rig.view.items("lstInstrumentSynthe1"),
            (std::vector<std::string>{rig.session.messages(1144), rig.session.messages(1145)}));
  rig.pick("lstCanal", 0);  // back to 23
  EXPECT_EQ(st.synthLatencyMs, 40);
  EXPECT_EQ(st.channelLayout, song::ChannelLayout::Accpt1);
  rig.pick("lstCanal", 2);  // 22
  EXPECT_EQ(st.synthLatencyMs, 0);
  EXPECT_EQ(rig.view.items("lstInstrumentSynthe1"), (std::vector<std::string>{rig.session.messages(1236)}));
  EXPECT_EQ(rig.view.focus, "lstListe");
}

// Entries are a three-digit number counted from 1, then the name. The default layout 23 opens on
// its second melody slot, so program 40 is selected with the list scrolled five rows above it. The
// number box shows 41.
TEST(ProgramPanel, OpensOnTheMelodyProgramOfTheLayout) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  distinctPrograms(rig.session.settings);
  rig.session.settings.programMelody2 = 40;
  rig.click("cmdPrgChg");
  EXPECT_EQ(rig.view.listCount("lstListe"), 128);
  EXPECT_EQ(rig.view.listItem("lstListe", 0), "001Acoustic Grand Piano");
  EXPECT_EQ(rig.view.listItem("lstListe", 40), "041Violin");
  EXPECT_EQ(rig.view.listItem("lstListe", 127), "128Gunshot");
  EXPECT_EQ(rig.view.listIndex("lstListe"), 40);
  EXPECT_EQ(rig.view.listTopIndex("lstListe"), 35);
  EXPECT_EQ(rig.view.listIndex("lstInstrumentSynthe1"), 1);
  EXPECT_EQ(rig.view.text("txtPrgChg"), "41");
  EXPECT_EQ(rig.view.cancelButton, "cmdTriTitre");
}

// Picking part 1 in layout 1143 sends both of the layout's programs at once and selects the
// melody's program, 14, in the instrument list.
TEST(ProgramPanel, APartSendsTheLayoutProgramsAtOnceMelodyOnChannel1For1143) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  distinctPrograms(rig.session.settings);
  rig.click("cmdPrgChg");
  rig.pick("lstCanal", 1);  // 1143
  rig.devices.clearSent();
  rig.pick("lstInstrumentSynthe1", 1);  // "Mld sur Canal 1"
  EXPECT_EQ(rig.view.listIndex("lstListe"), 14);
  EXPECT_EQ(programChanges(rig.devices), kProgs1143);
}

// Each row maps a layout and part to the slot that OK must write, named by a member pointer so one
// loop can check them all.
TEST(ProgramPanel, OkStoresTheInstrumentInTheSlotOfThePartAndStaysOpen) {
  struct Case {
    int layoutIndex, part;
    int song::SongSettings::*slot;
  };
  const Case cases[] = {
      {0, 0, &song::SongSettings::programAccpt1}, {0, 1, &song::SongSettings::programMelody2},
      {1, 0, &song::SongSettings::programAccpt2}, {1, 1, &song::SongSettings::programMelody1},
      {2, 0, &song::SongSettings::programAllOn1}, {3, 0, &song::SongSettings::programAllOn2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout index " << c.layoutIndex << " part " << c.part);
    ModesRig rig;
    ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
    distinctPrograms(rig.session.settings);
    const song::SongSettings before = rig.session.settings;
    rig.click("cmdPrgChg");
    rig.pick("lstCanal", c.layoutIndex);
    rig.pick("lstInstrumentSynthe1", c.part);
    // The list index is 0-based and the box shows 1-based, so index 70 shows 71 and 70 is stored.
    rig.pick("lstListe", 70);
    EXPECT_EQ(rig.view.text("txtPrgChg"), "71");
    app::GeneralButton_Click(rig.session, app::kCmdOK);
    EXPECT_EQ(rig.session.settings.*c.slot, 70);
    EXPECT_TRUE(rig.session.settings.songSettingsDirty);
    EXPECT_EQ(rig.view.text("lblVolume"), rig.session.messages(148));
    EXPECT_EQ(rig.session.screen.screenState, 12);
    // No other slot moved.
    int changed = 0;
    // Counting differences across all six slots against the copy taken before proves exactly one
    // slot moved.
    for (auto slot : {&song::SongSettings::programAllOn1, &song::SongSettings::programAllOn2,
                      &song::SongSettings::programAccpt1, &song::SongSettings::programAccpt2,
                      &song::SongSettings::programMelody1, &song::SongSettings::programMelody2}) {
      changed += rig.session.settings.*slot != before.*slot ? 1 : 0;
    }
    EXPECT_EQ(changed, 1);
  }
}

// An instrument chosen once the song is ready is handed at once to both
// devices to preload (the built-in synthesizer reads its sounds in the
// background then), not left to the program change of the first press.
struct ChosenInstrumentCase {
  const char* name;
  void (*choose)(ModesRig&);
  midi::Instrument expected;  // among what each device is asked to keep
  // Lets gtest print the case name instead of the raw bytes of the struct, whose function pointer
  // it cannot print.
  friend void PrintTo(const ChosenInstrumentCase& c, std::ostream* os) { *os << c.name; }
};

class InstrumentsChosenLate : public ::testing::TestWithParam<ChosenInstrumentCase> {};

// Only preloads made after the choice count. For each device, the latest preload is found by a
// reverse search, and the expected instrument must be among those it is asked to keep.
TEST_P(InstrumentsChosenLate, ArePreloadedWhenChosen) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  distinctPrograms(rig.session.settings);
  const std::size_t before = rig.devices.preloads().size();
  GetParam().choose(rig);
  const auto& preloads = rig.devices.preloads();
  ASSERT_GT(preloads.size(), before);
  for (const int device : {0, 1}) {
    const auto last = std::find_if(preloads.rbegin(), preloads.rend(), [device](const auto& p) { return p.device == device; });
    ASSERT_NE(last, preloads.rend()) << "device " << device;
    const auto& kept = last->instruments;
    EXPECT_NE(std::find(kept.begin(), kept.end(), GetParam().expected), kept.end()) << "device " << device;
  }
}

// The first case stores program 70 for part 1 of layout 23. The second stores a favourite,
// overwrites the second accompaniment slot with 99 and restores 13 with F.
INSTANTIATE_TEST_SUITE_P(
    ProgramPanel, InstrumentsChosenLate,
    ::testing::Values(ChosenInstrumentCase{"OkInTheProgramPanel",
                                           [](ModesRig& rig) {
                                             rig.click("cmdPrgChg");
                                             rig.pick("lstCanal", 0);
                                             rig.pick("lstInstrumentSynthe1", 1);
                                             rig.pick("lstListe", 70);
                                             app::GeneralButton_Click(rig.session, app::kCmdOK);
                                           },
                                           {1, 70}},
                      ChosenInstrumentCase{"FavouriteRestored",
                                           [](ModesRig& rig) {
                                             rig.click("cmdPrgChg");
                                             rig.keyUp(70, 2, "lstListe");  // Ctrl+F stores
                                             rig.session.settings.programAccpt2 = 99;
                                             rig.keyUp(70, 0, "lstListe");  // F brings 13 back
                                           },
                                           {1, 13}}),
    [](const ::testing::TestParamInfo<ChosenInstrumentCase>& info) { return std::string(info.param.name); });

// kCmdTriTitre is the panel's cancel button: it returns to screen 14, focus goes to Play and the
// layout list is hidden.
TEST(ProgramPanel, FermerClosesThePanel) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.click("cmdPrgChg");
  app::GeneralButton_Click(rig.session, app::kCmdTriTitre);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_EQ(rig.view.focus, "cmdPlay");
  EXPECT_FALSE(rig.view.isVisible("lstCanal"));
}

// A letter is refused with a beep, while a digit and Backspace, code 8, pass. 200 is clamped to
// 128 on key up with a second beep, selecting index 127. A Change to 25 alone selects index 24.
TEST(ProgramPanel, TheProgramNumberAcceptsOnlyDigitsUpTo128) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.click("cmdPrgChg");
  EXPECT_FALSE(rig.type("txtPrgChg", 'a'));
  EXPECT_EQ(rig.view.beeps, 1);
  EXPECT_TRUE(rig.type("txtPrgChg", '7'));
  EXPECT_TRUE(rig.type("txtPrgChg", 8));  // Backspace

  rig.view.setText("txtPrgChg", "200");
  rig.session.events.raise("txtPrgChg", app::ControlEvent::Change);
  rig.keyUp('0', 0, "txtPrgChg");
  EXPECT_EQ(rig.view.text("txtPrgChg"), "128");
  EXPECT_EQ(rig.view.beeps, 2);
  EXPECT_EQ(rig.view.listIndex("lstListe"), 127);

  rig.view.setText("txtPrgChg", "25");
  rig.session.events.raise("txtPrgChg", app::ControlEvent::Change);
  EXPECT_EQ(rig.view.listIndex("lstListe"), 24);
}

// With the organ the panel does not open: the screen stays 14 and a single box shows messages 1245
// and 1246.
TEST(ProgramPanel, TheOrganRefusesProgramChanges) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.session.settings.organMode = true;
  rig.click("cmdPrgChg");
  EXPECT_EQ(rig.session.screen.screenState, 14);
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].line(), rig.session.messages(1245) + "|" + rig.session.messages(1246));
}

// Ctrl+F stores the layout and all six programs. After they are changed and the dirty flag
// cleared, F brings back Accpt2 and 13, marks the song dirty and shows layout index 1 with the
// accompaniment's program selected.
TEST(Favourite, CtrlFStoresAndFRestoresLayoutAndPrograms) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  auto& st = rig.session.settings;
  distinctPrograms(st);
  st.channelLayout = song::ChannelLayout::Accpt2;
  rig.click("cmdPrgChg");
  rig.keyUp(70, 2, "lstListe");  // Ctrl+F

  st.channelLayout = song::ChannelLayout::AllOn1;
  st.programAccpt2 = 99;
  st.songSettingsDirty = false;
  rig.keyUp(70, 0, "lstListe");  // F
  EXPECT_EQ(st.channelLayout, song::ChannelLayout::Accpt2);
  EXPECT_EQ(st.programAccpt2, 13);
  EXPECT_EQ(st.programMelody1, 14);
  EXPECT_TRUE(st.songSettingsDirty);
  // The panel shows it: the accompaniment's program, the layout and its parts.
  EXPECT_EQ(rig.view.listIndex("lstListe"), 13);
  EXPECT_EQ(rig.view.listIndex("lstCanal"), 1);
  EXPECT_EQ(rig.view.listItem("lstInstrumentSynthe1", 0), rig.session.messages(1144));
}

// Shift+F, modifier 1, stores too. In the mode panel F only moves the layout list, to index 3, and
// keeps the mode already selected. OK then applies the layout, its program 30 and Accpt.
TEST(Favourite, FInTheModePanelRestoresTheLayoutAndKeepsTheModeChosen) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  auto& st = rig.session.settings;
  st.channelLayout = song::ChannelLayout::AllOn2;
  st.programAllOn2 = 30;
  rig.click("cmdPrgChg");
  rig.keyUp(70, 1, "lstListe");  // Shift+F stores too
  app::GeneralButton_Click(rig.session, app::kCmdTriTitre);
  st.channelLayout = song::ChannelLayout::Accpt1;
  st.programAllOn2 = 0;
  rig.click("cmdMode");
  rig.view.setListIndex("lstListe", 0);  // Accpt
  rig.keyUp(70, 0, "lstListe");
  EXPECT_EQ(rig.view.listIndex("lstCanal"), 3);
  EXPECT_EQ(rig.view.listIndex("lstListe"), 0);
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  EXPECT_EQ(st.channelLayout, song::ChannelLayout::AllOn2);
  EXPECT_EQ(st.programAllOn2, 30);
  EXPECT_EQ(st.playMode, "Accpt");
}

// With no favourite stored, F leaves the default layout, the slot values and the dirty flag as
// they were.
TEST(Favourite, FWithNothingStoredChangesNothing) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  auto& st = rig.session.settings;
  distinctPrograms(st);
  rig.click("cmdPrgChg");
  rig.keyUp(70, 0, "lstListe");
  EXPECT_EQ(st.channelLayout, song::ChannelLayout::Accpt1);
  EXPECT_EQ(st.programAccpt1, 12);
  EXPECT_FALSE(st.songSettingsDirty);
}

// After Accpt on layout 1143 has been played, both settings are forced back to Accpt1 and Duo
// before loading another file. The load must still open with Accpt2 and Accpt.
TEST(LastLayout, TheNextSongFileOpensWithTheLayoutAndModeLastPlayed) {
  ModesRig rig;
  ASSERT_TRUE(rig.load("modes_two_parts.q@n"));
  rig.click("cmdMode");
  rig.view.setListIndex("lstListe", 0);
  rig.pick("lstCanal", 1);
  app::GeneralButton_Click(rig.session, app::kCmdOK);
  rig.space();
  rig.advance(100);
  rig.space();

  rig.session.settings.channelLayout = song::ChannelLayout::Accpt1;
  rig.session.settings.playMode = "Duo";
  ASSERT_TRUE(rig.load("navigation_sections.q@n"));
  EXPECT_EQ(rig.session.settings.channelLayout, song::ChannelLayout::Accpt2);
  EXPECT_EQ(rig.session.settings.playMode, "Accpt");
}

// Every entry starts with its 1-based number in three digits; indexes just outside the range, 128
// and -1, give an empty string.
TEST(Instruments, EveryEntryCarriesItsNumberAndAName) {
  for (int p = 0; p < control::modes::kInstrumentCount; ++p) {
    const std::string entry = control::modes::instrumentEntry(p);
    ASSERT_GT(entry.size(), 3u) << p;
    EXPECT_EQ(std::stoi(entry.substr(0, 3)), p + 1);
  }
  EXPECT_EQ(control::modes::instrumentEntry(128), "");
  EXPECT_EQ(control::modes::instrumentEntry(-1), "");
}

}  // namespace
}  // namespace lyravo
