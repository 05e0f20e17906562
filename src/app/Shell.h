#pragma once
// Start-up and shutdown of the main window, in the order the program has
// always followed, and the handlers of the window's own commands (the four
// general-purpose buttons, the File, language and help menus).
//
// The window does what only it can (maximise and measure itself, lay out
// its controls, show the language window, load the synthesizer window)
// through a ShellHost; everything else is plain engine code over the View.
#include <string>
#include <vector>

namespace lyravo::app {

class Session;

class ShellHost {
 public:
  virtual ~ShellHost() = default;
  // Maximises and measures the window; sets s.shell.scaleX / scaleY.
  virtual void maximizeAndMeasure() {}
  // Places, sizes, shows or hides every control as the layout table says.
  virtual void applyLayout() {}
  virtual void showWindow() {}
  // The language window, modal; its buttons run Taal_F / Taal_N / Taal_UK.
  // `lastLanguage` (0 French, 1 Dutch, 2 English) is the one chosen in the
  // previous run, preselected; -1 when none is known.
  virtual void showLanguageWindow(int lastLanguage) { (void)lastLanguage; }
  virtual void loadSynthWindow() {}
  // Closes the auxiliary windows (s.shell.appEnding is set).
  virtual void unloadWindows() {}
};

struct ShellOptions {
  std::string programFolder;                    // language files, pictures
  std::string settingsFolder;                   // the musician's configuration folder (publicFolder)
  std::vector<std::string> machineCandidates;  // see Folders.h
  bool changeCurrentFolder = true;              // make programFolder the current folder
};

// Loading the main window (at start, and again when a song is opened after
// a score text was shown).
void Form_Load(Session& s, ShellHost& host, const ShellOptions& options);
// First stage of closing: stops play and closes the devices. Returns false
// when the close was cancelled (nothing closed then).
bool Form_QueryUnload(Session& s, bool cancel);
// Last stage: writes the settings file, closes the media player and the
// other windows.
void Form_Unload(Session& s, ShellHost& host);

// Registers the handlers of the controls the shell owns in s.events:
// cmdOK, cmdOK1, cmdTriTitre, cmdTriAuteur (dispatch on screenState),
// mnuFichier, mnuBarre, mnuLangue, mnuFrancais, mnuFlamand, mnuAnglais,
// mnuAide and mnuExit.
void registerShellHandlers(Session& s);

// The Click of a general-purpose button: the branch of the screen shown.
void GeneralButton_Click(Session& s, int button);
// TriTitre, TriAuteur: French "sort by title", "sort by author".
enum GeneralButton { kCmdOK, kCmdOK1, kCmdTriTitre, kCmdTriAuteur };

}  // namespace lyravo::app
