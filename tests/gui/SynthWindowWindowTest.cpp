// The synthesizer set-up as the program shows it: the menu opens its own
// window, the musician's clicks on its Qt controls reach the set-up, and OK
// leaves the routing on the in-memory devices and opens the program-change
// panel (the staff table in per-staff routing).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "ProgramRig.h"
#include "control/song/LoadPipeline.h"
#include "support/MidiFileBuilder.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

class SynthWindowInProgram : public ::testing::Test, protected ProgramRig {
 protected:
  SynthWindowInProgram() {
    start();
    const auto loaded = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
    EXPECT_TRUE(loaded.ok()) << loaded.reason;
    session.screen.screenState = app::screen::kPerformance;
  }
  template <class W>
  W* widget(const char* name) {
    return qobject_cast<W*>(program.synthDialog.control(name));
  }
  void openMenu() { session.events.raise("mnuCarte", app::ControlEvent::Click); }
  void press(const char* button) {
    auto* b = widget<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
  }
};

TEST_F(SynthWindowInProgram, TwoSynthesizersChosenInTheWindowAreTheDevicesPlayedOn) {
  openMenu();
  EXPECT_TRUE(program.synthDialog.isVisible("frmSynth"));
  auto* fa = widget<QComboBox>("ComboMidiOutFA");
  auto* fm = widget<QComboBox>("ComboMidiOutFM(0)");
  ASSERT_NE(fa, nullptr);
  ASSERT_NE(fm, nullptr);
  ASSERT_EQ(fa->count(), 2);
  EXPECT_EQ(fa->itemText(1).toStdString(), "02    -    Synth FM");
  fa->setCurrentIndex(1);
  emit fa->activated(1);
  fm->setCurrentIndex(0);
  emit fm->activated(0);
  press("cmdDaccord");
  EXPECT_FALSE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_EQ(session.app.deviceFA, 1);
  EXPECT_EQ(session.app.staffDevice[0], 0);
  EXPECT_EQ(session.screen.screenState, app::screen::kProgramPanel);
  // Closing the program panel offers the latency list right after.
  session.events.raise("cmdTriTitre", app::ControlEvent::Click);
  EXPECT_TRUE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_EQ(session.screen.screenState, app::screen::kLatencyNote);
  press("cmdCancel");
  EXPECT_FALSE(program.synthDialog.isVisible("frmSynth"));
}

TEST_F(SynthWindowInProgram, PerStaffRoutingSetInTheWindowPlaysEachStaffOnItsChannel) {
  ASSERT_GE(session.song.staffCount, 1);
  openMenu();
  press("cmdFMFACanal");
  EXPECT_EQ(session.screen.screenState, app::screen::kSynthSetup);
  auto* piano = widget<QCheckBox>("chkNpiano(1)");
  ASSERT_NE(piano, nullptr);
  piano->click();
  // Every staff plays the piano program on channel 1 of the first device.
  for (long row = 1; row <= session.song.staffCount; ++row) {
    program.synth.instrumentClicked(static_cast<int>(row));
    session.view().setListIndex("lstListe", 0);
    session.events.raise("cmdOK", app::ControlEvent::Click);
  }
  press("cmdDaccord");
  EXPECT_FALSE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_FALSE(session.app.twoSynthRouting);
  EXPECT_EQ(session.settings.playMode, "Portée");
  EXPECT_EQ(session.app.staffRoutingText[1], "1*1/1=0+" + std::to_string(session.song.staffList[1]) + ";0#1");
  // The program-change button now shows the staff table.
  EXPECT_EQ(session.screen.screenState, app::screen::kProgramPanel);
  EXPECT_GE(session.view().listCount("lstInstrumentSynthe1"), 2);
  session.events.raise("cmdOK", app::ControlEvent::Click);

  // Played: the notes reach device 0 on channel 1.
  devices.clearSent();
  session.screen.screenState = app::screen::kPerformance;
  session.events.raise("cmdPlay", app::ControlEvent::Click);
  clock.advance(3000);
  int notes = 0;
  for (const auto& m : devices.sent()) {
    if ((m.status & 0xF0) == 0x90 && m.data2 > 0) {
      ++notes;
      EXPECT_EQ(m.status, 0x90);
      EXPECT_EQ(m.device, 0);
    }
  }
  EXPECT_GT(notes, 0);
}

// A MIDI file's parts in per-staff routing: each row names its part and
// instrument, on the file's channel with the file's program.
TEST_F(SynthWindowInProgram, PerStaffRoutingListsTheMidiFilesPartsWithTheirInstruments) {
  TempFolder folder{"lyravo-synth-parts"};
  const std::string path = (folder.path() / "Flute and drums.mid").string();
  {
    MidiFileBuilder f(1, 480);
    f.track().tempo(0, 500000).end();
    auto& flute = f.track();
    flute.raw(0, {0xFF, 0x03, 0x06, 'M', 'e', 'l', 'o', 'd', 'y'}).raw(0, {0xC0, 73});
    for (int i = 0; i < 8; ++i) flute.noteOn(0, 0, 76, 80).noteOff(480, 0, 76);
    flute.end();
    auto& drums = f.track();  // after the flute's track is whole: a new track may move it
    for (int i = 0; i < 8; ++i) drums.noteOn(0, 9, 36, 90).noteOff(480, 9, 36);
    drums.end();
    f.write(path);
  }
  session.screen.screenState = app::screen::kMidiFileList;
  ASSERT_TRUE(song::loadSongFile(session, path).ok());
  ASSERT_EQ(session.song.midiParts.size(), 2u);
  // The question of the musician's part is answered with the part proposed.
  session.events.raise("cmdOK1", app::ControlEvent::Click);
  ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
  openMenu();
  press("cmdFMFACanal");
  ASSERT_EQ(session.screen.screenState, app::screen::kSynthSetup);
  const std::string melody = program.synthDialog.text("lblPortee(1)");
  EXPECT_NE(melody.find("Melody (Flute)"), std::string::npos) << melody;
  EXPECT_EQ(program.synthDialog.text("lblInstrument(1)").find("74"), program.synthDialog.text("lblInstrument(1)").size() - 2)
      << program.synthDialog.text("lblInstrument(1)");
  EXPECT_EQ(widget<QComboBox>("lstPorteeCanal(1)")->currentIndex(), 0);
  const std::string drums = program.synthDialog.text("lblPortee(2)");
  EXPECT_NE(drums.find("Drums"), std::string::npos) << drums;
  EXPECT_EQ(widget<QComboBox>("lstPorteeCanal(2)")->currentIndex(), 9);
  press("cmdCancel");
}

TEST_F(SynthWindowInProgram, TickingTheOverflowNotesOpensTheWindowWithTheOverflowRowsAndUntickingHidesThem) {
  session.app.twoSynthRouting = false;
  const int low = static_cast<int>(session.song.staffCount) + 1;
  const std::string lowLabel = "lblPortee(" + std::to_string(low) + ")";
  const std::string highLabel = "lblPortee(" + std::to_string(low + 1) + ")";
  // The organ menu's item as the musician chooses it.
  auto* item = program.window.findChild<QAction*>("mnuDebordantes");
  ASSERT_NE(item, nullptr);
  item->trigger();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(session.app.overflowNotesOn);
  ASSERT_TRUE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_EQ(session.screen.screenState, app::screen::kSynthSetup);
  EXPECT_TRUE(program.synthDialog.isVisible(lowLabel));
  EXPECT_TRUE(program.synthDialog.isVisible(highLabel));
  press("cmdCancel");

  item->trigger();
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(session.app.overflowNotesOn);
  openMenu();
  ASSERT_TRUE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_FALSE(program.synthDialog.isVisible(lowLabel));
  EXPECT_FALSE(program.synthDialog.isVisible(highLabel));
  EXPECT_TRUE(program.synthDialog.isVisible("lblPortee(1)"));
  press("cmdCancel");
}

TEST_F(SynthWindowInProgram, AfterPreloadingTheLongLabelOfTheWindowHasItsOwnSizeAgain) {
  // The label at its size on the performance screen without a score.
  const double own = 40;
  program.window.setFontSize("lblLong", own);
  session.loadHooks.JouerSteinberg(session);
  ASSERT_TRUE(session.keyHooks.preloadRunning());
  EXPECT_EQ(program.window.fontSize("lblLong"), 24) << "the progress has its own size";
  for (int s = 0; s < 120 && session.keyHooks.preloadRunning(); ++s) clock.advance(1000);
  ASSERT_FALSE(session.keyHooks.preloadRunning());
  EXPECT_EQ(program.window.fontSize("lblLong"), own);
}

}  // namespace
}  // namespace lyravo::test
