// The song library as the musician drives it: menus, folder list clicks,
// list buttons and keys, over a recording view and a temporary file system
// root (with a home folder, a folder outside it and a USB stick).
#include <gtest/gtest.h>

#include "LibraryTestSupport.h"
#include "app/Session.h"
#include "control/song/Library.h"
#include "song/library/DemoSongs.h"
#include "support/SessionRig.h"
#include "support/SilentWave.h"

namespace lyravo::song::library {
namespace {

namespace fs = std::filesystem;
using app::ControlEvent;
using test::songFile;
using test::writeBytes;

// Tests tell which sort button is active by comparing a button's back colour with this value.
constexpr unsigned kLightGreen = base::colours::kLightGreen;

// Each test gets a fresh temporary root holding a home folder with three songs and a MIDI file, an
// empty folder, a song outside the home folders, a USB stick and a mounts file, with a Library
// built over the rig's session and view.
class LibraryDialogue : public ::testing::Test, protected test::SessionRig<test::RecordingView, test::SilentWave> {
 protected:
  LibraryDialogue() {
    // The title stops at "+=", so the lists show "Valse 2".
    writeBytes(songs() / "valse2.q@n", songFile("Valse 2+=1 chant - 2 piano", "Chopin"));
    writeBytes(songs() / "valse10.q@n", songFile("Valse 10", "Strauss"));
    // Accents are Windows-1252 bytes on disk; the lists show them decoded, as "Élégie" and
    // "Fauré".
    writeBytes(songs() / "elegie.q@n", songFile("\xC9l\xE9gie", "Faur\xE9"));
    writeBytes(songs() / "bach.mid", "MThd");
    fs::create_directories(home() / "Empty");
    // A song outside every home folder, which the folder choice must never reach.
    writeBytes(root() / "etc" / "secret.q@n", songFile("Secret", "Nobody"));
    writeBytes(root() / "media" / "usb" / "Concert" / "gig.q@n", songFile("Gig", "Band"));
    // Same layout as /proc/mounts. The opening test expects two drives, the system drive and the
    // USB stick, so the proc, tmpfs and file-target lines yield no extra drive.
    writeBytes(root() / "mounts",
               "proc /proc proc rw 0 0\n"
               "tmpfs " + (root() / "run" / "user").string() + " tmpfs rw 0 0\n"
               "/dev/sdb1 " + (root() / "media" / "usb").string() + " vfat rw 0 0\n"
               "/dev/sda1 " + (root() / "etc" / "secret.q@n").string() + " ext4 rw 0 0\n");
    env.systemRoot = root();
    // Both the user's home and the folder of all homes are listed, so another user's folder under
    // home is allowed.
    env.homes = {home(), root() / "home"};
    env.mountsFile = root() / "mounts";
    // Built last, once env holds the temporary paths; the demo-song test resets and rebuilds it
    // after changing env.
    library = std::make_unique<Library>(session, env);
    // Both hooks only record the chosen path, so tests check the choice in chosen without loading
    // anything.
    library->hooks.openChosenSong = [this] { chosen.push_back(session.loadHooks.selectedSongPath(session)); };
    library->hooks.openMidiFile = [this](const std::string& path) { chosen.push_back(path); };
  }

  fs::path root() const { return tmp.path(); }
  fs::path home() const { return root() / "home" / "ann"; }
  fs::path songs() const { return home() / "Songs"; }

  // Sends the event through the session's dispatcher as a real control would; keyCode carries key
  // codes such as 40 Down, 39 Right, 122 F11, 123 F12, or the character for KeyPress.
  void raise(const std::string& control, ControlEvent event, int keyCode = 0) {
    app::EventArgs args;
    args.keyCode = keyCode;
    session.events.raise(control, event, args);
  }
  // Selects the line whose text matches and clicks it. The ASSERT ends only this helper, so
  // callers that need a result check state themselves.
  void clickLine(const std::string& list, const std::string& item) {
    int line = view.find(list, item);
    ASSERT_GE(line, 0) << item << " is not in " << list;
    view.setListIndex(list, line);
    raise(list, ControlEvent::Click);
  }
  // Returns the button handler for the current screen state and throws when none is registered, so
  // a wrong state fails the test instead of dereferencing null.
  app::ScreenHandler& buttons() {
    app::ScreenHandler* h = session.screens.find(session.screen.screenState);
    if (h == nullptr) throw std::runtime_error("no buttons in state " + std::to_string(state()));
    return *h;
  }
  int state() const { return session.screen.screenState; }
  // Message text by number, so tests never hard-code the translated texts.
  const std::string& m(int n) const { return session.messages(n); }

  // File, Open, and a click on the Songs folder.
  void openSongLists() {
    raise("mnuOuvrir", ControlEvent::Click);
    clickLine("dirDirList", "         Songs");
    // State 4 is the screen showing the title and author lists.
    ASSERT_EQ(state(), 4);
  }

  // Members are destroyed in reverse order, so library goes before env and the temporary folder it
  // was built over.
  test::TempFolder tmp;
  DriveEnvironment env;
  std::unique_ptr<Library> library;
  std::vector<std::string> chosen;
};

TEST_F(LibraryDialogue, OpenStartsInHomeAndAClickOnASongFolderShowsItsLists) {
  raise("mnuOuvrir", ControlEvent::Click);
  // State 3 is the folder choice.
  EXPECT_EQ(state(), 3);
  EXPECT_EQ(view.texts["Frame1"], m(158));
  EXPECT_EQ(view.foreColor["Frame1"], app::rgb(255, 0, 0));
  EXPECT_EQ(view.defaultButton, "cmdOK");
  // The chain from the drive root to the home folder, then its subfolders.
  EXPECT_EQ(view.items("dirDirList"),
            (std::vector<std::string>{root().string() + "/", "   home", "      ann", "         Empty", "         Songs"}));
  // Index 2 is "      ann": folders are indented three spaces per level below the drive root.
  EXPECT_EQ(view.listIndex("dirDirList"), 2);
  EXPECT_EQ(view.items("drvDriveList").size(), 2u);  // the system drive and the USB stick

  clickLine("dirDirList", "         Songs");  // no subfolder: OK is pressed for the musician
  ASSERT_EQ(state(), 4);
  // MIDI files show their file name as title; letters ignore case, 2 sorts before 10 by value, and
  // the accented capital sorts after plain letters.
  EXPECT_EQ(view.items("lstTitre"), (std::vector<std::string>{"bach.mid", "Valse 2", "Valse 10", "Élégie"}));
  EXPECT_EQ(view.items("lstAuteur"), (std::vector<std::string>{"-", "Chopin", "Strauss", "Fauré"}));
  EXPECT_EQ(view.listIndex("lstTitre"), 0);
  // Sort by title is active when the lists first open.
  EXPECT_EQ(view.backColor["cmdPrgChg"], kLightGreen);
  // The frame shows the entry count, here 4.
  EXPECT_NE(view.texts["Frame1"].find(m(42) + "  ( 4 )"), std::string::npos);
  EXPECT_EQ(session.app.songFolder, songs().string() + "/");
  EXPECT_TRUE(fs::exists(songs() / "quenlog.txt"));
  EXPECT_EQ(view.focus, "lstTitre");
}

TEST_F(LibraryDialogue, FoldersOutsideTheHomeFoldersAreRefused) {
  // A remembered folder outside the home folders starts at home instead.
  session.app.songFolder = (root() / "etc").string() + "/";
  raise("mnuOuvrir", ControlEvent::Click);
  // The remembered /etc folder is replaced by the home folder.
  EXPECT_EQ(library->folderList().path(), home());
  // Going up to the drive root and pressing OK there opens home (which
  // holds no song), never the root.
  view.setListIndex("dirDirList", 0);
  // Home holds only subfolders and no song, so OK falls back to the idle screen (state 0) with
  // message 66 and the path.
  buttons().cmdOK();
  EXPECT_EQ(state(), 0);
  EXPECT_NE(view.texts["lblExecution"].find(m(66) + home().string() + "/"), std::string::npos);
  EXPECT_TRUE(view.boxes.empty());

  // With no home folder left, every choice is refused with message 1041.
  fs::remove_all(root() / "home");
  // With no home folder left, Open warns at once with message 1041 under title 1016.
  raise("mnuOuvrir", ControlEvent::Click);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].text, m(1041));
  EXPECT_EQ(view.boxes[0].title, m(1016));
  view.setListIndex("dirDirList", 0);
  buttons().cmdOK();
  // OK adds a second warning and stays on the folder choice.
  EXPECT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(state(), 3);
}

TEST(LibraryDrives, SystemDriveOpensOnlyUnderHomeFolders) {
  test::TempFolder tmp;
  const fs::path root = tmp.path();
  for (const char* d : {"home/ann/Songs", "home/bob", "etc", "media/usb/x"}) fs::create_directories(root / d);
  writeBytes(root / "mounts", "/dev/sdb1 " + (root / "media" / "usb").string() + " vfat rw 0 0\n");
  // The two empty members are the demo source and target.
  DriveEnvironment env{root, {root / "home" / "ann", root / "home"}, root / "mounts", {}, {}};  // no demo songs
  const auto drives = listDrives(env);
  ASSERT_EQ(drives.size(), 2u);
  struct Case {
    fs::path wanted;
    fs::path allowed;
  } cases[] = {
      {root / "home/ann/Songs", root / "home/ann/Songs"},
      {root / "home/bob", root / "home/bob"},                  // another user's folder under /home
      {root / "etc", root / "home/ann"},                       // outside: the user's home instead
      {root / "home/ann/../../etc", root / "home/ann"},        // no way round by ".."
      {root, root / "home/ann"},
      {root / "media/usb/x", root / "media/usb/x"},            // any folder of an extra drive
  };
  // Folders under a home or on an extra drive are kept as asked; anything else on the system drive
  // falls back to the first home, and ".." is resolved before the check.
  for (const auto& c : cases) {
    auto allowed = allowedFolder(env, drives, c.wanted);
    ASSERT_TRUE(allowed) << c.wanted;
    EXPECT_EQ(*allowed, c.allowed) << c.wanted;
  }
  fs::remove_all(root / "home");
  // With no home folder there is nothing to fall back to, so no folder is allowed.
  EXPECT_FALSE(allowedFolder(env, drives, root / "etc"));
}

TEST_F(LibraryDialogue, AnExtraDriveOpensAnyFolder) {
  raise("mnuOuvrir", ControlEvent::Click);
  // Index 1 is the USB stick.
  view.setListIndex("drvDriveList", 1);
  raise("drvDriveList", ControlEvent::Change);
  EXPECT_EQ(library->folderList().path(), root() / "media" / "usb");
  raise("dirDirList", ControlEvent::DblClick);  // the open folder: has a subfolder, nothing more
  // Three spaces: one level below the stick's root.
  clickLine("dirDirList", "   Concert");
  ASSERT_EQ(state(), 4);
  EXPECT_EQ(view.items("lstTitre"), std::vector<std::string>{"Gig"});
}

TEST_F(LibraryDialogue, ArrowKeysSelectFoldersWithoutOpeningThem) {
  raise("mnuOuvrir", ControlEvent::Click);
  // The list moves its selection on Down; the click between KeyDown and KeyUp only selects, so the
  // state stays 3 while songFolder is already set.
  raise("dirDirList", ControlEvent::KeyDown, 40);  // Down onto a folder without subfolder
  clickLine("dirDirList", "         Songs");
  raise("dirDirList", ControlEvent::KeyUp, 40);
  EXPECT_EQ(state(), 3);
  EXPECT_EQ(session.app.songFolder, songs().string() + "/");
  raise("dirDirList", ControlEvent::KeyDown, 39);  // Right opens it
  EXPECT_EQ(state(), 4);
}

TEST_F(LibraryDialogue, AFolderWithoutSongsReturnsToTheIdleScreen) {
  raise("mnuOuvrir", ControlEvent::Click);
  // Preset text shows that message 66 is appended after a line break, not written over it.
  view.texts["lblExecution"] = "before";
  clickLine("dirDirList", "         Empty");
  EXPECT_EQ(state(), 0);
  EXPECT_EQ(view.texts["lblExecution"], "before\r\n" + m(66) + (home() / "Empty").string() + "/");
  EXPECT_EQ(view.backColor["lblExecution"], app::rgb(0, 0, 0));
}

TEST_F(LibraryDialogue, SortButtonsKeepTheChosenSongSelected) {
  openSongLists();
  clickLine("lstTitre", "Valse 10");
  // Both lists always keep the same index.
  EXPECT_EQ(view.listIndex("lstAuteur"), view.listIndex("lstTitre"));
  // The label shows the folder, a blank line, then the selected file name.
  EXPECT_EQ(view.texts["lblExecution"], songs().string() + "/\r\n\r\nvalse10.q@n");

  struct Case {
    const char* button;
    std::vector<std::string> right;
  } cases[] = {
      {"cmdVolume", {"-", "Chopin", "Fauré", "Strauss"}},
      {"cmdLong", {"bach.mid", "elegie.q@n", "valse2.q@n", "valse10.q@n"}},
      {"cmdPrgChg", {"-", "Chopin", "Strauss", "Fauré"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    raise(c.button, ControlEvent::Click);
    EXPECT_EQ(view.items("lstAuteur"), c.right);
    EXPECT_EQ(view.listItem("lstTitre", view.listIndex("lstTitre")), "Valse 10");
    EXPECT_EQ(view.listIndex("lstAuteur"), view.listIndex("lstTitre"));
    // Only the button of the active sort is light green.
    for (const char* b : {"cmdPrgChg", "cmdVolume", "cmdLong"}) {
      EXPECT_EQ(view.backColor[b] == kLightGreen, std::string(b) == c.button) << b;
    }
  }
}

TEST_F(LibraryDialogue, FileKeysWalkFileNamesInCharacterOrder) {
  openSongLists();
  raise("cmdLong", ControlEvent::Click);
  clickLine("lstAuteur", "elegie.q@n");
  // F11 follows plain character order, not the list's numeric order: after "elegie.q@n" comes
  // "valse10.q@n", since '1' is below '2'. Two F12 presses go back through elegie to bach.mid.
  raise("lstAuteur", ControlEvent::KeyDown, 122);  // F11: the next file name
  EXPECT_EQ(view.listItem("lstAuteur", view.listIndex("lstAuteur")), "valse10.q@n");
  raise("lstAuteur", ControlEvent::KeyDown, 123);  // F12: back
  raise("lstAuteur", ControlEvent::KeyDown, 123);
  EXPECT_EQ(view.listItem("lstAuteur", view.listIndex("lstAuteur")), "bach.mid");
}

TEST_F(LibraryDialogue, PlusAndMinusScrollLongTexts) {
  writeBytes(songs() / "long.q@n", songFile("Une tr\xE8s longue chanson pour les soir\xE9" "es d'\xE9t\xE9 au jardin", "X"));
  openSongLists();
  const int clears = view.clears;
  // At start 1 the list is not redrawn, so clears is unchanged.
  raise("lstTitre", ControlEvent::KeyPress, '-');  // already at the first character
  EXPECT_EQ(view.clears, clears);
  EXPECT_EQ(session.catalogue.listScrollStart, 1);

  clickLine("lstTitre", "Valse 2");
  // One '+' moves the start by five, from 1 to 6, dropping "Une t".
  raise("lstTitre", ControlEvent::KeyPress, '+');
  EXPECT_EQ(session.catalogue.listScrollStart, 6);
  EXPECT_GE(view.find("lstTitre", "rès longue chanson pour les soirées d'été au jardin"), 0);
  EXPECT_EQ(view.listItem("lstTitre", view.listIndex("lstTitre")), "Valse 2");  // selection kept
  for (int i = 0; i < 8; ++i) raise("lstTitre", ControlEvent::KeyPress, '+');
  // Stops while the longest text (56 characters) still shows 25 or more.
  EXPECT_EQ(session.catalogue.listScrollStart, 31);
}

TEST_F(LibraryDialogue, OkAndDoubleClickHandTheChosenFileToTheLoader) {
  openSongLists();
  raise("cmdVolume", ControlEvent::Click);  // by author the author list tells the choice
  // Title list points at bach.mid, but in author sort the double click opens Strauss's
  // valse10.q@n.
  view.setListIndex("lstAuteur", view.find("lstAuteur", "Strauss"));
  view.setListIndex("lstTitre", 0);
  raise("lstAuteur", ControlEvent::DblClick);
  raise("cmdPrgChg", ControlEvent::Click);
  clickLine("lstTitre", "Valse 2");
  buttons().cmdOK1();
  EXPECT_EQ(chosen, (std::vector<std::string>{songs().string() + "/valse10.q@n", songs().string() + "/valse2.q@n"}));
  // "Valse 2" sits at index 1 in title order.
  EXPECT_EQ(session.catalogue.lastSongIndex, 1);

  // Reopening the folder selects the song last opened.
  openSongLists();
  EXPECT_EQ(view.listItem("lstTitre", view.listIndex("lstTitre")), "Valse 2");
  EXPECT_EQ(view.listIndex("lstAuteur"), 1);
}

TEST_F(LibraryDialogue, DeleteRemovesOnlyTheSelectedSong) {
  writeBytes(songs() / "valse10a.qun", "interpretation");
  openSongLists();
  // With nothing selected, cmdTriAuteur deletes nothing and shows message 73 titled 69.
  view.setListIndex("lstTitre", -1);
  buttons().cmdTriAuteur();
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(view.boxes[0].text, m(73));
  EXPECT_EQ(view.boxes[0].title, m(69));

  clickLine("lstTitre", "Valse 10");
  buttons().cmdTriAuteur();
  EXPECT_FALSE(fs::exists(songs() / "valse10.q@n"));
  // The similarly named valse10a.qun stays.
  for (const char* kept : {"valse2.q@n", "elegie.q@n", "bach.mid", "valse10a.qun"}) {
    EXPECT_TRUE(fs::exists(songs() / kept)) << kept;
  }
  EXPECT_EQ(view.items("lstTitre"), (std::vector<std::string>{"bach.mid", "Valse 2", "Élégie"}));
  // The catalogue file is rewritten with the three remaining entries.
  EXPECT_EQ(readCatalogueFile(songs() / "quenlog.txt").size(), 3u);
  EXPECT_NE(view.texts["Frame1"].find("( 3 )"), std::string::npos);
}

TEST_F(LibraryDialogue, CloseReturnsToIdleOrToTheLoadedSong) {
  openSongLists();
  // cmdTriTitre closes the lists; with eventCount at its starting value it returns to idle and
  // clears the sort highlight.
  buttons().cmdTriTitre();
  EXPECT_EQ(state(), 0);
  EXPECT_NE(view.backColor["cmdPrgChg"], kLightGreen);

  session.song.eventCount = 10;
  openSongLists();
  buttons().cmdTriTitre();
  // With events loaded, closing returns to screen 14.
  EXPECT_EQ(state(), 14);
}

TEST_F(LibraryDialogue, MidiListShowsOnlyMidiFilesAndAsksToSaveChangedSettings) {
  writeBytes(songs() / "Zed.MID", "MThd");
  session.settings.songSettingsDirty = true;
  bool saved = false;
  library->hooks.saveSongSettings = [&] { saved = true; };

  // Yes calls the save hook and ends on screen 14 without offering the MIDI folder choice.
  view.answers = {app::Answer::Yes};
  raise("mnuOuvertureMid", ControlEvent::Click);
  EXPECT_TRUE(saved);
  EXPECT_EQ(state(), 14);

  // No clears the dirty flag without saving and goes on to the MIDI folder choice, state 213.
  view.answers = {app::Answer::No};
  raise("mnuOuvertureMid", ControlEvent::Click);
  EXPECT_FALSE(session.settings.songSettingsDirty);
  ASSERT_EQ(state(), 213);
  EXPECT_EQ(view.texts["Frame1"], m(1063));
  clickLine("dirDirList", "         Songs");
  ASSERT_EQ(state(), 214);
  // State 214 lists only MIDI files, whatever the extension's case.
  EXPECT_EQ(view.items("lstTitre"), (std::vector<std::string>{"bach.mid", "Zed.MID"}));
  EXPECT_EQ(view.texts["Frame1"], "  ( 2 )");
  clickLine("lstTitre", "Zed.MID");
  // cmdOK1 hands the full path to the openMidiFile hook.
  buttons().cmdOK1();
  EXPECT_EQ(chosen, std::vector<std::string>{songs().string() + "/Zed.MID"});
}

TEST_F(LibraryDialogue, OpenEndsASongSuiteUnlessTheSuiteAskedForIt) {
  session.app.suiteMode = true;
  session.app.suiteStarting = true;
  session.app.suiteKeepOnOpen = true;  // the suite command opens the folder choice
  raise("mnuOuvrir", ControlEvent::Click);
  EXPECT_TRUE(session.app.suiteMode);
  // The first Open keeps suite mode and uses up the keep flag, so the next Open ends the suite.
  EXPECT_FALSE(session.app.suiteKeepOnOpen);
  raise("mnuOuvrir", ControlEvent::Click);  // the musician opens again: back to one song at a time
  EXPECT_FALSE(session.app.suiteMode);
}

TEST_F(LibraryDialogue, SharedControlsKeepTheirMeaningOnOtherScreens) {
  int programPanel = 0;
  // The performance screen's meaning of cmdPrgChg, registered after the library.
  session.events.on("cmdPrgChg", ControlEvent::Click, [&](app::EventArgs&) { ++programPanel; });
  openSongLists();
  // On the lists screen the library handles the click and the later handler is not called.
  raise("cmdPrgChg", ControlEvent::Click);  // in the lists: sort by title
  EXPECT_EQ(programPanel, 0);
  session.screen.screenState = 14;
  raise("cmdPrgChg", ControlEvent::Click);
  EXPECT_EQ(programPanel, 1);
  // With the library destroyed, only the other handler remains on the control.
  library.reset();  // the library leaves the control as it found it
  raise("cmdPrgChg", ControlEvent::Click);
  EXPECT_EQ(programPanel, 2);
}

}  // namespace
}  // namespace lyravo::song::library

namespace lyravo::song::library {
namespace {

// From the menu to a loaded song with the real loader and the shipped demo
// songs, copied into the user's folder as at a first start.
TEST_F(LibraryDialogue, DemoSongOpensOnThePerformanceScreen) {
  // Reset first so the new Library sees the demo folders set just below.
  library.reset();
  env.demoSource = fs::path(LYRAVO_DATA_DIR) / "songs";
  // The target is home/Lyravo/Songs, which the library copies the demo songs into.
  env.demoTarget = demoSongsFolder(home());
  library = std::make_unique<Library>(session, env);
  raise("mnuOuvrir", ControlEvent::Click);
  clickLine("dirDirList", "         Lyravo");  // has a subfolder: selected only
  raise("dirDirList", ControlEvent::KeyDown, 39);  // Right arrow opens it
  // Twelve spaces: Songs is four levels below the drive root.
  clickLine("dirDirList", "            Songs");
  ASSERT_EQ(state(), 4);
  clickLine("lstTitre", "Plaisir d'amour");
  EXPECT_EQ(view.listItem("lstAuteur", view.listIndex("lstAuteur")), "Jean-Paul-Égide Martini");
  buttons().cmdOK1();
  // The real loader runs, so the song opens on screen 14 with events loaded.
  EXPECT_EQ(state(), 14);
  EXPECT_GT(session.song.eventCount, 0);
  EXPECT_NE(view.texts["lblExecution"].find("Plaisir d'amour\r\nJean-Paul-Égide Martini"), std::string::npos)
      << view.texts["lblExecution"];
}

}  // namespace
}  // namespace lyravo::song::library
