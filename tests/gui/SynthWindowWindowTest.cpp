// The synthesizer set-up as the program shows it: the menu opens its own
// window, the musician's clicks on its Qt controls reach the set-up, and OK
// leaves the routing on the in-memory devices and opens the program-change
// panel (the staff table in per-staff routing).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "ProgramRig.h"
#include "base/TimeOfDay.h"
#include "control/song/LoadPipeline.h"
#include "support/TempFolder.h"
#include "ui/ExportWindow.h"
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
  // A button of the main window (the program panel's Close, the staff
  // table's OK).
  void pressOnMain(const char* button) {
    auto* b = qobject_cast<QAbstractButton*>(program.window.control(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
  }
  // A left click on a label of the window (an instrument or latency label).
  void clickLabel(const std::string& name) {
    auto* l = widget<QLabel>(name.c_str());
    ASSERT_NE(l, nullptr) << name;
    QTest::mouseClick(l, Qt::LeftButton);
  }
  // A value picked in a combo of the window, as the musician's click does.
  void choose(const std::string& combo, int index) {
    auto* c = widget<QComboBox>(combo.c_str());
    ASSERT_NE(c, nullptr) << combo;
    c->setCurrentIndex(index);
    emit c->activated(index);
  }
  // A value of the latency list clicked, then the test notes let sound.
  void clickLatency(const std::string& value) {
    auto* list = widget<QListWidget>("lstLatencePortee");
    ASSERT_NE(list, nullptr);
    const auto found = list->findItems(QString::fromStdString(value), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << value;
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    ASSERT_EQ(list->currentItem(), found.front());
    clock.advance(2000);
  }
  // The instrument `program` (1..128) chosen for a row in the list of the
  // main window, then its OK.
  void chooseInstrument(int row, int instrument) {
    clickLabel(rowName("lblInstrument", row));
    auto* list = qobject_cast<QListWidget*>(program.window.control("lstListe"));
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(instrument - 1);
    pressOnMain("cmdOK");
  }
  static std::string rowName(const char* base, int row) { return std::string(base) + "(" + std::to_string(row) + ")"; }
  std::string shown(const std::string& name) { return program.synthDialog.text(name); }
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

TEST_F(SynthWindowInProgram, ARefusedOkKeepsTheInstrumentsAndThePianoAndTheConfirmedStavesPlay) {
  ASSERT_EQ(session.song.staffCount, 3);
  openMenu();
  press("cmdFMFACanal");
  widget<QCheckBox>("chkNpiano(1)")->click();
  chooseInstrument(2, 74);
  ASSERT_TRUE(program.synthDialog.isVisible("frmSynth"));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(shown(rowName("lblInstrument", row)), "Instrument = 74") << row;
  // Staff 1 alone on channel 2 of the device the others play on channel 1.
  choose("lstPorteeCanal(1)", 1);
  EXPECT_TRUE(widget<QCheckBox>("chkNpiano(1)")->isChecked()) << "the piano stays the piano on its new channel";
  boxes.clear();
  press("cmdDaccord");
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes.front(), session.messages(1280));
  ASSERT_TRUE(program.synthDialog.isVisible("frmSynth"));
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(shown(rowName("lblInstrument", row)), "Instrument = 74") << row;
  EXPECT_TRUE(widget<QCheckBox>("chkNpiano(1)")->isChecked());
  EXPECT_TRUE(session.app.staffRoutingText[1].empty()) << "nothing is applied";

  // The musician puts the other staves on channel 2 as well, and confirms.
  choose("lstPorteeCanal(2)", 1);
  choose("lstPorteeCanal(3)", 1);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(shown(rowName("lblInstrument", row)), "Instrument = 74") << row;
  press("cmdDaccord");
  ASSERT_FALSE(program.synthDialog.isVisible("frmSynth"));
  ASSERT_EQ(session.screen.screenState, app::screen::kProgramPanel);
  // The staff table: every staff sounds.
  const int entries = session.view().listCount("lstInstrumentSynthe1");
  ASSERT_EQ(entries, 6);
  for (int e = 0; e < entries; e += 2) {
    const std::string entry = session.view().listItem("lstInstrumentSynthe1", e);
    EXPECT_NE(entry.find(session.messages(1205)), std::string::npos) << entry;
  }
}

TEST_F(SynthWindowInProgram, BackToTwoSynthesizersTheLatencyListIsConfirmedAndTheRoutingKept) {
  // Per-staff routing set and confirmed in the window.
  openMenu();
  press("cmdFMFACanal");
  widget<QCheckBox>("chkNpiano(1)")->click();
  chooseInstrument(1, 1);
  press("cmdDaccord");
  ASSERT_FALSE(session.app.twoSynthRouting);
  pressOnMain("cmdOK");  // the staff table
  ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
  // Played a while staff by staff.
  pressOnMain("cmdPlay");
  ASSERT_TRUE(session.screen.isPlaying);
  clock.advance(1500);
  pressOnMain("cmdPlay");
  clock.advance(1000);
  ASSERT_FALSE(session.screen.isPlaying);

  // Back to two synthesizers, both on one device.
  openMenu();
  press("cmdFMFACanal");
  ASSERT_EQ(session.screen.screenState, app::screen::kSynthSetupTwo);
  choose("ComboMidiOutFA", 1);
  choose("ComboMidiOutFM(0)", 1);
  press("cmdDaccord");
  ASSERT_EQ(session.screen.screenState, app::screen::kProgramPanel);
  pressOnMain("cmdTriTitre");
  ASSERT_TRUE(program.synthDialog.isVisible("frmSynth"));
  ASSERT_EQ(session.screen.screenState, app::screen::kLatencyNote);
  clickLatency("20");
  // Enter, in the list just clicked, confirms as OK does.
  QTest::keyClick(widget<QListWidget>("lstLatencePortee"), Qt::Key_Return);
  EXPECT_FALSE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_TRUE(session.app.twoSynthRouting);
  EXPECT_NE(session.settings.playMode, "Portée");

  // The window opened again and cancelled: the routing stays as confirmed.
  openMenu();
  EXPECT_EQ(session.screen.screenState, app::screen::kSynthSetupTwo);
  press("cmdCancel");
  EXPECT_TRUE(session.app.twoSynthRouting);
  EXPECT_NE(session.settings.playMode, "Portée");
}

TEST_F(SynthWindowInProgram, AfterTheLatencyListTheChronometerShowsTheSongAndNotTheTimeOfDay) {
  base::FakeTimeOfDay afternoon(15 * 3600 + 32 * 60 + 48);
  session.setTimeOfDay(afternoon);
  // Further in the song, where a measure is shown late by the latency.
  pressOnMain("cmdAvant");
  pressOnMain("cmdAvant");
  const std::string before = program.window.text("lblChronometre");
  openMenu();
  press("cmdDaccord");
  ASSERT_EQ(session.screen.screenState, app::screen::kProgramPanel);
  pressOnMain("cmdTriTitre");
  ASSERT_EQ(session.screen.screenState, app::screen::kLatencyNote);
  clickLatency("20");
  press("cmdDaccord");
  ASSERT_FALSE(program.synthDialog.isVisible("frmSynth"));
  EXPECT_EQ(session.settings.synthLatencyMs, 20);
  const std::string chrono = program.window.text("lblChronometre");
  EXPECT_EQ(chrono.find("15:3"), std::string::npos) << chrono;
  EXPECT_EQ(chrono.substr(0, 8), before.substr(0, 8)) << "the song's length stays on the first line";
}

TEST_F(SynthWindowInProgram, AnExportInWhichNoStaffSoundsSaysSoAndWritesNoFile) {
  // Per-staff routing confirmed without an instrument: every staff is muted.
  openMenu();
  press("cmdFMFACanal");
  widget<QCheckBox>("chkNpiano(1)")->click();
  press("cmdDaccord");
  ASSERT_FALSE(session.app.twoSynthRouting);
  pressOnMain("cmdOK");  // the staff table

  TempFolder dir;
  const std::string path = dir.file("silence.mid");
  ui::ExportWindow exporter(session, &program.window);
  exporter.chooseFile = [&path](const std::string&) { return path; };
  boxes.clear();
  exporter.run();
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_EQ(boxes.front(), session.messages(949));
  EXPECT_FALSE(boxes.front().empty());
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
