// The performance screen a song opens into, in the whole program driven by
// mouse and keys: a MIDI file chosen through File, "Ouvrir *.mid", its folder
// and its list gives the same screen as a song of our own format (lists
// gone, frames and menus usable, labels in their places, the title in the
// bottom bar); and from either screen every button and menu item leads to a
// screen that Escape or its close button leaves.
#include <gtest/gtest.h>

#include <QAction>
#include <string_view>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ProgramRig.h"
#include "WindowHands.h"
#include "app/Lyrics.h"
#include "app/Panels.h"
#include "app/Screens.h"
#include "playback/Scheduler.h"
#include "song/library/DemoSongs.h"
#include "support/MidiFileBuilder.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;
constexpr int kPerformance = app::screen::kPerformance;
constexpr const char* kMidiName = "Two hands.mid";

// The musician's home: the demo songs and, beside them, a MIDI file of two
// tracks; in place before the program is built, since the song library
// takes its drives then.
struct SongHome {
  SongHome() {
    previousHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.path().c_str(), 1);
    song::library::installDemoSongs(fs::path(LYRAVO_DATA_DIR) / "songs", folder());
    MidiFileBuilder f(1, 480);
    f.track().tempo(0, 500000).timeSignature(0, 4, 2).end();
    // One track whole before the next: a new track may move the ones before.
    auto& right = f.track();
    for (int bar = 0; bar < 8; ++bar) {
      for (int beat = 0; beat < 4; ++beat) right.noteOn(0, 0, 72 + beat, 80).noteOff(480, 0, 72 + beat);
    }
    right.end();
    auto& left = f.track();
    for (int bar = 0; bar < 8; ++bar) left.noteOn(0, 1, 48, 70).noteOff(1920, 1, 48);
    left.end();
    f.write((folder() / kMidiName).string());
  }
  ~SongHome() { ::setenv("HOME", previousHome_.c_str(), 1); }
  fs::path folder() const { return song::library::demoSongsFolder(home.path()); }

  TempFolder home{"lyravo-screens"};

 private:
  std::string previousHome_;
};

// What a musician sees of one control: shown, usable, where.
using Look = std::tuple<bool, bool, QRect>;

class SongScreen : public ::testing::Test, protected SongHome, protected ProgramRig {
 protected:
  SongScreen() {
    start();
    program.noteByNote.printing.execDialog = [](QPrintDialog&) { return static_cast<int>(QDialog::Rejected); };
    session.app.songFolder = folder().string() + "/";
    showAt(1280, 800);
  }

  int state() const { return session.screen.screenState; }
  QWidget* w(const char* name) const { return program.window.control(name); }
  bool shown(const char* name) const { return w(name)->isVisibleTo(&program.window); }
  std::string text(const char* name) const { return program.window.text(name); }

  // File, Open, OK on the folder, a click on the song's line, OK.
  void openSong(const std::string& title) {
    ASSERT_TRUE(hands.choose("mnuOuvrir"));
    ASSERT_EQ(state(), app::screen::kFolderChoice);
    hands.click("cmdOK");
    ASSERT_EQ(state(), app::screen::kSongLists);
    int row = -1;
    for (int i = 0; i < program.window.listCount("lstTitre"); ++i) {
      if (program.window.listItem("lstTitre", i).find(title) != std::string::npos) row = i;
    }
    ASSERT_GE(row, 0) << title << " is not listed";
    hands.clickRow("lstTitre", row);
    hands.click("cmdOK1");
  }

  // File, "Ouvrir *.mid", OK on the folder, a click on the file, OK.
  void openMidi() {
    ASSERT_TRUE(hands.choose("mnuOuvertureMid"));
    ASSERT_EQ(state(), app::screen::kMidiFolderChoice);
    hands.click("cmdOK");
    ASSERT_EQ(state(), app::screen::kMidiFileList);
    clickTheMidiFile();
    hands.click("cmdOK1");
    // The musician's part is asked first; OK keeps the part proposed.
    ASSERT_EQ(state(), app::screen::kMusicianPart);
    hands.click("cmdOK");
  }
  // The same up to the question of the musician's part, left open.
  void openMidiToPartChoice() {
    ASSERT_TRUE(hands.choose("mnuOuvertureMid"));
    hands.click("cmdOK");
    ASSERT_EQ(state(), app::screen::kMidiFileList);
    clickTheMidiFile();
    hands.click("cmdOK1");
    ASSERT_EQ(state(), app::screen::kMusicianPart);
  }
  // The list shows the demo score beside the MIDI file the test wrote: the
  // line of the file (the first that is no score).
  void clickTheMidiFile() {
    for (int i = 0; i < program.window.listCount("lstTitre"); ++i) {
      if (program.window.listItem("lstTitre", i).find("Old Hundredth") == std::string::npos) {
        hands.clickRow("lstTitre", i);
        return;
      }
    }
    ADD_FAILURE() << "no MIDI file listed";
  }
  auto* list(const char* name) const { return qobject_cast<QListWidget*>(w(name)); }

  // Every named control of the work area as the musician sees it, and
  // whether each switched menu can be opened.
  std::map<std::string, Look> screen() const {
    std::map<std::string, Look> out;
    for (QWidget* c : program.window.grid()->findChildren<QWidget*>()) {
      const std::string name = c->objectName().toStdString();
      if (name.empty() || program.window.control(name) != c) continue;
      out[name] = {c->isVisibleTo(&program.window), c->isEnabled(), c->geometry()};
    }
    for (std::string_view menu : app::switchedMenus()) {
      out[std::string(menu)] = {true, WindowHands::reachable(program.window.menuItem(menu)), QRect()};
    }
    return out;
  }

  // The differences between two looks of the window, one line each.
  static std::vector<std::string> differences(const std::map<std::string, Look>& a,
                                              const std::map<std::string, Look>& b) {
    std::vector<std::string> out;
    for (const auto& [name, look] : a) {
      const auto it = b.find(name);
      if (it == b.end() || it->second == look) continue;
      const auto& [v1, e1, g1] = look;
      const auto& [v2, e2, g2] = it->second;
      // Where a hidden control waits does not show.
      if (v1 == v2 && e1 == e2 && !v1) continue;
      out.push_back(name + (v1 != v2 ? (v2 ? " shown" : " hidden") : "") + (e1 != e2 ? (e2 ? " enabled" : " disabled") : "") +
                    (g1 != g2 ? " moved" : ""));
    }
    return out;
  }

  WindowHands hands{program.window};
};

TEST_F(SongScreen, AMidiFileOpensIntoThePerformanceScreenOfAnySong) {
  openSong("Jacques");  // Frère Jacques: no score, no interpretation
  ASSERT_EQ(state(), kPerformance);
  const auto ofASong = screen();

  openMidi();
  ASSERT_EQ(state(), kPerformance);
  EXPECT_EQ(session.song.songSource, song::SongSource::Imported);
  EXPECT_EQ(differences(ofASong, screen()), std::vector<std::string>{})
      << "the MIDI song's screen differs from a song's";
  for (const char* gone : {"lstTitre", "cmdTriTitre", "cmdOK1", "dirDirList"}) EXPECT_FALSE(shown(gone)) << gone;
  for (const char* button : {"cmdTempo", "cmdMode", "cmdTranspo", "cmdVelo", "cmdPrgChg", "cmdVolume", "cmdLong", "cmdPlay"}) {
    EXPECT_TRUE(shown(button) && w(button)->isEnabled() && hands.reachable(button)) << button;
  }
  for (const char* menu : {"mnuFichier", "mnuOuvrir", "mnuOuvertureMid", "mnuCarte"}) {
    EXPECT_TRUE(hands.canChoose(menu)) << menu;
  }
  EXPECT_EQ(text("lblTempo"), "120");
  EXPECT_EQ(text("lblMode"), session.settings.playMode);
  EXPECT_EQ(text("lblTranspo"), "0");
  EXPECT_EQ(text("Frame2"), session.messages(166));
  EXPECT_NE(text("lblExecution").find("Two hands"), std::string::npos) << text("lblExecution");
  EXPECT_EQ(text("lblExecution").find("Fr\xC3\xA8re Jacques"), std::string::npos)
      << "the previous song's title stays: " << text("lblExecution");

  // The performance buttons answer: the tempo panel opens and closes.
  hands.click("cmdTempo");
  EXPECT_EQ(state(), app::screen::kTempoChoice);
  hands.key(Qt::Key_Escape);
  EXPECT_EQ(state(), kPerformance);
}

TEST_F(SongScreen, AMidiFileOpenedFirstGivesTheSameScreenAsASongOpenedAfterIt) {
  openMidi();
  ASSERT_EQ(state(), kPerformance);
  const auto ofMidi = screen();
  openSong("Jacques");
  ASSERT_EQ(state(), kPerformance);
  EXPECT_EQ(differences(ofMidi, screen()), std::vector<std::string>{});
  EXPECT_EQ(text("lblExecution").find("Two hands"), std::string::npos) << text("lblExecution");
}

// --- the musician's part and the words --------------------------------------

// The two-track file: part 1 the right hand (channel 1, the higher one, so
// proposed), part 2 the left hand (channel 2). The dialogue proposes part
// 1; the musician takes the left hand, and "accompaniment only" then sends
// none of its notes while the right hand's all leave.
TEST_F(SongScreen, OpeningAMidiFileAsksTheMusiciansPartAndAccompanimentOnlyLeavesItOut) {
  openMidiToPartChoice();
  QListWidget* parts = list("lstListe");
  ASSERT_TRUE(parts->isVisible());
  ASSERT_EQ(parts->count(), 3);  // two parts and "none"
  EXPECT_EQ(parts->currentRow(), 0) << "the proposed part is selected";
  EXPECT_NE(parts->item(0)->text().indexOf("Acoustic Grand Piano"), -1) << parts->item(0)->text().toStdString();
  EXPECT_NE(parts->item(0)->text().indexOf("32 " + QString::fromStdString(session.messages(1210))), -1)
      << parts->item(0)->text().toStdString();
  EXPECT_EQ(parts->item(2)->text().toStdString(), session.messages(1209));
  EXPECT_FALSE(w("cmdPlay")->isEnabled()) << "Play waits for the answer";
  EXPECT_TRUE(hands.reachable("cmdOK") && hands.reachable("cmdOK1")) << "the list covers the buttons";

  hands.clickRow("lstListe", 1);
  hands.click("cmdOK");
  ASSERT_EQ(state(), kPerformance);
  EXPECT_EQ(session.song.musicianPart, 2);
  EXPECT_TRUE(w("cmdPlay")->isEnabled() && hands.reachable("cmdPlay"));

  session.settings.playMode = "Accpt";
  devices.clearSent();
  hands.key(Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  for (int i = 0; i < 200 && session.screen.isPlaying; ++i) clock.advance(100);
  long rightHand = 0, leftHand = 0;
  for (const auto& m : devices.sent()) {
    if ((m.status & 0xF0) != 0x90 || m.data2 == 0) continue;
    if ((m.status & 0x0F) == 0) ++rightHand;
    if ((m.status & 0x0F) == 1) ++leftHand;
  }
  EXPECT_EQ(leftHand, 0) << "the musician's own part sounded";
  EXPECT_EQ(rightHand, 32);
}

// A hymn score: its voice is proposed as the musician's part; played with
// the accompaniment only, the words show and move, the piano holds at the
// fermata of every line's end until the musician's press, and the voice
// never sounds.
TEST_F(SongScreen, AHymnScoreWaitsAtEachFermataForThePressAndShowsItsWords) {
  ASSERT_TRUE(hands.choose("mnuOuvertureMid"));
  hands.click("cmdOK");
  ASSERT_EQ(state(), app::screen::kMidiFileList);
  int row = -1;
  for (int i = 0; i < program.window.listCount("lstTitre"); ++i) {
    if (program.window.listItem("lstTitre", i).find("Old Hundredth") != std::string::npos) row = i;
  }
  ASSERT_GE(row, 0) << "the demo score is listed with the MIDI files";
  hands.clickRow("lstTitre", row);
  hands.click("cmdOK1");
  ASSERT_EQ(state(), app::screen::kMusicianPart);
  EXPECT_EQ(session.song.preselectedPart, 1) << "the voice, which has the words";
  hands.key(Qt::Key_Return);
  ASSERT_EQ(state(), kPerformance);
  ASSERT_EQ(session.song.musicianPart, 1);
  EXPECT_EQ(session.shell.lyrics.shown.after, "Praise God, from whom all blessings flow;");

  session.settings.playMode = "Accpt";
  devices.clearSent();
  hands.key(Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  int presses = 0;
  std::vector<std::string> linesSung;
  for (int i = 0; i < 2000 && session.screen.isPlaying; ++i) {
    clock.advance(50);
    QApplication::processEvents();
    const app::LyricsShown& words = session.shell.lyrics.shown;
    const std::string line = words.before + words.syllable + words.after;
    if (!words.syllable.empty() && (linesSung.empty() || linesSung.back() != line)) linesSung.push_back(line);
    if (session.scheduler().longPause() == playback::LongPause::Waiting) {
      // Held: nothing more leaves while the musician has not pressed.
      const std::size_t sent = devices.sent().size();
      clock.advance(3000);
      QApplication::processEvents();
      EXPECT_EQ(devices.sent().size(), sent) << "the piano went on past a fermata";
      hands.key(Qt::Key_Space);
      ++presses;
    }
  }
  EXPECT_FALSE(session.screen.isPlaying) << "the hymn played to its end";
  EXPECT_EQ(presses, 4) << "one fermata at the end of each line";
  EXPECT_EQ(linesSung, (std::vector<std::string>{"Praise God, from whom all blessings flow;",
                                                  "Praise Him, all creatures here below;",
                                                  "Praise Him above, ye heav'nly host;",
                                                  "Praise Father, Son, and Holy Ghost."}));
  long voice = 0, piano = 0;
  for (const auto& m : devices.sent()) {
    if ((m.status & 0xF0) != 0x90 || m.data2 == 0) continue;
    ((m.status & 0x0F) == 0 ? voice : piano) += 1;
  }
  EXPECT_EQ(voice, 0) << "the musician's own part sounded";
  EXPECT_EQ(piano, 128) << "a bass and a chord of three under each of the 32 notes";
}

// Escape keeps the part proposed; "none" keeps every part as accompaniment.
TEST_F(SongScreen, EscapeKeepsTheProposedPartAndNoneKeepsNoPart) {
  openMidiToPartChoice();
  hands.key(Qt::Key_Escape);
  EXPECT_EQ(state(), kPerformance);
  EXPECT_EQ(session.song.musicianPart, 1);
  openMidiToPartChoice();
  hands.clickRow("lstListe", 2);
  hands.click("cmdOK");
  EXPECT_EQ(state(), kPerformance);
  EXPECT_EQ(session.song.musicianPart, song::kNoPart);
}

// A karaoke file: the words take the photo's place, the line sung with its
// syllable marked and the next line; they move with play and make room
// for a dialogue.
TEST_F(SongScreen, TheWordsOfAKaraokeFileShowAndMoveWithPlay) {
  {
    MidiFileBuilder f(1, 480);
    f.track().tempo(0, 500000).timeSignature(0, 4, 2).end();
    auto& voice = f.track();
    const char* words[] = {"/Fre", "re ", "Jac", "ques ", "\\Dor", "mez ", "vous"};
    for (const char* syllable : words) voice.text(0, syllable).noteOn(0, 0, 72, 80).noteOff(480, 0, 72);
    voice.end();
    fs::remove(folder() / kMidiName);
    f.write((folder() / "Frere Jacques.kar").string());
  }
  openMidi();  // a karaoke file is listed and opens as a MIDI file
  ASSERT_EQ(state(), kPerformance);
  ASSERT_EQ(session.song.lyrics.size(), 2u);
  QWidget* words = w(std::string(app::kLyricsPicture).c_str());
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(words->isVisibleTo(&program.window));
  EXPECT_EQ(text("Frame1"), "Frere Jacques") << "the frame names the song, not the photo the words cover";
  EXPECT_TRUE(hands.reachable("cmdPlay"));
  EXPECT_EQ(session.shell.lyrics.shown.syllable, "");
  EXPECT_EQ(session.shell.lyrics.shown.after, "Frere Jacques");
  EXPECT_EQ(session.shell.lyrics.shown.next, "Dormez vous");

  // Played through: every syllable is marked in its turn, the next line
  // shown below the first one.
  hands.key(Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  std::vector<std::string> marked;
  bool nextShownBeforeDue = false;
  for (int i = 0; i < 60 && session.screen.isPlaying; ++i) {
    clock.advance(100);
    QApplication::processEvents();
    const app::LyricsShown& now = session.shell.lyrics.shown;
    if (!now.syllable.empty() && (marked.empty() || marked.back() != now.syllable)) marked.push_back(now.syllable);
    if (now.before + now.syllable + now.after == "Frere Jacques" && now.next == "Dormez vous") nextShownBeforeDue = true;
  }
  EXPECT_EQ(marked, (std::vector<std::string>{"Fre", "re ", "Jac", "ques", "Dor", "mez ", "vous"}));
  EXPECT_TRUE(nextShownBeforeDue);
  EXPECT_FALSE(session.screen.isPlaying) << "the karaoke song played to its end";
  if (session.screen.isPlaying) hands.key(Qt::Key_Space);
  ASSERT_FALSE(session.screen.isPlaying);

  hands.click("cmdTempo");
  ASSERT_EQ(state(), app::screen::kTempoChoice);
  EXPECT_FALSE(words->isVisibleTo(&program.window)) << "the words stay over a dialogue";
  hands.key(Qt::Key_Escape);
  EXPECT_TRUE(words->isVisibleTo(&program.window));
}

// A MIDI song's interpretation: the part the musician chose and a Long
// passage placed with F7 in the tempo editor are saved with it and come
// back when the file is opened again and the interpretation chosen.
TEST_F(SongScreen, TheChosenPartAndALongPassageOfAMidiSongComeBackWithItsInterpretation) {
  openMidiToPartChoice();
  hands.clickRow("lstListe", 1);
  hands.click("cmdOK");
  ASSERT_EQ(session.song.musicianPart, 2);

  hands.click("cmdTempo");
  ASSERT_EQ(state(), app::screen::kTempoChoice);
  // A press on the choice's mark: a radio button takes only presses on its
  // mark and its words, not on the blank rest of its box, whose centre lies
  // past the words.
  QWidget* editorChoice = w("optAccpt");
  hands.clickAt(editorChoice, QPoint(8, editorChoice->height() / 2));
  hands.click("cmdOK");
  ASSERT_EQ(state(), app::screen::kTempoEditor);
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
  auto longLines = [this] {
    std::vector<std::pair<long, long>> out;  // line, mark
    for (long i = 1; i <= session.song.eventCount; ++i) {
      const auto& e = session.song.at(i);
      if (e.longStartMark != 0) out.emplace_back(i, e.longStartMark);
      if (e.longEndMark != 0) out.emplace_back(i, e.longEndMark);
    }
    return out;
  };
  const auto placed = longLines();
  ASSERT_EQ(placed.size(), 2u) << "F7 places one passage, its start and its end";
  hands.click("cmdLong");
  ASSERT_EQ(state(), kPerformance);

  hands.click("cmdLong");  // "Enregistrer"
  ASSERT_EQ(state(), app::screen::kSaveInterpretation);
  hands.click("cmdOK");
  ASSERT_EQ(state(), kPerformance);
  ASSERT_EQ(session.song.interpretationLetters, "a");

  // Opened again: the interpretation is offered instead of the part question.
  ASSERT_TRUE(hands.choose("mnuOuvertureMid"));
  hands.click("cmdOK");
  clickTheMidiFile();
  hands.click("cmdOK1");
  ASSERT_EQ(state(), app::screen::kInterpretationChoice);
  EXPECT_EQ(session.song.musicianPart, 1) << "the file alone proposes the right hand";
  EXPECT_EQ(longLines().size(), 0u);
  hands.click("cmdOK");
  ASSERT_EQ(state(), kPerformance);
  EXPECT_EQ(session.song.musicianPart, 2);
  EXPECT_EQ(longLines(), placed);
}

// --- the walk ----------------------------------------------------------------

// From the performance screen of a MIDI song and of a song of our own
// format: every button and menu item, then Escape (up to three times, a
// panel may stand on another) or the close button; the performance screen
// must come back with its menus and Play usable.
class Walk : public SongScreen, public ::testing::WithParamInterface<bool> {
 protected:
  void openTheSong() {
    if (GetParam()) {
      openMidi();
    } else {
      openSong("Jacques");
    }
  }
  bool back() const {
    return state() == kPerformance && w("cmdPlay")->isEnabled() && hands.canChoose("mnuFichier") &&
           hands.canChoose("mnuOuvertureMid");
  }
  // Escape, then the close button, until the performance screen is back.
  void leave() {
    // The musician looks at the main window again after a window of its own
    // (the synthesizer set-up) has closed.
    if (QApplication::activeWindow() == nullptr) {
      program.window.activateWindow();
      (void)QTest::qWaitForWindowActive(&program.window);
    }
    for (int i = 0; i < 3 && !back(); ++i) hands.key(Qt::Key_Escape);
    for (const char* close : {"cmdOK1", "cmdTriTitre"}) {
      if (!back() && shown(close) && w(close)->isEnabled()) hands.click(close);
    }
    if (session.screen.isPlaying) hands.key(Qt::Key_Space);
  }
  // After a recorded dead end, the walk goes on from the performance screen.
  void forceBack() {
    app::restorePerformanceScreen(session);
    session.screen.screenState = kPerformance;
    QApplication::processEvents();
  }
};

TEST_P(Walk, EveryButtonAndMenuItemLeadsBackToThePerformanceScreen) {
  openTheSong();
  ASSERT_TRUE(back());
  std::vector<std::string> buttons;
  for (QPushButton* b : program.window.grid()->findChildren<QPushButton*>()) {
    const std::string name = b->objectName().toStdString();
    if (program.window.control(name) == b && b->isVisibleTo(&program.window) && b->isEnabled()) buttons.push_back(name);
  }
  ASSERT_GT(buttons.size(), 10u);
  std::vector<std::string> items;
  for (QAction* a : program.window.findChildren<QAction*>()) {
    const std::string name = a->objectName().toStdString();
    if (name.rfind("mnu", 0) != 0 || a->menu() != nullptr || a->isSeparator() || name == "mnuExit") continue;
    if (WindowHands::reachable(a)) items.push_back(name);
  }
  ASSERT_GT(items.size(), 20u);

  for (const std::string& name : buttons) {
    SCOPED_TRACE(name);
    if (!back()) forceBack();
    QWidget* b = w(name.c_str());
    if (!b->isVisibleTo(&program.window) || !b->isEnabled()) continue;
    hands.click(b);
    leave();
    EXPECT_TRUE(back()) << name << " leads to screen " << state() << ", which neither Escape nor its close button leaves";
  }
  for (const std::string& name : items) {
    SCOPED_TRACE(name);
    if (!back()) forceBack();
    if (!hands.choose(name)) continue;
    leave();
    EXPECT_TRUE(back()) << name << " leads to screen " << state() << ", which neither Escape nor its close button leaves";
  }
}

// The keyboards the musician asked for stand on the performance screen when
// the organ is connected and then left unconnected: the program-change panel
// that follows opens without them, its close button within reach, and they
// come back with the performance screen.
TEST_F(SongScreen, TheProgramPanelAfterTheOrganQuestionOpensWithoutTheKeyboards) {
  openSong("Jacques");
  ASSERT_TRUE(hands.choose("mnuAfficherClaviersPiano"));
  ASSERT_TRUE(shown("picClaviers"));

  ASSERT_TRUE(hands.choose("mnuDecapPrgChg"));  // every question answered OK: not connected
  ASSERT_EQ(state(), app::screen::kProgramPanel);
  EXPECT_FALSE(shown("picClaviers")) << "the keyboards cover the panel";
  EXPECT_TRUE(shown("lstListe"));
  EXPECT_TRUE(shown("cmdTriTitre") && w("cmdTriTitre")->isEnabled());

  hands.key(Qt::Key_Escape);
  EXPECT_EQ(state(), kPerformance);
  EXPECT_TRUE(shown("picClaviers"));
  EXPECT_TRUE(w("cmdPlay")->isEnabled() && hands.canChoose("mnuFichier"));
}

INSTANTIATE_TEST_SUITE_P(MidiAndOwnFormat, Walk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "MidiSong" : "OwnSong"; });

}  // namespace
}  // namespace lyravo::test
