// The way to a song as a musician walks it in the real window: File, Open,
// the demo folder, OK, a title, OK, and the performance screen.
//
// With LYRAVO_SCREENSHOT=<file.png> in the environment the window is saved
// as a picture while the song lists are shown, and as <file>-folders.png
// during the folder choice (run under Xvfb to see them as on a desktop).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "WindowRig.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "song/library/DemoSongs.h"
#include "control/song/Library.h"
#include "ui/frmMain.h"

namespace lyravo {
namespace {

namespace fs = std::filesystem;

class LibraryWalk : public ::testing::Test, protected test::WindowRig<> {
 protected:
  LibraryWalk() {
    fs::create_directories(home());
    window.messageBoxHook = [this](const ui::frmMain::Box& box) {
      boxes.push_back(box.text);
      return app::Answer::Ok;
    };
    window.modalHook = [](QDialog& dialog) { dialog.accept(); };
    window.attach(session);
    app::ShellOptions options;
    options.programFolder = LYRAVO_DATA_DIR;
    options.changeCurrentFolder = false;
    window.load(options);

    song::library::DriveEnvironment env;
    env.systemRoot = root_.path();
    env.homes = {home()};
    env.mountsFile = root_ / "no-mounts";
    env.demoSource = fs::path(LYRAVO_DATA_DIR) / "songs";
    env.demoTarget = song::library::demoSongsFolder(home());
    library = std::make_unique<song::library::Library>(session, env);
  }
  ~LibraryWalk() override {
    library.reset();
  }

  fs::path home() const { return root_ / "home" / "ann"; }
  QListWidget* list(const char* name) { return qobject_cast<QListWidget*>(window.control(name)); }
  int row(const char* name, const QString& text) {
    auto found = list(name)->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list(name)->row(found.first());
  }
  std::string text(const char* control) { return window.text(control); }

  test::TempFolder root_{"lyravo-walk"};
  std::unique_ptr<song::library::Library> library;
  std::vector<std::string> boxes;
};

TEST_F(LibraryWalk, FromTheFileMenuToThePerformanceScreen) {
  ASSERT_NE(window.menuItem("mnuOuvrir"), nullptr);
  window.menuItem("mnuOuvrir")->trigger();
  ASSERT_EQ(session.screen.screenState, 3);
  QListWidget* folders = list("dirDirList");
  ASSERT_NE(folders, nullptr);
  ASSERT_TRUE(folders->isVisible());

  // The demo folder: open "Lyravo" with a double click, pick "Songs", OK.
  const int lyravo = row("dirDirList", "         Lyravo");
  ASSERT_GE(lyravo, 0);
  folders->setCurrentRow(lyravo);  // the first click of the double click selects
  emit folders->itemDoubleClicked(folders->item(lyravo));
  const int songs = row("dirDirList", "            Songs");
  ASSERT_GE(songs, 0);
  window.setListIndex("dirDirList", songs);  // selected, as with the arrow keys
  if (const char* shot = std::getenv("LYRAVO_SCREENSHOT")) {
    QApplication::processEvents();
    std::string folderShot(shot);
    folderShot.insert(folderShot.rfind('.') == std::string::npos ? folderShot.size() : folderShot.rfind('.'),
                      "-folders");
    EXPECT_TRUE(window.grab().save(QString::fromStdString(folderShot)));
  }
  qobject_cast<QPushButton*>(window.control("cmdOK"))->click();
  ASSERT_EQ(session.screen.screenState, 4);

  // Titles and composers side by side, line for line.
  QListWidget* titles = list("lstTitre");
  QListWidget* authors = list("lstAuteur");
  ASSERT_TRUE(titles->isVisible());
  ASSERT_TRUE(authors->isVisible());
  ASSERT_EQ(titles->count(), authors->count());
  ASSERT_GT(titles->count(), 1);
  const int plaisir = row("lstTitre", "Plaisir d'amour");
  ASSERT_GE(plaisir, 0);
  EXPECT_EQ(authors->item(plaisir)->text().toStdString(), "Jean-Paul-Égide Martini");
  EXPECT_EQ(titles->visualItemRect(titles->item(plaisir)).top(),
            authors->visualItemRect(authors->item(plaisir)).top());

  titles->setCurrentRow(plaisir);  // the musician clicks the title
  EXPECT_EQ(authors->currentRow(), plaisir);
  if (const char* shot = std::getenv("LYRAVO_SCREENSHOT")) {
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(shot));
  }

  qobject_cast<QPushButton*>(window.control("cmdOK1"))->click();
  EXPECT_EQ(session.screen.screenState, 14);
  EXPECT_NE(text("lblExecution").find("Plaisir d'amour\r\nJean-Paul-Égide Martini"), std::string::npos)
      << text("lblExecution");
  // Loading shows "Phrase 1" there; the post-load chain ends by asking for
  // the space bar in the same place.
  EXPECT_EQ(text("lblPoint"), session.messages(971));
  EXPECT_GT(session.song.eventCount, 0);
  EXPECT_EQ(session.song.fileName, (song::library::demoSongsFolder(home()) / "Plaisir d'amour.q@n").string());
  EXPECT_TRUE(boxes.empty());
}

// A file double-clicked in a file manager reaches the program on its command
// line: an interpretation opens its song, straight on the performance screen.
TEST_F(LibraryWalk, AGivenFileOpensAtStart) {
  const fs::path songs = home() / "Given";
  fs::create_directories(songs);
  fs::copy_file(fs::path(LYRAVO_DATA_DIR) / "songs" / "Greensleeves.q@n", songs / "Greensleeves.q@n");
  library->openGivenFile((songs / "Greensleevesb.qun").string());
  EXPECT_EQ(session.screen.screenState, 14);
  EXPECT_GT(session.song.eventCount, 0);
  EXPECT_EQ(session.song.songName, (songs / "Greensleeves").string());
  EXPECT_TRUE(boxes.empty());

  // A file that is not there says so, as the song lists would.
  library->openGivenFile((songs / "Missing.q@n").string());
  EXPECT_FALSE(boxes.empty());
}

}  // namespace
}  // namespace lyravo
