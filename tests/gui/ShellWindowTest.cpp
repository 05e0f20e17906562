// The main window as the musician meets it: start-up, captions in three
// languages, the language file rules, the layout at common screen sizes,
// keys and buttons reaching the engine, and the settings file at closing.
//
// With LYRAVO_SCREENSHOT_DIR=<folder> the window is saved there as
// shell-<width>x<height>.png at each size of the layout test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "WindowRig.h"
#include "app/AppSettingsFile.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "i18n/Language.h"
#include "ui/frmMain.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

// Every control of the layout table and every menu of the window.
const char* const kLayoutControls[] = {
    "Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "lblLyravo", "lblExecution", "cmdTempo",
    "cmdNoteParNote", "cmdTessiture", "cmdMode", "cmdTranspo", "cmdDefault", "cmdVelo", "cmdPrgChg",
    "cmdVolume", "cmdLong", "txtTempoZone", "lblTempo", "lblChronometre", "lblMode", "lblTranspo", "cmdPlay",
    "cmdDebut", "lblDebut", "cmdArriere", "lblArriere", "cmdAvant", "lblAvant", "cmdVers", "lblVers",
    "cmdJpeg", "cmdJpegCachee", "cmdBonAffichage", "lblMvt", "lblPoint", "lblLong", "drvDriveList",
    "dirDirList", "cmdOK", "cmdOK1", "lblVolume", "Image2", "Image1"};
const char* const kMenus[] = {
    "mnuFichier", "mnuOuvrir", "mnuOuvertureMid", "mnuSuiteSongs", "mnuDeleteSuiteChansons", "mnuBarre",
    "mnuExit", "mnuCarte", "mnuMecanic", "mnuOrgan", "mnuViolon", "mnuApprendre", "mnuOuvrirSco", "mnuLangue",
    "mnuFrancais", "mnuFlamand", "mnuAnglais", "mnuAide", "mnuNotesRepet", "mnuPedSustain", "mnuPedSoft",
    "mnuPedDelete", "mnuPedAuto", "mnuAccentTrilles", "mnuAideAccentTrilles", "mnuLatencePed",
    "mnuAfficherClaviers", "mnuDebordantes", "mnuAllongerNotes", "mnuSeparerNotes", "mnuAideOrgue",
    "mnuOctave", "mnuDecapPrgChg", "mnuPianoElectro", "mnuPianoBuffet", "mnuAllongerNotesPiano",
    "mnuSeparerNotesPiano", "mnuAfficherClaviersPiano", "mnuPedMainAide", "mnuRetablirPed",
    "mnuAppliquerPseudoPedale"};

class ShellWindow : public ::testing::Test, protected WindowRig<> {
 protected:
  ShellWindow() {
    // Every message box the window would show is kept in boxes and answered Ok, so no box blocks a
    // test, and the tests can check each box's title, text and buttons afterwards.
    window.messageBoxHook = [this](const ui::frmMain::Box& box) {
      boxes.push_back(box);
      return app::Answer::Ok;
    };
    // The language window that start-up opens is answered by clicking the button named by
    // languageButton. The default cmdLangue1 leaves French, language 0, as the start-up test
    // expects. A missing button fails the test.
    window.modalHook = [this](QDialog& dialog) {
      auto* b = dialog.findChild<QPushButton*>(languageButton.c_str());
      ASSERT_NE(b, nullptr);
      b->click();
    };
    // Both hooks are set before attach and load, so the first box or language window already
    // reaches them.
    window.attach(session);
  }
  ~ShellWindow() override {
    window.hide();
  }

  // Settings are read from and written to a fresh temporary folder, so each test starts without a
  // settings file unless it writes one. processEvents lets the work queued during loading run
  // before the checks.
  void start(const std::string& programFolder = LYRAVO_DATA_DIR) {
    app::ShellOptions options;
    options.programFolder = programFolder;
    options.settingsFolder = publicDir_.path().string();
    options.changeCurrentFolder = false;
    window.load(options);
    QApplication::processEvents();
  }

  // Every caption the musician can read: controls and menus.
  std::map<std::string, std::string> allTexts() const {
    // Keyed by control or menu name, so comparing two maps before and after a language switch
    // names the caption that differs.
    std::map<std::string, std::string> t;
    for (const char* c : kLayoutControls) t[c] = window.text(c);
    for (const char* m : kMenus) t[m] = window.text(m);
    return t;
  }

  // The reference texts: a fresh table filled by i18n::ChargerTaal, which every test compares
  // against as the French captions.
  static i18n::MessageTable french() {
    i18n::MessageTable t;
    i18n::ChargerTaal(t);
    return t;
  }

  // The settings folder given to start; ClosingWritesTheSettingsFile reads Lyravo.lrv back from
  // it, and the preselection test writes one there before start.
  TempFolder publicDir_{"lyravo-public"};
  std::vector<ui::frmMain::Box> boxes;
  // Set before start() to answer the language window differently; the Dutch test uses cmdLangue2.
  std::string languageButton = "cmdLangue1";
};

TEST_F(ShellWindow, StartUpReachesStateZeroWithFrenchCaptions) {
  start();
  const i18n::MessageTable fr = french();
  // Without this guard an empty reference would make every caption comparison below check against
  // empty texts.
  ASSERT_FALSE(fr(250).empty()) << "the French table is empty";
  EXPECT_EQ(session.screen.screenState, 0);
  EXPECT_EQ(session.messages.language, 0);
  for (const char* c : kLayoutControls) EXPECT_NE(window.control(c), nullptr) << c;
  for (const char* m : kMenus) EXPECT_NE(window.menuItem(m), nullptr) << m;

  // Each pair is a control or menu and the message number whose French text it must show.
  const std::pair<const char*, int> captions[] = {
      {"mnuFichier", 250}, {"mnuOuvrir", 245}, {"mnuSuiteSongs", 1186}, {"mnuExit", 248}, {"mnuCarte", 249},
      {"cmdPlay", 256},    {"cmdVers", 264},   {"Frame2", 44},          {"Frame4", 266}, {"Frame5", 267},
      {"lblMvt", 140},     {"lblDebut", 143},  {"lblVolume", 148},      {"cmdJpeg", 448}, {"mnuMecanic", 975},
      {"lblExecution", 147}, {"cmdOK", 255},   {"cmdTriTitre", 262},    {"cmdLong", 246}};
  for (const auto& [control, message] : captions) EXPECT_EQ(window.text(control), fr(message)) << control;
  // The tempo label joins messages 149, 150 and 151 with CRLF line breaks.
  EXPECT_EQ(window.text("lblTempo"), fr(149) + "\r\n" + fr(150) + "\r\n" + fr(151));
  // Message 231 followed by the starting count 0.
  EXPECT_EQ(window.text("lblPoint"), fr(231) + "0");
  EXPECT_EQ(window.text("mnuLangue"), "F/&N/E");
  // Labels draw the access-key marks of their captions as the menus do.
  ASSERT_NE(fr(147).find('&'), std::string::npos);
  EXPECT_FALSE(static_cast<QLabel*>(window.control("lblExecution"))->text().contains('&'));

  // Shown and hidden as the start-up leaves them.
  for (const char* shown : {"Frame1", "Frame2", "Frame4", "Frame5", "lblLyravo", "lblExecution", "lblTempo",
                            "cmdPlay", "lblPoint", "lblLong", "Image1"}) {
    EXPECT_TRUE(window.isVisible(shown)) << shown;
  }
  for (const char* hidden : {"Frame3", "cmdOK", "cmdOK1", "lblVolume", "cmdJpeg", "cmdJpegCachee", "txtTempoZone",
                             "cmdTempo", "lblMode", "lstTitre", "Slider1", "Slider2", "mnuOuvrirSco"}) {
    EXPECT_FALSE(window.isVisible(hidden)) << hidden;
  }
  EXPECT_FALSE(window.isEnabled("cmdPlay"));  // navigation waits for a song
  EXPECT_TRUE(window.isEnabled("Frame2"));
  EXPECT_TRUE(window.isEnabled("mnuLangue"));
  // The window timer is stopped after start-up, with a 4 ms period ready for when it runs.
  EXPECT_EQ(timer.enabled(), false);
  EXPECT_EQ(timer.periodMs(), 4);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ShellWindow, EnglishThenFrenchRestoresEveryFrenchText) {
  start();
  const auto frenchTexts = allTexts();
  window.menuItem("mnuAnglais")->trigger();
  // When the switch fails, the text of the first box shown is printed to explain it.
  ASSERT_EQ(session.messages.language, 2) << (boxes.empty() ? "" : boxes[0].text);
  EXPECT_NE(window.text("mnuFichier"), frenchTexts.at("mnuFichier"));
  EXPECT_NE(window.text("lblMvt"), frenchTexts.at("lblMvt"));

  window.menuItem("mnuFrancais")->trigger();
  EXPECT_EQ(session.messages.language, 0);
  EXPECT_EQ(allTexts(), frenchTexts);
  const i18n::MessageTable fr = french();
  // ASSERT stops at the first differing message number, so a wrong table reports one message
  // rather than all of them.
  for (int n = 1; n <= i18n::kMessageCount; ++n) ASSERT_EQ(session.messages(n), fr(n)) << "message " << n;
}

TEST_F(ShellWindow, DutchChosenAtStartShowsDutchCaptions) {
  languageButton = "cmdLangue2";
  start();
  EXPECT_EQ(session.messages.language, 1);
  EXPECT_NE(window.text("mnuFichier"), french()(250));
  EXPECT_EQ(window.text("mnuFichier"), session.messages(250));
}

TEST_F(ShellWindow, MissingLanguageFileShowsThreeLinesAndChangesNothing) {
  // An empty program folder holds no lang folder, so choosing English cannot find its translation
  // file.
  const TempFolder program("lyravo-program");
  start(program.path().string());
  const auto before = allTexts();
  boxes.clear();
  window.menuItem("mnuAnglais")->trigger();
  // Exactly one box, with only an Ok button; the language stays French and no caption changes.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "English captions");
  EXPECT_EQ(boxes[0].text,
            "We are looking for the translation file. \r\nWe have not found it.\r\nWe will not make the translation. ");
  EXPECT_EQ(boxes[0].buttons, app::Buttons::Ok);
  EXPECT_EQ(session.messages.language, 0);
  EXPECT_EQ(allTexts(), before);
}

TEST_F(ShellWindow, ShortLanguageFileReplacesOnlyWhatItHoldsAndKeepsTheLanguage) {
  const TempFolder program("lyravo-program");
  fs::create_directories(program / "lang");
  {
    // Three quoted records separated by CRLF, for messages 1 to 3; binary mode keeps the CRLF
    // bytes as written on every platform.
    std::ofstream out(program / "lang" / "qnpcTaal.nl", std::ios::binary);
    out << "\"Een\"\r\n\"Twee\"\r\n\"Drie\"\r\n";
  }
  start(program.path().string());
  const auto before = allTexts();
  const i18n::MessageTable fr = french();
  boxes.clear();
  window.menuItem("mnuFlamand")->trigger();
  // The short file loads without any box: messages 1 to 3 take the Dutch texts, messages 4 and 250
  // keep the French ones, and the language number stays 0.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(session.messages(1), "Een");
  EXPECT_EQ(session.messages(3), "Drie");
  EXPECT_EQ(session.messages(4), fr(4));
  EXPECT_EQ(session.messages(250), fr(250));
  EXPECT_EQ(session.messages.language, 0);
  EXPECT_EQ(allTexts(), before);  // no caption refresh
}

// Splits a settings file at CRLF into records. Each record must be wrapped in double quotes, and
// the quotes are stripped. A last line without CRLF runs to the end of the file, and an empty file
// gives no records.
std::vector<std::string> readRecords(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string all = ss.str();
  std::vector<std::string> records;
  std::size_t from = 0;
  while (from < all.size()) {
    std::size_t end = all.find("\r\n", from);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(from, end - from);
    EXPECT_GE(line.size(), 2u);
    EXPECT_EQ(line.front(), '"');
    EXPECT_EQ(line.back(), '"');
    records.push_back(line.substr(1, line.size() - 2));
    // Skips the two CRLF bytes. After a last line without CRLF, end is the size, so from passes it
    // and the loop ends.
    from = end + 2;
  }
  return records;
}

TEST_F(ShellWindow, ClosingWritesTheSettingsFile) {
  start();
  // These values are set just before closing so that they can be found in the written file. For
  // example, staffDevice[1] = 3 is expected back as record 2, "3Multipiste".
  session.app.twoSynthRouting = false;
  session.song.staffCount = 1;
  session.app.staffDevice[1] = 3;
  session.app.songFolder = "/home/music";
  window.menuItem("mnuExit")->trigger();
  QApplication::processEvents();
  const auto records = readRecords(publicDir_ / "Lyravo.lrv");
  // A single staff with two-synth routing off is expected to give exactly 20 records.
  ASSERT_EQ(records.size(), 20u);
  EXPECT_EQ(records[0], "0");
  EXPECT_EQ(records[2], "3Multipiste");
  EXPECT_EQ(records[3], "0Multipiste");
  EXPECT_EQ(records[4], "0Multipiste");
  EXPECT_EQ(records[5], "/home/music");
  EXPECT_EQ(records[6], std::to_string(session.app.pictureNumber) + "frt1");
  EXPECT_EQ(records[17], "DebutPortee");
  EXPECT_EQ(records[18], "1-1/0");  // no routing records: the end follows
  EXPECT_EQ(records[19], "FinPortee");
  // Qualified because the window's own isVisible takes a control name and hides the base QWidget
  // one; this asks whether the window itself is still shown.
  EXPECT_FALSE(window.QWidget::isVisible());
}

// The musician who chose English last time starts again with English
// chosen: Enter in the language window keeps it.
TEST_F(ShellWindow, TheLanguageWindowPreselectsTheLanguageOfTheLastRun) {
  // A settings file written before start-up. Its first record, 2, matches the language number that
  // choosing mnuAnglais gives in the English test.
  ASSERT_TRUE(app::writeRecordFile((publicDir_ / "Lyravo.lrv").string(), {"2", "0//1##0==40+64-40$64(40)64"}));
  bool englishDefault = false;
  // The dialog is shown and events are processed, so its default button and focus are real. The
  // hook then records whether cmdLangue3 is the default and presses Return. English being chosen
  // afterwards shows that Return pressed that default.
  window.modalHook = [&](QDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    auto* english = dialog.findChild<QPushButton*>("cmdLangue3");
    ASSERT_NE(english, nullptr);
    englishDefault = english->isDefault();
    QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Return);
  };
  start();
  EXPECT_TRUE(englishDefault);
  EXPECT_EQ(session.messages.language, i18n::kEnglish);
  EXPECT_EQ(window.text("mnuFichier"), session.messages(250));
  EXPECT_NE(window.text("mnuFichier"), french()(250));
}

TEST_F(ShellWindow, PictureOfTheRunIsTheOneAfterTheLastRun) {
  // Start-up takes the picture number after the stored one, 101 giving 102, and Image1 gets a
  // picture.
  session.app.pictureNumber = 101;
  start();
  EXPECT_EQ(session.app.pictureNumber, 102);
  auto* image = qobject_cast<QLabel*>(window.control("Image1"));
  ASSERT_NE(image, nullptr);
  EXPECT_FALSE(image->pixmap().isNull());
}

TEST_F(ShellWindow, ButtonsAndKeysReachTheEngine) {
  start();
  // A screen handler registered for screen state 4 that counts cmdOK1 presses. The click must
  // reach the handler of the current state and also reset currentLine from 30 to 1.
  struct Lists : app::ScreenHandler {
    int ok1 = 0;
    void cmdOK1() override { ++ok1; }
  } lists;
  session.screens.add(4, &lists);
  session.screen.screenState = 4;
  session.song.currentLine = 30;
  window.setVisible("cmdOK1", true);
  static_cast<QPushButton*>(window.control("cmdOK1"))->click();
  EXPECT_EQ(lists.ok1, 1);
  EXPECT_EQ(session.song.currentLine, 1);

  // The window sees a key first; a handler that takes it keeps it from the
  // focused control.
  std::vector<std::string> seen;
  // The window handler marks only key code 32 (space) as handled. Space therefore stops at the
  // window, while F5 (code 116) goes on to the focused list, giving the three entries expected
  // below.
  session.events.on("frmMain", app::ControlEvent::KeyDown, [&](app::EventArgs& a) {
    seen.push_back("window " + std::to_string(a.keyCode));
    a.handled = a.keyCode == 32;
  });
  session.events.on("lstTitre", app::ControlEvent::KeyDown,
                    [&](app::EventArgs& a) { seen.push_back("list " + std::to_string(a.keyCode)); });
  window.setVisible("lstTitre", true);
  window.activateWindow();
  window.setFocus("lstTitre");
  QTest::keyClick(window.control("lstTitre"), Qt::Key_Space);
  QTest::keyClick(window.control("lstTitre"), Qt::Key_F5);
  EXPECT_EQ(seen, (std::vector<std::string>{"window 32", "window 116", "list 116"}));
  session.screens.remove(&lists);
}

// With cmdOK as default button and cmdTriTitre as cancel button, Return and Escape pressed on the
// focused list must each click one of them exactly once.
TEST_F(ShellWindow, EnterAndEscapePressTheDefaultAndCancelButtons) {
  start();
  int ok = 0, cancel = 0;
  session.events.on("cmdOK", app::ControlEvent::Click, [&](app::EventArgs&) { ++ok; });
  session.events.on("cmdTriTitre", app::ControlEvent::Click, [&](app::EventArgs&) { ++cancel; });
  for (const char* b : {"cmdOK", "cmdTriTitre", "lstTitre"}) window.setVisible(b, true);
  window.setDefaultButton("cmdOK");
  window.setCancelButton("cmdTriTitre");
  window.setFocus("lstTitre");
  QTest::keyClick(window.control("lstTitre"), Qt::Key_Return);
  QTest::keyClick(window.control("lstTitre"), Qt::Key_Escape);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(cancel, 1);
}

// The same fixture, run once for each window size given at instantiation.
class ShellLayout : public ShellWindow, public ::testing::WithParamInterface<QSize> {};

// At each screen size every visible control lies inside its frame, no two
// visible buttons overlap, and every button caption is shown whole.
TEST_P(ShellLayout, NothingClippedOrOverlapping) {
  start();
  const QSize size = GetParam();
  // A maximized window would ignore resize, so the state is cleared first.
  window.setWindowState(Qt::WindowNoState);
  window.resize(size);
  QApplication::processEvents();
  // State 0 is the start-up screen; state 14 is reached through the same calls that end a song's
  // loading.
  for (int state : {0, 14}) {
    if (state == 14) {
      // The performance screen as the end of a song loading leaves it.
      app::Cacher(session);
      app::Photo(session);
      app::EnableFrame2(session);
      app::EnableFrame4(session);
      app::EnableMenu(session);
      QApplication::processEvents();
      ASSERT_EQ(session.screen.screenState, 14);
    }
    std::vector<QWidget*> buttons;
    for (const auto* w : window.grid()->findChildren<QWidget*>()) {
      // Hidden and unnamed widgets are skipped, and so is the viewport widget Qt creates inside
      // scroll areas.
      if (!w->isVisibleTo(&window) || w->objectName().isEmpty() || w->objectName() == "qt_scrollarea_viewport") {
        continue;
      }
      const QWidget* parent = w->parentWidget();
      // Controls placed directly on the grid are measured against its whole rectangle; controls
      // inside a frame must stay within the frame's contents, clear of its border.
      const QRect room = parent == window.grid() ? parent->rect() : parent->contentsRect();
      EXPECT_TRUE(room.contains(w->geometry()))
          << w->objectName().toStdString() << " leaves its frame at " << size.width() << "x" << size.height();
      if (auto* b = qobject_cast<const QPushButton*>(w)) {
        buttons.push_back(const_cast<QWidget*>(w));
        QFontMetrics fm(b->font());
        // Access-key marks are not drawn, so they are removed before measuring; each line of a
        // multi-line caption must fit the button's width on its own.
        for (const QString& line : QString(b->text()).remove('&').split('\n')) {
          EXPECT_LE(fm.horizontalAdvance(line), b->width())
              << b->objectName().toStdString() << " cuts \"" << line.toStdString() << "\"";
        }
      }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        // Geometry is relative to the parent, so only buttons sharing a parent are compared for
        // overlap.
        if (buttons[i]->parentWidget() != buttons[j]->parentWidget()) continue;
        EXPECT_FALSE(buttons[i]->geometry().intersects(buttons[j]->geometry()))
            << buttons[i]->objectName().toStdString() << " overlaps " << buttons[j]->objectName().toStdString();
      }
    }
    // One picture for each size and state, with the state number in the file name.
    if (const char* dir = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
      window.grab().save(QString("%1/shell-%2x%3-state%4.png").arg(dir).arg(size.width()).arg(size.height()).arg(state));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ShellLayout,
                         ::testing::Values(QSize(1280, 800), QSize(1920, 1080), QSize(1024, 768)),
                         [](const auto& info) {
                           // Test names read like 1280x800.
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace lyravo::test
