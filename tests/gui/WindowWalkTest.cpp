// The window as a new musician meets it, driven by real mouse presses and
// keys: every button and menu item of the performance screen opens a screen
// whose controls can be read and clicked and that Escape or its close button
// leaves; the song lists agree on the song clicked; every caption and list
// text fits its control in three languages at two screen sizes.
//
// With LYRAVO_SCREENSHOT_DIR=<folder> the screens of the fit test are saved
// there as fit-<language>-<width>x<height>-<screen>.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TextFit.h"
#include "WindowRig.h"
#include "support/TempFolder.h"
#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "control/modes/Modes.h"
#include "control/navigation/Navigation.h"
#include "control/song/Library.h"
#include "control/song/LoadPipeline.h"
#include "control/song/SongScreens.h"
#include "song/library/DemoSongs.h"
#include "ui/frmMain.h"
#include "ui/print/NoteListPrint.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPerformance = 14;

// The program as main.cpp assembles it, on in-memory devices, with a song
// folder of its own (the demo songs) under a temporary home.
class Program : public ::testing::Test, protected WindowRig<> {
 protected:
  Program() {
    fs::create_directories(home());
    window.messageBoxHook = [this](const ui::frmMain::Box& box) {
      boxes.push_back(box.text);
      // The answer that changes least.
      switch (box.buttons) {
        case app::Buttons::OkCancel:
        case app::Buttons::YesNoCancel: return app::Answer::Cancel;
        case app::Buttons::YesNo: return app::Answer::No;
        default: return app::Answer::Ok;
      }
    };
    window.inputBoxHook = [](const std::string&, const std::string&, const std::string&) { return std::string(); };
    window.modalHook = [](QDialog& dialog) { dialog.reject(); };
    window.attach(session);
    song::library::DriveEnvironment env;
    env.systemRoot = root_.path();
    env.homes = {home()};
    env.mountsFile = root_ / "no-mounts";
    env.demoSource = fs::path(LYRAVO_DATA_DIR) / "songs";
    env.demoTarget = song::library::demoSongsFolder(home());
    library = std::make_unique<song::library::Library>(session, env);
    modes = std::make_unique<control::modes::ModesPanels>(session);
    navigation = std::make_unique<control::navigation::Navigation>(session);
    noteByNote = std::make_unique<ui::print::NoteByNoteWindow>(session, &window);
    noteByNote->printing.execDialog = [](QPrintDialog&) { return static_cast<int>(QDialog::Rejected); };
    control::notebynote::connectNavigation(noteByNote->npn, *navigation);
    songScreens = song::installSongScreens(session);
    app::ShellOptions options;
    options.programFolder = LYRAVO_DATA_DIR;
    options.changeCurrentFolder = false;
    window.load(options);
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 800);
    QApplication::processEvents();
  }
  ~Program() override {
    window.hide();
    songScreens.reset();
    noteByNote.reset();
    navigation.reset();
    modes.reset();
    library.reset();
  }

  fs::path home() const { return root_ / "home" / "ann"; }
  fs::path songFolder() const { return song::library::demoSongsFolder(home()); }
  int state() const { return session.screen.screenState; }
  QListWidget* list(const char* name) { return qobject_cast<QListWidget*>(window.control(name)); }

  // The widget a press at the centre of `w` lands on.
  QWidget* underCentre(QWidget* w) {
    return window.childAt(w->mapTo(&window, w->rect().center()));
  }
  bool reachable(QWidget* w) {
    QWidget* hit = underCentre(w);
    return hit == w || w->isAncestorOf(hit);
  }
  // A real press and release at a point of `w`, delivered to whatever lies
  // there, as the mouse would.
  void clickAt(QWidget* w, QPoint at) {
    const QPoint inWindow = w->mapTo(&window, at);
    QWidget* hit = window.childAt(inWindow);
    ASSERT_NE(hit, nullptr);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, inWindow));
    QApplication::processEvents();
  }
  void click(QWidget* w) { clickAt(w, w->rect().center()); }
  void clickRow(QListWidget* l, int row) {
    l->scrollToItem(l->item(row));
    const QPoint inViewport = l->visualItemRect(l->item(row)).center();
    clickAt(l, l->viewport()->mapTo(l, inViewport));
  }
  void escape() {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || target->window() != &window) target = &window;
    QTest::keyClick(target, Qt::Key_Escape);
    QApplication::processEvents();
  }

  // Every named control the musician sees now.
  std::vector<QWidget*> shownControls() {
    std::vector<QWidget*> out;
    for (QWidget* w : window.grid()->findChildren<QWidget*>()) {
      const QString name = w->objectName();
      if (name.isEmpty() || name.startsWith("qt_") || window.control(name.toStdString()) != w) continue;
      if (w->isVisibleTo(&window)) out.push_back(w);
    }
    return out;
  }

  // The screen shown: controls inside their frames, and every button that
  // can be pressed answers a press at its centre.
  void expectUsable(const std::string& where) {
    for (QWidget* w : shownControls()) {
      const QWidget* parent = w->parentWidget();
      const QRect room = parent == window.grid() ? parent->rect() : parent->contentsRect();
      const QRect at = w->geometry();
      EXPECT_TRUE(room.contains(at)) << where << ": " << w->objectName().toStdString() << " at " << at.x() << ","
                                     << at.y() << " " << at.width() << "x" << at.height()
                                     << " is cut by its frame (room " << room.width() << "x" << room.height()
                                     << " from " << room.y() << ")";
      if (qobject_cast<QAbstractButton*>(w) != nullptr && w->isEnabled()) {
        EXPECT_TRUE(reachable(w)) << where << ": " << w->objectName().toStdString()
                                  << " does not answer a press at its centre (it lands on "
                                  << underCentre(w)->objectName().toStdString() << ")";
      }
    }
  }

  void openDemoSong(const std::string& file) {
    song::library::installDemoSongs(fs::path(LYRAVO_DATA_DIR) / "songs", songFolder());
    session.screen.screenState = 4;
    ASSERT_TRUE(song::loadSongFile(session, (songFolder() / file).string()).ok());
    QApplication::processEvents();
    ASSERT_EQ(state(), kPerformance);
  }

  // The way the README describes: File, Open, click "Lyravo", the Right
  // arrow, click "Songs".
  void openListsAsTheReadmeSays() {
    window.menuItem("mnuOuvrir")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(state(), 3);
    QListWidget* folders = list("dirDirList");
    const auto lyravo = folders->findItems("Lyravo", Qt::MatchEndsWith);
    ASSERT_FALSE(lyravo.isEmpty());
    clickRow(folders, folders->row(lyravo.first()));
    // The click gave the list the keyboard, as on a desktop where the window
    // is the active one.
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    folders->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(folders, Qt::Key_Right);
    QApplication::processEvents();
    const auto songs = folders->findItems("Songs", Qt::MatchEndsWith);
    ASSERT_FALSE(songs.isEmpty());
    clickRow(folders, folders->row(songs.first()));
    ASSERT_EQ(state(), 4) << "a single click on a folder without subfolders opens its song list";
  }

  // The way back when a screen offers none: what the end of a loading does.
  void forceBackToPerformance() {
    app::Cacher(session);
    app::Photo(session);
    app::EnableFrame2(session);
    app::EnableFrame4(session);
    app::EnableMenu(session);
    session.screen.screenState = kPerformance;
    QApplication::processEvents();
  }

  // Leaves the screen shown with Escape, up to three times (a panel may
  // stand on another), and says whether the performance screen is back.
  bool leave() {
    for (int i = 0; i < 3 && state() != kPerformance; ++i) escape();
    return state() == kPerformance;
  }

  TempFolder root_{"lyravo-window"};
  std::vector<std::string> boxes;
  std::unique_ptr<song::library::Library> library;
  std::unique_ptr<control::modes::ModesPanels> modes;
  std::unique_ptr<control::navigation::Navigation> navigation;
  std::unique_ptr<ui::print::NoteByNoteWindow> noteByNote;
  std::unique_ptr<song::SongScreens> songScreens;
};

using WindowWalk = Program;

TEST_F(WindowWalk, EveryButtonOfThePerformanceScreenOpensAUsableScreenAndEscapeLeavesIt) {
  openDemoSong("Plaisir d'amour.q@n");
  std::vector<std::string> buttons;
  for (QWidget* w : shownControls()) {
    if (qobject_cast<QPushButton*>(w) != nullptr && w->isEnabled()) buttons.push_back(w->objectName().toStdString());
  }
  ASSERT_GT(buttons.size(), 8u);
  for (const std::string& name : buttons) {
    SCOPED_TRACE(name);
    if (state() != kPerformance) forceBackToPerformance();
    QWidget* button = window.control(name);
    if (!button->isVisibleTo(&window) || !button->isEnabled()) continue;
    EXPECT_TRUE(reachable(button)) << name << " does not answer a press at its centre";
    click(button);
    expectUsable(name);
    EXPECT_TRUE(leave()) << name << " leads to screen " << state() << ", which Escape does not leave";
  }
}

TEST_F(WindowWalk, EveryMenuItemOfThePerformanceScreenIsUsableAndLeadsBack) {
  openDemoSong("Plaisir d'amour.q@n");
  std::vector<QAction*> items;
  for (QAction* a : window.findChildren<QAction*>()) {
    const QString name = a->objectName();
    if (!name.startsWith("mnu") || a->menu() != nullptr || a->isSeparator() || name == "mnuExit") continue;
    items.push_back(a);
  }
  ASSERT_GT(items.size(), 20u);
  for (QAction* a : items) {
    const std::string name = a->objectName().toStdString();
    SCOPED_TRACE(name);
    if (state() != kPerformance) forceBackToPerformance();
    if (!a->isVisible() || !a->isEnabled()) continue;
    a->trigger();
    QApplication::processEvents();
    expectUsable(name);
    EXPECT_TRUE(leave()) << name << " leads to screen " << state() << ", which Escape does not leave";
  }
}

TEST_F(WindowWalk, TheTempoPanelShowsItsListAndLeadsBack) {
  openDemoSong("Plaisir d'amour.q@n");
  click(window.control("cmdTempo"));
  ASSERT_EQ(state(), app::screen::kTempoChoice);
  for (const char* shown : {"optDuo", "optAccpt", "cmdOK", "cmdOK1"}) {
    EXPECT_TRUE(window.control(shown)->isVisibleTo(&window)) << shown;
  }
  click(window.control("cmdOK"));  // the general tempo
  ASSERT_EQ(state(), app::screen::kTempoList);
  QListWidget* tempos = list("lstChoix");
  ASSERT_TRUE(tempos->isVisibleTo(&window));
  ASSERT_TRUE(tempos->currentItem() != nullptr);
  EXPECT_EQ(tempos->currentItem()->text(), "120");
  expectUsable("tempo list");
  const int row = tempos->currentRow() - 12;  // a faster tempo, picked with the mouse
  clickRow(tempos, row);
  click(window.control("cmdOK"));
  EXPECT_EQ(state(), kPerformance);
  EXPECT_EQ(session.settings.songTempo, 400 - row);

  click(window.control("cmdTempo"));
  escape();
  EXPECT_EQ(state(), kPerformance) << "Escape closes the tempo panel";
  EXPECT_EQ(session.settings.songTempo, 400 - row) << "and changes nothing";
}

// --- the song lists --------------------------------------------------------

class SongListClicks : public Program {
 protected:
  const song::library::CatalogueEntry& entry(int row) const {
    return session.catalogue.entries[static_cast<std::size_t>(row)];
  }
  // Both lists, the footer and the selection agree on the song of `row`.
  void expectOneSong(int row) {
    EXPECT_EQ(list("lstTitre")->currentRow(), row);
    EXPECT_EQ(list("lstAuteur")->currentRow(), row);
    EXPECT_TRUE(list("lstTitre")->item(row)->isSelected());
    EXPECT_TRUE(list("lstAuteur")->item(row)->isSelected());
    EXPECT_NE(window.text("lblExecution").find(entry(row).file), std::string::npos) << window.text("lblExecution");
  }
};

TEST_F(SongListClicks, AClickInEitherListChoosesTheSameSongForOkAndDelete) {
  openListsAsTheReadmeSays();
  QListWidget* titles = list("lstTitre");
  QListWidget* authors = list("lstAuteur");
  ASSERT_GE(titles->count(), 4);

  // The sort buttons answer the mouse: by composer, OK reads the right list.
  click(window.control("cmdVolume"));
  EXPECT_EQ(session.catalogue.listSortMode, song::library::kSortByAuthor);
  clickRow(titles, 2);
  expectOneSong(2);
  clickRow(authors, 3);
  expectOneSong(3);
  click(window.control("cmdPrgChg"));
  EXPECT_EQ(session.catalogue.listSortMode, song::library::kSortByTitle);
  const int row = titles->count() - 1;
  clickRow(authors, row);
  expectOneSong(row);

  // Delete removes the song shown selected, and no other.
  const std::string gone = entry(row).file;
  std::vector<std::string> kept;
  for (int i = 0; i < titles->count(); ++i) {
    if (i != row) kept.push_back(entry(i).file);
  }
  click(window.control("cmdTriAuteur"));
  EXPECT_FALSE(fs::exists(songFolder() / gone));
  for (const std::string& file : kept) EXPECT_TRUE(fs::exists(songFolder() / file)) << file;

  // OK opens the song shown selected.
  clickRow(titles, 1);
  expectOneSong(1);
  const std::string chosen = entry(1).file;
  click(window.control("cmdOK1"));
  EXPECT_EQ(state(), kPerformance);
  EXPECT_EQ(session.song.fileName, (songFolder() / chosen).string());
}

// The lists read at the size they ask for in title, composer and file order
// alike, at both screen sizes: a line too long for its list is shortened
// with an ellipsis rather than the whole list shrinking.
TEST_F(SongListClicks, TheListsReadAtOneSizeInEveryOrder) {
  openListsAsTheReadmeSays();
  for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
    window.resize(size);
    QApplication::processEvents();
    const double asked = std::max(5.0, window.fontSize("lstTitre") * session.shell.scaleY);
    for (const char* order : {"cmdPrgChg", "cmdVolume", "cmdLong"}) {
      click(window.control(order));
      for (const char* name : {"lstTitre", "lstAuteur"}) {
        EXPECT_DOUBLE_EQ(list(name)->font().pointSizeF(), asked)
            << name << " after " << order << " at " << size.width() << "x" << size.height();
      }
    }
    test::expectEverythingFits(*window.grid(), "song lists");
  }
}

TEST_F(SongListClicks, ADamagedSongLeavesTheListsAsTheyWere) {
  song::library::installDemoSongs(fs::path(LYRAVO_DATA_DIR) / "songs", songFolder());
  {
    std::ofstream out(songFolder() / "Aaa damaged.q@n", std::ios::binary);
    out << "\"Aaa damaged+=1 chant\"\r\n\"Nobody\"\r\n5\r\n5\r\n";
  }
  openListsAsTheReadmeSays();
  const std::string caption = window.text("Frame1");
  const auto found = list("lstTitre")->findItems("Aaa damaged", Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty());
  clickRow(list("lstTitre"), list("lstTitre")->row(found.first()));
  boxes.clear();
  click(window.control("cmdOK1"));
  ASSERT_EQ(boxes.size(), 1u) << "the damaged song is said once";
  EXPECT_EQ(state(), 4);
  EXPECT_EQ(window.text("Frame1"), caption);
  EXPECT_FALSE(window.control("Image1")->isVisibleTo(&window)) << "the picture shows through the lists";
  EXPECT_EQ(window.control("cmdPrgChg")->palette().color(QPalette::Button), QColor(192, 255, 192))
      << "the sort highlight is kept";
  expectUsable("lists after a damaged song");
}

// --- every text fits -------------------------------------------------------

struct FitCase {
  int language;  // 0 French, 1 Dutch, 2 English
  QSize size;
};

class TextFit : public Program, public ::testing::WithParamInterface<FitCase> {
 protected:
  void setLanguage(int language) {
    if (language == 1) app::Taal_N(session);
    if (language == 2) app::Taal_UK(session);
    if (language == 0) app::Taal_F(session);
    QApplication::processEvents();
  }

  // Every caption and list line of the screen shown can be read whole.
  void expectEverythingFits(const std::string& where) {
    test::expectEverythingFits(*window.grid(), where);
    // The performance buttons of one frame share one size.
    std::map<QWidget*, std::set<double>> sizes;
    for (QWidget* w : shownControls()) {
      if (qobject_cast<QPushButton*>(w) != nullptr && w->parentWidget() == window.control("Frame2")) {
        sizes[w->parentWidget()].insert(w->font().pointSizeF());
      }
    }
    for (const auto& [frame, set] : sizes) EXPECT_EQ(set.size(), 1u) << where << ": buttons in more than one size";
    if (const char* dir = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
      const FitCase c = GetParam();
      window.grab().save(QString("%1/fit-%2-%3x%4-%5.png")
                             .arg(dir)
                             .arg(c.language == 1 ? "nl" : c.language == 2 ? "en" : "fr")
                             .arg(c.size.width())
                             .arg(c.size.height())
                             .arg(QString::fromStdString(where)));
    }
  }
};

TEST_P(TextFit, EveryCaptionAndListLineFitsItsControl) {
  const FitCase c = GetParam();
  window.resize(c.size);
  QApplication::processEvents();
  setLanguage(c.language);
  openDemoSong("Plaisir d'amour.q@n");
  expectEverythingFits("performance");

  click(window.control("cmdNoteParNote"));
  ASSERT_EQ(state(), 5);
  expectEverythingFits("note-by-note");
  escape();
  ASSERT_EQ(state(), kPerformance);

  click(window.control("cmdMode"));
  ASSERT_NE(state(), kPerformance);
  expectEverythingFits("program");
  escape();
  ASSERT_EQ(state(), kPerformance);

  window.menuItem("mnuOuvrir")->trigger();
  QApplication::processEvents();
  expectEverythingFits("folders");
  escape();
  ASSERT_EQ(state(), kPerformance);
  openListsAsTheReadmeSays();
  expectEverythingFits("library");
}

const FitCase kFitCases[] = {{0, {1024, 768}}, {1, {1024, 768}}, {2, {1024, 768}},
                             {0, {1280, 800}}, {1, {1280, 800}}, {2, {1280, 800}}};

std::string fitCaseName(const ::testing::TestParamInfo<FitCase>& info) {
  const char* language[] = {"French", "Dutch", "English"};
  return std::string(language[info.param.language]) + "_" + std::to_string(info.param.size.width()) + "x" +
         std::to_string(info.param.size.height());
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, TextFit, ::testing::ValuesIn(kFitCases), fitCaseName);

TEST_F(Program, QtsOwnDialogsSpeakTheInterfaceLanguage) {
  const QString english = QCoreApplication::translate("QPlatformTheme", "Cancel");
  app::Taal_N(session);
  const QString dutch = QCoreApplication::translate("QPlatformTheme", "Cancel");
  if (dutch == english) GTEST_SKIP() << "Qt's Dutch translation is not installed";
  EXPECT_EQ(dutch, "Annuleren");
  app::Taal_F(session);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
  app::Taal_UK(session);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
}  // namespace lyravo::test
