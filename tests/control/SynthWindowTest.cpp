// The synthesizer set-up on in-memory devices: the device lists, both
// routing modes and what OK stores, the instrument of a row, the latency
// list and its test notes on the virtual clock, and the staff table with
// its "m" key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/RecordingView.h"
#include "../support/SessionRig.h"
#include "control/synth/SynthWindow.h"
#include "synth/StaffRouting.h"

namespace lyravo::test {
namespace {

using control::synth::rowControl;
namespace scr = app::screen;

// Fixture whose session has three in-memory output devices, listed in this order; a song of its
// own with three staves; and the performance screen. The test notes of the latency lists then run
// on the virtual clock, so advance() plays them out.
class SynthWindowTest : public ::testing::Test, protected SessionRig<RecordingView> {
 protected:
  SynthWindowTest() : SessionRig({"Synth A", "Piano B", "Module C"}) {
    auto& song = session.song;
    song.songSource = song::SongSource::Own;
    song.staffCount = 3;
    song.staffList = {0, 1, 2, 3, 101, 102};
    song.staffComposition = "1 chant - 2 piano - 3 piano";
    session.screen.screenState = scr::kPerformance;
    playOnVirtualClock();
  }
  // Events go to the window's own event source, not the session's, so only the synthesizer
  // window's handlers answer them.
  void click(const std::string& control) { window.events.raise(control, app::ControlEvent::Click); }
  // The index is set before the click is raised, so the list's handler reads the new selection, as
  // it would after a real pick.
  void choose(const std::string& list, int index) {
    dialog.setListIndex(list, index);
    click(list);
  }
  // Clearing the two-synthesizer flag before open() makes the window come up in the per-staff
  // layout, the kSynthSetup state, instead of kSynthSetupTwo.
  void toPerStaff() {
    session.app.twoSynthRouting = false;
    window.open();
  }
  std::string message(int n) { return session.messages(n); }

  // The window draws its controls on this separate recorder. Message boxes and the instrument list
  // land on the rig's own view, which is why tests check boxes and lstListe there.
  RecordingView dialog;
  control::synth::SynthWindow window{session, dialog};
};

// Each device appears as its one-based number, two digits wide, then the name. The melody combo
// gets the same entries as the accompaniment combo.
TEST_F(SynthWindowTest, ThreeDevicesAreListedNumberedFromOne) {
  window.open();
  EXPECT_TRUE(dialog.isVisible("frmSynth"));
  EXPECT_EQ(session.screen.screenState, scr::kSynthSetupTwo);
  ASSERT_EQ(dialog.listCount("ComboMidiOutFA"), 3);
  EXPECT_EQ(dialog.listItem("ComboMidiOutFA", 0), "01    -    Synth A");
  EXPECT_EQ(dialog.listItem("ComboMidiOutFA", 1), "02    -    Piano B");
  EXPECT_EQ(dialog.listItem("ComboMidiOutFM(0)", 2), "03    -    Module C");
}

// An imported song gets a single placeholder entry, message 1266, in the melody combo. OK then
// keeps the melody device stored earlier (2) as deviceFM and stores only the accompaniment index.
TEST_F(SynthWindowTest, AnImportedSongOffersNoMelodyDeviceAndKeepsTheOneChosenBefore) {
  session.song.songSource = song::SongSource::Imported;
  session.app.staffDevice[0] = 2;
  window.open();
  ASSERT_EQ(dialog.listCount("ComboMidiOutFM(0)"), 1);
  EXPECT_EQ(dialog.listItem("ComboMidiOutFM(0)", 0), message(1266));
  choose("ComboMidiOutFA", 1);
  click("cmdDaccord");
  EXPECT_FALSE(dialog.isVisible("frmSynth"));
  EXPECT_EQ(session.app.deviceFA, 1);
  EXPECT_EQ(session.app.deviceFM, 2);
  EXPECT_EQ(session.routing.synthDialogResult, "OK");
}

// Cancel must leave deviceFA at its start value 0 and report "Cancel". A second pass with OK
// stores the accompaniment index as deviceFA and the melody index in staffDevice[0].
TEST_F(SynthWindowTest, TwoSynthesizerOkStoresTheDevicesAndCancelChangesNothing) {
  window.open();
  choose("ComboMidiOutFA", 2);
  choose("ComboMidiOutFM(0)", 1);
  click("cmdCancel");
  EXPECT_EQ(session.app.deviceFA, 0);
  EXPECT_EQ(session.routing.synthDialogResult, "Cancel");
  window.open();
  choose("ComboMidiOutFA", 2);
  choose("ComboMidiOutFM(0)", 1);
  click("cmdDaccord");
  EXPECT_EQ(session.app.deviceFA, 2);
  EXPECT_EQ(session.app.staffDevice[0], 1);
  EXPECT_TRUE(session.app.twoSynthRouting);
}

TEST_F(SynthWindowTest, AMelodyDeviceUnpluggedBeforePlayIsSaidOnceAndTheBuiltInSynthesizerPlays) {
  window.open();
  choose("ComboMidiOutFA", 0);
  choose("ComboMidiOutFM(0)", 1);
  click("cmdDaccord");
  // The synthesizer is closed before the unplug so that Ouverture reopens the devices and meets
  // the missing one.
  session.midi().FermerSynthe();
  devices.unplug(1);  // "Piano B" is unplugged: "Module C" becomes device 1
  view.boxes.clear();
  // Reopening shows exactly one box naming the lost device and resets staffDevice[0] to 0. A
  // note-on for channel 2 (status 145) then goes out on device 0.
  session.midi().Ouverture();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_NE(view.boxes[0].text.find("Piano B"), std::string::npos);
  EXPECT_EQ(session.app.staffDevice[0], 0);
  long status = 145, note = 60, velocity = 80;
  devices.clearSent();
  session.midi().EnvoyerMidi(status, note, velocity);
  ASSERT_EQ(devices.sent().size(), 1u);
  EXPECT_EQ(devices.sent()[0].device, 0);
}

// The mode button switches the window to per-staff at once. Cancel must restore two-synthesizer
// routing and the "Duo" play mode.
TEST_F(SynthWindowTest, SwitchingModeAndCancellingKeepsTheRoutingItHad) {
  window.open();
  click("cmdFMFACanal");
  EXPECT_EQ(session.screen.screenState, scr::kSynthSetup);
  EXPECT_FALSE(session.app.twoSynthRouting);
  click("cmdCancel");
  EXPECT_TRUE(session.app.twoSynthRouting);
  EXPECT_EQ(session.settings.playMode, "Duo");
}

// The first OK is refused with message 1256 because no row is ticked as piano. Once a piano is
// ticked, two staves on one device but on different channels are refused with 1280/1281. The
// window stays open and no routing text is written for staff 1.
TEST_F(SynthWindowTest, PerStaffOkRefusesWithoutPianoAndWithTwoChannelsOnOneDevice) {
  toPerStaff();
  click("cmdDaccord");
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes.back().text, message(1256));
  click("chkNpiano(1)");
  choose("lstPorteeCanal(2)", 1);  // staff 2 on channel 2, same device as staff 1
  click("cmdDaccord");
  EXPECT_EQ(view.boxes.back().text, message(1280));
  EXPECT_EQ(view.boxes.back().title, message(1281));
  EXPECT_TRUE(dialog.isVisible("frmSynth"));
  EXPECT_TRUE(session.app.staffRoutingText[1].empty());
}

// The instrument list has 128 entries, and the program number shown is the list index plus one:
// index 40 reads "041Violin" and gives "Instrument = 41". All three rows take it because they
// still share the default channel and device. An index of -1 gives 0, a silent row.
TEST_F(SynthWindowTest, AnInstrumentChosenForRowThreeGoesToTheRowsSharingItsChannelAndDevice) {
  toPerStaff();
  click("chkNpiano(1)");
  click("lblInstrument(3)");
  EXPECT_EQ(session.screen.screenState, scr::kInstrumentList);
  EXPECT_FALSE(dialog.isVisible("frmSynth"));
  ASSERT_EQ(view.listCount("lstListe"), 128);
  view.setListIndex("lstListe", 40);
  EXPECT_EQ(view.listItem("lstListe", 40), "041Violin");
  window.cmdOK();
  EXPECT_EQ(session.screen.screenState, scr::kSynthSetup);
  EXPECT_TRUE(dialog.isVisible("frmSynth"));
  for (int row : {1, 2, 3}) EXPECT_EQ(dialog.text(rowControl("lblInstrument", row)), "Instrument = 41") << row;
  // Nothing chosen: the row is silent.
  click("lblInstrument(3)");
  view.setListIndex("lstListe", -1);
  window.cmdOK();
  EXPECT_EQ(dialog.text(rowControl("lblInstrument", 3)), "Instrument = 0");
}

// Staff 1 is the piano and the reference. Staves 2 and 3 each get their own device and channel,
// staff 3 is moved to the right synthesizer by a right-button release, and every row gets
// instrument index 0.
TEST_F(SynthWindowTest, PerStaffOkStoresRecordsWithLatenciesRaisedAndARightSideStaff) {
  toPerStaff();
  click("chkNpiano(1)");
  // Staves 2 and 3 on their own devices and channels, staff 3 on the right.
  choose("ComboMidiOutFM(2)", 1);
  choose("lstPorteeCanal(2)", 1);
  choose("ComboMidiOutFM(3)", 2);
  choose("lstPorteeCanal(3)", 2);
  app::EventArgs rightButton;
  rightButton.button = 2;
  window.events.raise("lblPortee(3)", app::ControlEvent::MouseUp, rightButton);
  for (int row : {1, 2, 3}) {
    click(rowControl("lblInstrument", row));
    view.setListIndex("lstListe", 0);
    window.cmdOK();
  }
  // Latencies -20 for staff 2 and 35 for staff 3, entered in the list.
  struct Entry {
    int row;
    long latency;
  };
  for (const Entry& e : {Entry{2, -20}, Entry{3, 35}}) {
    click(rowControl("lblPorteeLatence", e.row));
    EXPECT_EQ(session.screen.screenState, scr::kLatencyMeasure);
    // In the per-staff list an item reads 5·index − 1000, so (latency + 1000) / 5 picks it. For
    // example, -20 gives index 196 and 35 gives index 207.
    choose("lstLatencePortee", static_cast<int>((e.latency + 1000) / 5));
    // The test notes are left to finish before OK closes the list.
    advance(1200);  // the test notes run out
    click("cmdDaccord");
    EXPECT_EQ(dialog.text(rowControl("lblPorteeLatence", e.row)), message(1240) + std::to_string(e.latency));
  }
  click("cmdDaccord");
  EXPECT_FALSE(dialog.isVisible("frmSynth"));
  EXPECT_FALSE(session.app.twoSynthRouting);
  EXPECT_EQ(session.settings.playMode, "Portée");
  // Stored latencies are shifted so that the smallest becomes zero. Staff 2's -20 adds 20 to every
  // staff: staff 1 (reference 0) → 20, staff 2 → 0, staff 3 (35) → 55.
  const auto& r = session.routing;
  EXPECT_EQ(r.staffLatencyMs(1), 20);
  EXPECT_EQ(r.staffLatencyMs(2), 0);
  EXPECT_EQ(r.staffLatencyMs(3), 55);
  EXPECT_EQ(r.staffSide(3), synth::kSideRight);
  EXPECT_EQ(session.app.staffRoutingText[3].substr(0, 2), "2*");
  EXPECT_EQ(session.app.staffRoutingText[1], "1*1/1=0+1;0#1");
  // The staff ticked as piano becomes the pedal staff.
  EXPECT_EQ(session.app.pedalStaff, 1);
}

// Rows 2 and 3 share device index 1 and channel index 1, so the latency picked for row 2 is copied
// to row 3. Row 1, the piano, keeps message 1239, and clicking its latency only shows box 1213.
TEST_F(SynthWindowTest, ALatencyChosenForARowGoesToTheOtherRowsOnItsDevice) {
  toPerStaff();
  click("chkNpiano(1)");
  for (int row : {2, 3}) {
    choose(rowControl("ComboMidiOutFM", row), 1);
    choose(rowControl("lstPorteeCanal", row), 1);
  }
  click("lblPorteeLatence(2)");
  choose("lstLatencePortee", (40 + 1000) / 5);
  advance(1200);
  click("cmdDaccord");
  for (int row : {2, 3}) EXPECT_EQ(dialog.text(rowControl("lblPorteeLatence", row)), message(1240) + "40") << row;
  EXPECT_EQ(dialog.text(rowControl("lblPorteeLatence", 1)), message(1239));
  // The piano staff is the reference: its latency is not chosen.
  click("lblPorteeLatence(1)");
  EXPECT_EQ(view.boxes.back().text, message(1213));
}

// Rows 4 and 5 are the low and the high overflow rows of the three-staff song.
const char* const kOverflowRowControls[] = {"lblPortee", "lstPorteeCanal", "lblPorteeLatence", "lblInstrument"};

// Both cases share one fixture, so each one ends with Cancel to close the window before the next
// reopens it. Rows 4 and 5 follow the overflow flag for all four listed controls. Their piano
// checkbox stays hidden either way, while rows 1–3 always show.
TEST_F(SynthWindowTest, TheOverflowRowsShowOnlyWhileTheOrganMenuTicksTheOverflowNotes) {
  struct Case {
    const char* name;
    bool ticked;
  };
  for (const Case c : {Case{"not ticked", false}, Case{"ticked", true}}) {
    SCOPED_TRACE(c.name);
    session.app.overflowNotesOn = c.ticked;
    toPerStaff();
    for (int row : {4, 5}) {
      for (const char* control : kOverflowRowControls) {
        EXPECT_EQ(dialog.isVisible(rowControl(control, row)), c.ticked) << control << " " << row;
      }
      // Only a staff can be the piano.
      EXPECT_FALSE(dialog.isVisible(rowControl("chkNpiano", row))) << row;
    }
    // rfind at position 0 passes only when the label begins with the given text.
    EXPECT_EQ(dialog.text(rowControl("lblPortee", 4)).rfind("Portée débordante basse", 0), 0u);
    EXPECT_EQ(dialog.text(rowControl("lblPortee", 5)).rfind("Portée débordante haute", 0), 0u);
    for (int row : {1, 2, 3}) EXPECT_TRUE(dialog.isVisible(rowControl("lblPortee", row))) << row;
    click("cmdCancel");
  }
}

// Opening the latency list hides the overflow rows. Both returns, after OK on the latency list and
// after the instrument list, must show them again. Instrument index 19 reads back as "Instrument =
// 20".
TEST_F(SynthWindowTest, TheOverflowRowsComeBackWithThePerStaffLayoutAfterTheLatencyListAndTheInstrumentList) {
  session.app.overflowNotesOn = true;
  toPerStaff();
  click("chkNpiano(1)");
  choose("ComboMidiOutFM(2)", 1);
  choose("lstPorteeCanal(2)", 1);
  click("lblPorteeLatence(2)");
  EXPECT_FALSE(dialog.isVisible(rowControl("lblPortee", 4))) << "the latency list takes the window";
  choose("lstLatencePortee", (40 + 1000) / 5);
  advance(1200);
  click("cmdDaccord");
  for (int row : {4, 5}) EXPECT_TRUE(dialog.isVisible(rowControl("lblInstrument", row))) << row;
  click("lblInstrument(5)");
  view.setListIndex("lstListe", 19);
  window.cmdOK();
  for (int row : {4, 5}) EXPECT_TRUE(dialog.isVisible(rowControl("lstPorteeCanal", row))) << row;
  EXPECT_EQ(dialog.text(rowControl("lblInstrument", 5)), "Instrument = 20");
}

// Each right-button release toggles the row's right flag. The row stays visible in both states, so
// it can be toggled back.
TEST_F(SynthWindowTest, AnOverflowRowMovedToTheRightSynthesizerStaysInSightToBeMovedBack) {
  session.app.overflowNotesOn = true;
  toPerStaff();
  app::EventArgs rightButton;
  rightButton.button = 2;
  window.events.raise("lblPortee(5)", app::ControlEvent::MouseUp, rightButton);
  EXPECT_TRUE(dialog.isVisible(rowControl("lblPortee", 5)));
  EXPECT_TRUE(window.rows()[5].right);
  window.events.raise("lblPortee(5)", app::ControlEvent::MouseUp, rightButton);
  EXPECT_FALSE(window.rows()[5].right);
  EXPECT_TRUE(dialog.isVisible(rowControl("lblPortee", 5)));
}

// The two device labels use messages 1184/1185 when overflow notes are on and 271/421 when they
// are off. The window caption stays message 270 in both cases.
TEST_F(SynthWindowTest, WithTheOverflowNotesOnTheTwoDevicesAreNamedAsThePipeAndTheElectronicOrgan) {
  struct Case {
    bool ticked;
    int accompaniment, melody;
  };
  for (const Case c : {Case{false, 271, 421}, Case{true, 1184, 1185}}) {
    session.app.overflowNotesOn = c.ticked;
    window.open();
    EXPECT_EQ(dialog.text("lblMidiOutFA"), message(c.accompaniment)) << c.ticked;
    EXPECT_EQ(dialog.text("lblMidiOutFM"), message(c.melody)) << c.ticked;
    EXPECT_EQ(dialog.text("frmSynth"), message(270));
    click("cmdCancel");
  }
}

// The two-synthesizer list has 401 items running down from 1000 to -1000 in steps of 5. A stored
// 35 ms selects (1000 − 35) / 5 = 193, and the top row is 181 = 193 − 12, which puts the selection
// twelve rows down. OK before any value has been tried is ignored.
TEST_F(SynthWindowTest, TheTwoSynthesizerListRunsFromTheTopAndShowsTheLatencyTwelveDown) {
  session.settings.channelLayout = song::ChannelLayout::Accpt1;
  session.settings.synthLatencyMs = 35;
  session.routing.synthDialogResult = "OK";
  window.afterProgramPanel();
  EXPECT_EQ(session.screen.screenState, scr::kLatencyNote);
  ASSERT_EQ(dialog.listCount("lstLatencePortee"), 401);
  EXPECT_EQ(dialog.listItem("lstLatencePortee", 0), "1000");
  EXPECT_EQ(dialog.listItem("lstLatencePortee", 400), "-1000");
  EXPECT_EQ(dialog.listIndex("lstLatencePortee"), 193);
  EXPECT_EQ(dialog.listItem("lstLatencePortee", 193), "35");
  EXPECT_EQ(dialog.listTopIndex("lstLatencePortee"), 181);
  click("cmdDaccord");  // no value tried yet: nothing happens
  EXPECT_TRUE(dialog.isVisible("frmSynth"));
}

// With every part on one channel no latency can be measured, so the list is empty. OK is ignored,
// and only Cancel closes the window.
TEST_F(SynthWindowTest, WithTheOneChannelLayoutTheListIsEmptyAndOkDoesNothing) {
  session.settings.channelLayout = song::ChannelLayout::AllOn1;
  session.routing.synthDialogResult = "OK";
  window.afterProgramPanel();
  EXPECT_EQ(dialog.listCount("lstLatencePortee"), 0);
  click("cmdDaccord");
  EXPECT_TRUE(dialog.isVisible("frmSynth"));
  click("cmdCancel");
  EXPECT_FALSE(dialog.isVisible("frmSynth"));
}

TEST_F(SynthWindowTest, TheTestNotesSoundTheChosenLatencyApartAndOkStoresIt) {
  session.settings.channelLayout = song::ChannelLayout::Accpt1;
  session.routing.synthDialogResult = "OK";
  window.afterProgramPanel();
  devices.clearSent();
  const long start = clock.nowMs();
  // Index 194 reads 1000 − 5·194 = 30 ms. The channel-1 note-on (144) must come first and the
  // channel-2 note-on (145) about 30 ms later, within 4 ms, followed by one note-off on each
  // channel.
  choose("lstLatencePortee", 200 - 6);  // 30 ms: the melody answers later
  advance(1300);
  std::vector<std::pair<long, int>> ons;  // time, status
  for (const auto& m : devices.sent()) {
    if (m.status == 144 || m.status == 145) ons.emplace_back(m.timeMs - start, m.status);
  }
  ASSERT_EQ(ons.size(), 2u);
  EXPECT_EQ(ons[0].second, 144);
  EXPECT_EQ(ons[1].second, 145);
  EXPECT_NEAR(ons[1].first - ons[0].first, 30, 4);
  int offs = 0;
  for (const auto& m : devices.sent()) offs += (m.status == 128 || m.status == 129) ? 1 : 0;
  EXPECT_EQ(offs, 2);
  click("cmdDaccord");
  EXPECT_EQ(session.settings.synthLatencyMs, 30);
  EXPECT_EQ(session.screen.screenState, scr::kPerformance);
  EXPECT_FALSE(dialog.isVisible("frmSynth"));
}

// The table lists staves on the left side and staves with no side (staff 2, shown "muet"), but not
// the right side's staff 3. That gives four entries: staff 1, the device line under it, staff 2,
// and message 1214.
TEST_F(SynthWindowTest, TheStaffTableListsLeftStavesAndMMutesAndUnmutes) {
  auto& r = session.routing;
  session.app.twoSynthRouting = false;
  r.staffChannel(1) = 1;
  r.staffProgram(1) = 1;
  r.staffSide(1) = synth::kSideLeft;
  r.staffSide(2) = synth::kSideNone;
  r.staffChannel(2) = 2;
  r.staffSide(3) = synth::kSideRight;  // the right synthesizer's staff is not listed
  r.staffChannel(3) = 3;
  window.openStaffTable();
  EXPECT_EQ(session.screen.screenState, scr::kProgramPanel);
  ASSERT_EQ(view.listCount("lstInstrumentSynthe1"), 4);
  // Expected first entry with its fixed-width runs of spaces between staff, channel, program and
  // state.
  const std::string first = "1" + std::string(13, ' ') + "-" + std::string(8, ' ') + "1" + std::string(12, ' ') + "/" +
                            std::string(11, ' ') + "1" + std::string(12, ' ') + "*" + std::string(7, ' ') + "sonore";
  EXPECT_EQ(view.listItem("lstInstrumentSynthe1", 0), first);
  EXPECT_EQ(view.listItem("lstInstrumentSynthe1", 1), "  01    -    Synth A");
  EXPECT_EQ(view.listItem("lstInstrumentSynthe1", 3), message(1214));
  EXPECT_NE(view.listItem("lstInstrumentSynthe1", 2).find(std::string(20, ' ') + "muet"), std::string::npos);

  view.setListIndex("lstInstrumentSynthe1", 0);
  // 'm' on a staff line sets its side to 3 and rewrites the entry to end in "muet". A second 'm'
  // restores kSideLeft and the original text. On a device line, 'm' only moves the selection to
  // the first entry.
  window.staffTableKey('m');
  EXPECT_TRUE(view.listItem("lstInstrumentSynthe1", 0).ends_with(std::string(20, ' ') + "muet"));
  EXPECT_EQ(r.staffSide(1), 3);
  window.staffTableKey('m');
  EXPECT_EQ(view.listItem("lstInstrumentSynthe1", 0), first);
  EXPECT_EQ(r.staffSide(1), synth::kSideLeft);
  // "m" on a device line: the first entry is selected, nothing else changes.
  view.setListIndex("lstInstrumentSynthe1", 1);
  window.staffTableKey('m');
  EXPECT_EQ(view.listIndex("lstInstrumentSynthe1"), 0);
  EXPECT_EQ(r.staffSide(1), synth::kSideLeft);
}

// Muting a sounding staff at once sends controller 123, all notes off, on status 176 + 3, the
// zero-based form of staff channel 4.
TEST_F(SynthWindowTest, MutingAStaffWhileItPlaysSilencesItsChannelAtOnce) {
  auto& r = session.routing;
  session.app.twoSynthRouting = false;
  r.staffChannel(1) = 4;
  r.staffProgram(1) = 1;
  r.staffSide(1) = synth::kSideLeft;
  session.midi().Ouverture();
  window.openStaffTable();
  devices.clearSent();
  view.setListIndex("lstInstrumentSynthe1", 0);
  window.staffTableKey('m');
  ASSERT_FALSE(devices.sent().empty());
  EXPECT_EQ(devices.sent().back().status, 176 + 3);
  EXPECT_EQ(devices.sent().back().data1, 123);
}

}  // namespace
}  // namespace lyravo::test
