#pragma once
// The song library dialogues of the main window: choosing a drive and a
// folder (screen states 3 and 213), the title and author lists of a song
// folder (4) and the list of its MIDI files (214). They talk to the window
// only through the View and the control events, and hand the chosen song
// to the loader.
//
//   song::library::Library library(session);   // lives as long as the window
//   library.hooks.readAppSettings = [&] { OuvrirLRV(session); };
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ControlEvents.h"
#include "app/Screens.h"
#include "song/library/Catalogue.h"
#include "song/library/Drives.h"
#include "song/library/FolderList.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::song::library {

// What the library asks of the rest of the program; an empty slot is skipped.
struct LibraryHooks {
  // Opens the song chosen in the lists (state 4); the loader reads the path
  // through session.loadHooks.selectedSongPath. Empty: the song loader.
  std::function<void()> openChosenSong;
  // Opens a MIDI file chosen in the MIDI file list (state 214). Empty: the
  // song loader.
  std::function<void(const std::string& path)> openMidiFile;
  // Reads the application settings file (first song-list opening of the run;
  // every MIDI-list opening).
  std::function<void()> readAppSettings;
  // What the performance screen still has running when a song is to be
  // chosen: the one-shot window timer of the next suite song.
  std::function<void()> leavePerformance;
  // Hides the score display when it is shown.
  std::function<void()> hideScoreDisplay;
  // Per-staff routing of staves 1..102 back to unassigned.
  std::function<void()> resetStaffRouting;
  // The Save command of the interpretation dialogue.
  std::function<void()> saveSongSettings;
};

class Library {
 public:
  explicit Library(app::Session& session, DriveEnvironment drives = DriveEnvironment::fromSystem());
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  LibraryHooks hooks;

  // Menu commands.
  void mnuOuvrir();
  void mnuOuvertureMid();
  // A file given to the program at start (a double-click in a file manager):
  // a song, a MIDI file, or an interpretation, which opens its song. The
  // settings are prepared as for the File menu's opening.
  void openGivenFile(const std::string& path);

  // Folder choice (states 3 and 213).
  void drvDriveListChange();
  void dirDirListClick();
  void dirDirListDblClick();
  void dirDirListKeyDown(int keyCode);
  void cmdOKFolderChoice();  // OK: the song lists (3) or the MIDI list (213)

  // Song lists (state 4) and MIDI list (214).
  // Ranger, Afficher: French "put in order", "show".
  void Ranger();
  void Afficher(int mode);
  void listSelectionChanged(std::string_view list);
  void listScrolled(std::string_view list);
  void listKeyPress(int character);                     // "+" and "-"
  void listKeyDown(std::string_view list, int keyCode);  // F11, F12
  void sortBy(int mode);                                 // the three sort buttons
  void openSelected();                                   // cmdOK1, double click
  void closeLists();                                     // cmdTriTitre
  void deleteSelectedSong();                             // cmdTriAuteur

  // Captions of the library's screens in the current language.
  void refreshTexts(int screenState);

  // The path of the song chosen in the lists (or of the suite's song);
  // empty when nothing is chosen.
  std::string selectedSongPath();

  const std::vector<Drive>& drives() const { return drives_; }
  const FolderList& folderList() const { return folders_; }

 private:
  class StateHandler;
  struct LentHandler;

  app::Session& s_;
  DriveEnvironment env_;
  std::vector<Drive> drives_;
  FolderList folders_;
  std::vector<std::unique_ptr<StateHandler>> states_;
  std::vector<std::pair<std::string, app::ControlEvent>> lent_;
  std::function<void(int)> previousTexts_;
  bool demoChecked_ = false;
  bool keyboardMove_ = false;  // a key is moving the folder list's selection

  int state() const;
  const std::string& msg(int n) const;
  void lendControls();
  bool handleEvent(const std::string& control, app::ControlEvent event, app::EventArgs& args);

  void prepareSongOpening();
  void prepareFolderChoice(int screenState);
  void showDrives();
  bool openFolder(const std::filesystem::path& folder, bool byUser);
  void showFolderList();
  std::filesystem::path chosenFolder() const;
  void showIdleScreen();
  void showSongLists(const std::filesystem::path& folder);
  void showMidiList(const std::filesystem::path& folder);
  void selectLine(int line);
  void lightSortButton();
  void redrawLists();
  void setFrame1Count();
  void setListHelp();
  void setFolderHelp();
  void showSamplePreloadNote();
  void showExecution(const std::string& text, unsigned fore, unsigned back);
  int selectedLine() const;
  bool folderHoldsSongs(const std::filesystem::path& folder) const;
  // Shows message 67 and 66 on the idle screen when the folder cannot be read.
  bool folderUnreadable(const std::filesystem::path& folder);
};

}  // namespace lyravo::song::library
