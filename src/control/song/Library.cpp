/*
 * Runs the screens that open a song or a MIDI file: a drive-and-folder choice, then either the
 * song lists (title and author side by side) or a single MIDI file list. The constructor puts a
 * StateHandler on each of the four screen states, takes the two File-menu entries, and routes
 * shared controls through LentHandler, which tries handleEvent first and otherwise hands the event
 * to whatever handler was there before. Control runs from the menu through prepareSongOpening and
 * prepareFolderChoice to openFolder, then cmdOKFolderChoice to showSongLists or showMidiList;
 * openSelected passes the choice to the loader, which calls back selectedSongPath through
 * loadHooks. State shared with the rest of the program lives in the Session: screen.screenState,
 * app.songFolder and the catalogue (entries, sort mode, scroll start, last index). The destructor
 * undoes every registration, handing back only the lent handlers that are still this library's.
 */
#include "control/song/Library.h"

#include <algorithm>
#include <system_error>

#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "base/Colours.h"
#include "control/song/LoadPipeline.h"
#include "song/library/DemoSongs.h"
#include "song/library/Ranger.h"
#include "i18n/SharedMessages.h"

namespace lyravo::song::library {
namespace fs = std::filesystem;
namespace screen = app::screen;
using app::ControlEvent;
using app::EventArgs;

namespace {

// The line break put between lines of message boxes and labels.
constexpr const char* kCrLf = "\r\n";
using namespace base::colours;

// Key codes: Right arrow opens the highlighted folder; F11 and F12 step to the next or previous
// file name while the lists are sorted by file.
constexpr int kKeyRight = 39;
constexpr int kKeyF11 = 122;
constexpr int kKeyF12 = 123;

using i18n::kMsgClose;
using i18n::kMsgOk;
using i18n::kMsgProductName;
using i18n::kMsgSave;
// Indices into the session's message table, read through msg(), so every caption follows the
// interface language.
constexpr int kMsgSortByTitle = 40;          // "Classer par &Titre"
constexpr int kMsgSortByAuthor = 41;         // "Classer par &Compositeur"
constexpr int kMsgTitle = 42;                // "Titre"
constexpr int kMsgAuthor = 43;               // "Auteur"
constexpr int kMsgSongChoiceHelpTitle = 44;  // "Choix d'une chanson : Aide"
// The help of the song lists, in five parts.
constexpr int kMsgListKeys1 = 45, kMsgListKeys2 = 46, kMsgListKeys3 = 47, kMsgListKeys4 = 48, kMsgListKeys5 = 49;
constexpr int kMsgNoSongsIn = 66;                            // "Les chansons sont introuvables dans le dossier    "
constexpr int kMsgOpenFileMenuAgain = 67;                    // "Cliquez à nouveau sur le menu Fichier"
constexpr int kMsgSongChoice = 69;                           // "Choix d'une Chanson"
constexpr int kMsgSelectInList = 73;                         // "Veuillez SELECTIONNER dans la liste. ..."
constexpr int kMsgSongFolderIs = 158;                        // "La chanson se trouve dans : "
constexpr int kMsgFolderHelpLines[] = {159, 160, 161, 162};  // how to choose a drive and a folder
constexpr int kMsgFolderHelpMore = 165;
constexpr int kMsgSaveChangesTitle = 200;                    // "Enregistrement des modifications"
constexpr int kMsgSettingsChanged = 201;                     // "Vous avez modifié des paramètres de la chanson."
constexpr int kMsgSaveChanges = 202;                         // "Voulez-vous enregistrer ces modifications ?"
constexpr int kMsgDeleteSong = 299;                          // "&Effacer une chanson"
constexpr int kMsgDeviceUnavailable = 307;                   // "Périphérique NON disponible ..."
constexpr int kMsgShowFiles = 314;                           // "&Afficher les Fichiers"
constexpr int kMsgPreloadMenu = 391;                         // "Charger_RAM"
constexpr int kMsgPreloadHelp = 396;
constexpr int kMsgOnlyUserFoldersTitle = 1016;
constexpr int kMsgOnlyUserFolders = 1041;     // "Vous ne pouvez ouvrir un dossier que dans Mes document ou Ma musique"
constexpr int kMsgMidiFolderIs = 1063;                       // "Le fichier midi *.mid se trouve dans "

// Widths beyond which list texts scroll horizontally.
constexpr int kTitleWidth = 30;
// The right-hand list is narrower than the title list: ten characters of author or file name
// against thirty of title.
constexpr int kRightWidth = 10;

// Title list first; every loop that must keep both song lists on the same line goes through this
// pair.
const char* const kLists[] = {"lstTitre", "lstAuteur"};
// Three performance buttons reused in the song lists as the sort buttons: cmdPrgChg by title,
// cmdVolume by author, cmdLong by file.
const char* const kSortButtons[] = {"cmdPrgChg", "cmdVolume", "cmdLong"};

// Any mode that is neither author nor file, the title mode included, lights cmdPrgChg.
const char* sortButton(int mode) {
  return mode == kSortByAuthor ? "cmdVolume" : mode == kSortByFile ? "cmdLong" : "cmdPrgChg";
}

// Only the two song lists are expected here: anything that is not lstTitre maps to lstTitre.
const char* otherList(std::string_view list) { return list == "lstTitre" ? "lstAuteur" : "lstTitre"; }

bool isList(std::string_view control) { return control == "lstTitre" || control == "lstAuteur"; }

// Every control and event the library gives a meaning to while one of its
// screens is shown. Other screens use some of them too (the performance
// buttons, lstTitre), so the library only lends itself a meaning for them.
const std::pair<const char*, ControlEvent> kLentEvents[] = {
    {"drvDriveList", ControlEvent::Change}, {"drvDriveList", ControlEvent::Click},
    {"dirDirList", ControlEvent::Click},    {"dirDirList", ControlEvent::DblClick},
    {"dirDirList", ControlEvent::KeyDown},  {"dirDirList", ControlEvent::KeyUp},
    {"lstTitre", ControlEvent::Click},      {"lstTitre", ControlEvent::Change},
    {"lstTitre", ControlEvent::DblClick},   {"lstTitre", ControlEvent::KeyDown},
    {"lstTitre", ControlEvent::KeyPress},   {"lstTitre", ControlEvent::Scroll},
    {"lstAuteur", ControlEvent::Click},     {"lstAuteur", ControlEvent::Change},
    {"lstAuteur", ControlEvent::DblClick},  {"lstAuteur", ControlEvent::KeyDown},
    {"lstAuteur", ControlEvent::KeyPress},  {"lstAuteur", ControlEvent::Scroll},
    {"cmdPrgChg", ControlEvent::Click},     {"cmdVolume", ControlEvent::Click},
    {"cmdLong", ControlEvent::Click},
};

// Changes only ASCII a to z; bytes outside that range, such as accented letters, keep their value,
// so the MIDI name sort compares them by raw byte.
std::string upperAscii(std::string s) {
  for (auto& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

}  // namespace

// The general-purpose buttons of one of the library's screen states.
class Library::StateHandler : public app::ScreenHandler {
 public:
  // One handler per library screen state; it holds a reference to the Library, whose destructor
  // removes it from the screens before the Library goes.
  StateHandler(Library& library, int state) : library_(library), state_(state) {}
  // OK acts only in the two folder-choice states, compared here by their raw state numbers.
  void cmdOK() override {
    if (state_ == 3 || state_ == 213) library_.cmdOKFolderChoice();
  }
  // The lists' OK opens the line chosen, in the song lists and in the MIDI file list.
  void cmdOK1() override {
    if (state_ == 4 || state_ == 214) library_.openSelected();
  }
  void cmdTriTitre() override {
    // Close: from the folder choice as from the lists, back where the
    // musician came from.
    library_.closeLists();
  }
  // The delete button is shown only in the song lists; the MIDI list hides it, so it acts only in
  // that state.
  void cmdTriAuteur() override {
    if (state_ == 4) library_.deleteSelectedSong();
  }

 private:
  Library& library_;
  int state_;
};

// Runs the library's meaning of a shared control's event, or the meaning the
// control had before the library lent it one.
struct Library::LentHandler {
  // Compared against `this` in lendControls and the destructor to recognise a handler this very
  // library installed.
  Library* library;
  std::string control;
  ControlEvent event;
  // The handler that was registered when the library lent the control; it may be empty.
  app::ControlEvents::Handler previous;
  // The library answers first; when handleEvent returns false the earlier handler runs, so for
  // instance a KeyUp in the folder list clears keyboardMove_ and still reaches the previous owner.
  void operator()(EventArgs& args) const {
    if (library->handleEvent(control, event, args)) return;
    if (previous) previous(args);
  }
};

// Registers everything the library needs for its whole life; the lent control handlers are
// installed here and again at each folder choice.
Library::Library(app::Session& session, DriveEnvironment drives) : s_(session), env_(std::move(drives)) {
  for (int st : {screen::kFolderChoice, screen::kSongLists, screen::kMidiFolderChoice,
                 screen::kMidiFileList}) {
    states_.push_back(std::make_unique<StateHandler>(*this, st));
    s_.screens.add(st, states_.back().get());
  }
  s_.events.on("mnuOuvrir", ControlEvent::Click, [this](EventArgs&) { mnuOuvrir(); });
  s_.events.on("mnuOuvertureMid", ControlEvent::Click, [this](EventArgs&) { mnuOuvertureMid(); });
  lendControls();

  // The existing caption refresh runs first and the library's second, so the library's Frame1
  // texts are the ones left shown.
  previousTexts_ = s_.shell.refreshScreenTexts;
  s_.shell.refreshScreenTexts = [this](int st) {
    if (previousTexts_) previousTexts_(st);
    refreshTexts(st);
  };
  // The loader asks the library for the file to open rather than reading the lists itself.
  s_.loadHooks.selectedSongPath = [this](app::Session&) { return selectedSongPath(); };
  // When the loader finds nothing selected, the sort button of the current mode is lit again.
  s_.loadHooks.noSelection = [this](app::Session&) { lightSortButton(); };
  // "+" and "-" typed anywhere in the window scroll the lists' text columns.
  s_.keyHooks.scrollSongList = [this](int step) { listKeyPress(step > 0 ? '+' : '-'); };
  // A song the loader refused sends the musician back to lists that must look unchanged.
  s_.loadHooks.songRefused = [this](app::Session&) { redrawLists(); };
}

// Hands every lent event back: where the control still runs this library's LentHandler, its
// previous handler is put back, or the event is cleared when there was none; a handler another
// screen registered since is left in place.
Library::~Library() {
  for (auto& h : states_) s_.screens.remove(h.get());
  s_.events.off("mnuOuvrir", ControlEvent::Click);
  s_.events.off("mnuOuvertureMid", ControlEvent::Click);
  for (const auto& [control, event] : lent_) {
    auto current = s_.events.handler(control, event);
    // target<LentHandler>() gives nullptr when the std::function holds any other kind of callable.
    if (const auto* lent = current.target<LentHandler>(); lent != nullptr && lent->library == this) {
      if (lent->previous) {
        s_.events.on(control, event, lent->previous);
      } else {
        s_.events.off(control, event);
      }
    }
  }
  s_.shell.refreshScreenTexts = previousTexts_;
  s_.loadHooks.selectedSongPath = nullptr;
  s_.loadHooks.noSelection = nullptr;
  s_.keyHooks.scrollSongList = nullptr;
  s_.loadHooks.songRefused = nullptr;
}

// Lends the library's meaning to the shared controls. Run again at each
// opening, so that a handler another screen registered since then is kept
// as the one that answers outside the library's screens.
void Library::lendControls() {
  // Events already answered by this library's own LentHandler are skipped, so opening the screens
  // again never wraps a lent handler in another.
  for (const auto& [control, event] : kLentEvents) {
    auto current = s_.events.handler(control, event);
    if (const auto* lent = current.target<LentHandler>(); lent != nullptr && lent->library == this) continue;
    s_.events.on(control, event, LentHandler{this, control, event, current});
    // Each control and event pair is recorded once, for the destructor, however often the library
    // lends it.
    if (std::find(lent_.begin(), lent_.end(), std::pair<std::string, ControlEvent>(control, event)) == lent_.end()) {
      lent_.emplace_back(control, event);
    }
  }
}

// Returns true when the library used the event and the previous handler must not see it. Only the
// four library states give meanings; in any other state everything goes on to the earlier handler.
bool Library::handleEvent(const std::string& control, ControlEvent event, EventArgs& args) {
  const int st = state();
  if (st == screen::kFolderChoice || st == screen::kMidiFolderChoice) {
    if (control == "drvDriveList" && (event == ControlEvent::Change || event == ControlEvent::Click)) {
      drvDriveListChange();
      return true;
    }
    if (control == "dirDirList") {
      if (event == ControlEvent::Click) {
        // Moving through the folders with the arrow keys only selects
        // (Right arrow opens); a mouse click on a folder is a choice.
        if (keyboardMove_) {
          const int line = s_.view().listIndex("dirDirList");
          if (folders_.valid(line)) s_.app.songFolder = folderText(folders_.folderAt(line));
        } else {
          dirDirListClick();
        }
        return true;
      }
      if (event == ControlEvent::KeyUp) {
        // Returning false lets the previous owner of the folder list see the key too.
        keyboardMove_ = false;
        return false;
      }
      // Right arrow is left out here so that it falls to the opening branch below and does not
      // mark a keyboard move.
      if (event == ControlEvent::KeyDown && args.keyCode != kKeyRight) {
        keyboardMove_ = true;
        return false;
      }
      if (event == ControlEvent::DblClick) {
        dirDirListDblClick();
        return true;
      }
      if (event == ControlEvent::KeyDown && args.keyCode == kKeyRight) {
        dirDirListKeyDown(args.keyCode);
        args.handled = true;
        return true;
      }
    }
    return false;
  }
  // Outside the lists states the library keeps none of these events.
  if (st != screen::kSongLists && st != screen::kMidiFileList) return false;
  if (isList(control)) {
    switch (event) {
      case ControlEvent::Click:
      case ControlEvent::Change:
        listSelectionChanged(control);
        return true;
      case ControlEvent::Scroll:
        listScrolled(control);
        return true;
      case ControlEvent::DblClick:
        // Presses OK, with everything a press of OK does in every state.
        app::GeneralButton_Click(s_, app::kCmdOK1);
        return true;
      case ControlEvent::KeyPress:
        // Sideways scrolling with "+" and "-" belongs to the song lists only; in the MIDI list the
        // key goes on to the previous handler.
        if (st == screen::kSongLists && (args.keyCode == '+' || args.keyCode == '-')) {
          listKeyPress(args.keyCode);
          args.handled = true;
          return true;
        }
        return false;
      case ControlEvent::KeyDown:
        // F11 and F12 likewise act only in the song lists.
        if (st == screen::kSongLists && (args.keyCode == kKeyF11 || args.keyCode == kKeyF12)) {
          listKeyDown(control, args.keyCode);
          args.handled = true;
          return true;
        }
        return false;
      default:
        return false;
    }
  }
  // The sort buttons keep their performance meaning everywhere but in the song lists.
  if (st == screen::kSongLists && event == ControlEvent::Click) {
    if (control == "cmdPrgChg") sortBy(kSortByTitle);
    else if (control == "cmdVolume") sortBy(kSortByAuthor);
    else if (control == "cmdLong") sortBy(kSortByFile);
    else return false;
    return true;
  }
  return false;
}

// The library's own state is the session's screen state, which other screens also change.
int Library::state() const { return s_.screen.screenState; }

const std::string& Library::msg(int n) const { return s_.messages(n); }

// ---------------------------------------------------------------------------
// Folder choice

void Library::mnuOuvrir() {
  // A song opened from the menu starts from its own settings rather than keeping the current ones.
  s_.song.keepSettings = false;
  // Opening a folder ends a song suite, except the opening the suite
  // command itself asks for to let the musician pick the folder.
  if (s_.app.suiteKeepOnOpen) {
    s_.app.suiteKeepOnOpen = false;
  } else {
    s_.app.suiteMode = false;
    s_.app.suiteStarting = false;
  }
  prepareSongOpening();
  prepareFolderChoice(3);
}

// Common preparation of every song opening: leaves the performance, hides the score and, on the
// first opening only, reads the application settings.
void Library::prepareSongOpening() {
  if (hooks.leavePerformance) hooks.leavePerformance();
  if (hooks.hideScoreDisplay) hooks.hideScoreDisplay();
  if (!s_.app.settingsLoaded) {
    if (hooks.resetStaffRouting) {
      hooks.resetStaffRouting();
    } else {
      call(s_.loadHooks.resetStaffRouting, s_);
    }
    // -1 marks the value as unread: if readAppSettings leaves it there, or reads 20 or less, it
    // becomes 60; e.g. a stored 15 becomes 60 and a stored 40 stays.
    s_.app.separateNotesValue = -1;
    if (hooks.readAppSettings) hooks.readAppSettings();
    if (s_.app.separateNotesValue <= 20) s_.app.separateNotesValue = 60;
  }
  // A latency of zero is taken as unset and becomes 200 ms.
  if (s_.app.pedalLatencyMs == 0) s_.app.pedalLatencyMs = 200;
  // Unsaved song-setting changes are dropped without asking at this point.
  s_.settings.songSettingsDirty = false;
}

// Opens a file named directly, skipping the folder choice; it always ends a running suite.
void Library::openGivenFile(const std::string& path) {
  s_.song.keepSettings = false;
  s_.app.suiteMode = false;
  s_.app.suiteStarting = false;
  prepareSongOpening();
  loadSongFile(s_, songOfGivenFile(path));
}

// Unlike a song opening, the application settings are read again at every MIDI opening.
void Library::mnuOuvertureMid() {
  if (hooks.hideScoreDisplay) hooks.hideScoreDisplay();
  s_.app.separateNotesValue = -1;
  if (hooks.readAppSettings) hooks.readAppSettings();
  if (s_.app.separateNotesValue <= 20) s_.app.separateNotesValue = 60;
  // Yes saves first and leaves the musician in the performance without opening the folder choice,
  // so the menu must be chosen again; No drops the changes and goes on.
  if (s_.settings.songSettingsDirty) {
    app::Answer answer = s_.view().messageBox(msg(kMsgSettingsChanged) + kCrLf + msg(kMsgSaveChanges),
                                              msg(kMsgSaveChangesTitle), app::Buttons::YesNo);
    if (answer == app::Answer::Yes) {
      s_.screen.screenState = screen::kPerformance;
      if (hooks.saveSongSettings) hooks.saveSongSettings();
      return;
    }
    s_.settings.songSettingsDirty = false;
  }
  prepareFolderChoice(213);
}

// Shows the drive and folder lists for a song opening or a MIDI opening, depending on the state
// asked for, and opens the last folder used.
void Library::prepareFolderChoice(int screenState) {
  app::View& v = s_.view();
  // Lent again at each opening so that handlers other screens registered meanwhile become the
  // fallbacks.
  lendControls();
  // The folder lists take the lower part of the window: keyboards hidden
  // now are not brought back over them.
  auto& keyboards = s_.shell.keyboards;
  // Built but hidden keyboards are kept hidden when the screens come back, since the folder lists
  // lie where they would show.
  if (keyboards.keyboardsBuilt && !keyboards.keyboardsShown) keyboards.keyboardsSkipShow = true;
  app::Cacher(s_);
  app::Frame2Invisible(s_);
  app::DisableFrame4(s_);
  // The menu stays usable during a song folder choice but not during a MIDI folder choice.
  if (screenState == screen::kMidiFolderChoice) app::DisableMenu(s_);
  v.setGeometry("cmdOK", 550, 4000, 1500, 500);
  v.setText("cmdOK", msg(kMsgOk));
  // The frame's caption names which kind of file the folder is chosen for.
  v.setText("Frame1", msg(screenState == screen::kFolderChoice ? kMsgSongFolderIs : kMsgMidiFolderIs));
  v.setForeColor("Frame1", kRed);
  v.setVisible("Image1", false);
  for (const char* control : {"drvDriveList", "dirDirList", "cmdOK"}) {
    v.setVisible(control, true);
    v.setEnabled(control, true);
  }
  v.setDefaultButton("cmdOK");
  // A way back without choosing: the lists' close button, beside OK, and
  // Escape.
  v.setGeometry("cmdTriTitre", 2225, 4000, 1500, 500);
  v.setText("cmdTriTitre", msg(kMsgClose));
  v.setVisible("cmdTriTitre", true);
  v.setEnabled("cmdTriTitre", true);
  // Escape presses the close button, whose StateHandler runs closeLists.
  v.setCancelButton("cmdTriTitre");
  v.setText("Frame2", msg(kMsgSongChoiceHelpTitle));
  v.setEnabled("Frame2", true);
  setFolderHelp();
  if (screenState == screen::kFolderChoice) {
    showSamplePreloadNote();
  } else {
    v.setText("lblLong", "");
  }
  s_.screen.screenState = screenState;

  // Demo songs are installed at most once per Library: demoChecked_ is set even when there is no
  // target, so a later opening never tries again.
  if (!demoChecked_ && !env_.demoTarget.empty()) {
    // Without a given source the demo songs are taken from the songs folder of the program.
    const fs::path shipped = env_.demoSource.empty() ? fs::path(s_.app.programFolder) / "songs" : env_.demoSource;
    installDemoSongs(shipped, env_.demoTarget);
  }
  demoChecked_ = true;

  // Start where the musician left off, else at the top of the system drive;
  // the folder rule then moves a start outside the user's folders home.
  showDrives();
  // The start is the first drive's root unless the saved song folder still exists.
  fs::path start = drives_.front().root;
  std::error_code ec;
  if (!s_.app.songFolder.empty() && fs::is_directory(s_.app.songFolder, ec)) start = s_.app.songFolder;
  // openFolder has already shown why it refused; this still fills the lists with the drive so the
  // screen is usable.
  if (!openFolder(start, false)) {
    // Nowhere may be opened (no home folder): the list still shows the
    // drive, and OK says again why nothing opens.
    folders_.open(drives_.front().root, drives_.front().root);
    showFolderList();
    v.setListIndex("drvDriveList", 0);
  }
  v.setFocus("dirDirList");
}

void Library::showDrives() {
  drives_ = listDrives(env_);
  app::View& v = s_.view();
  v.clearList("drvDriveList");
  for (const auto& d : drives_) v.addListItem("drvDriveList", d.label);
}

// Opens `folder` in the folder list after allowedFolder has checked or replaced it; false, with a
// message, when it is refused or is not a readable folder.
bool Library::openFolder(const fs::path& folder, bool byUser) {
  app::View& v = s_.view();
  auto allowed = allowedFolder(env_, drives_, folder);
  if (!allowed) {
    v.messageBox(msg(kMsgOnlyUserFolders), msg(kMsgOnlyUserFoldersTitle), app::Buttons::Ok);
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(*allowed, ec)) {
    v.messageBox(msg(kMsgDeviceUnavailable), msg(kMsgProductName), app::Buttons::Ok);
    return false;
  }
  // The drive list follows the folder opened, whichever drive the allowed path lies on.
  const int drive = driveOf(drives_, *allowed);
  folders_.open(drives_[static_cast<std::size_t>(drive)].root, *allowed);
  s_.app.currentDrive = folderText(folders_.driveRoot());
  showFolderList();
  // The drive list is set only when it differs from the drive of the folder.
  if (v.listIndex("drvDriveList") != drive) v.setListIndex("drvDriveList", drive);
  // A folder without subfolders is where the songs are: the musician who
  // picks one wants its list at once.
  if (byUser && !FolderList::hasSubfolders(folders_.path())) cmdOKFolderChoice();
  return true;
}

void Library::showFolderList() {
  app::View& v = s_.view();
  v.clearList("dirDirList");
  for (int i = 0; i < folders_.count(); ++i) v.addListItem("dirDirList", folders_.text(i));
  v.setListIndex("dirDirList", folders_.openIndex());
}

// Ignores an index outside the drive list or the drive already open; when the new drive cannot be
// used the list is put back on the current drive.
void Library::drvDriveListChange() {
  app::View& v = s_.view();
  const int index = v.listIndex("drvDriveList");
  const int current = driveOf(drives_, folders_.path());
  if (index < 0 || index >= static_cast<int>(drives_.size()) || index == current) return;
  const fs::path root = drives_[static_cast<std::size_t>(index)].root;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    v.messageBox(msg(kMsgDeviceUnavailable), msg(kMsgProductName), app::Buttons::Ok);
    v.setListIndex("drvDriveList", current);
    return;
  }
  if (!openFolder(root, false)) v.setListIndex("drvDriveList", current);
}

// A click on a folder without subfolders opens it and its lists; on a folder with subfolders it
// only records the folder, warning when no song lies directly in it.
void Library::dirDirListClick() {
  const int line = s_.view().listIndex("dirDirList");
  if (!folders_.valid(line)) return;
  const fs::path folder = folders_.folderAt(line);
  s_.app.songFolder = folderText(folder);
  if (!FolderList::hasSubfolders(folder)) {
    openFolder(folder, true);
  } else if (!folderHoldsSongs(folder)) {
    showExecution(msg(kMsgNoSongsIn) + folderText(folder), kWhite, kBlack);
  }
}

void Library::dirDirListDblClick() {
  const int line = s_.view().listIndex("dirDirList");
  if (folders_.valid(line)) openFolder(folders_.folderAt(line), true);
}

// Right arrow opens the highlighted folder even when it holds no songs, after saying so.
void Library::dirDirListKeyDown(int keyCode) {
  if (keyCode != kKeyRight) return;
  const int line = s_.view().listIndex("dirDirList");
  if (!folders_.valid(line)) return;
  const fs::path folder = folders_.folderAt(line);
  if (!folderHoldsSongs(folder)) showExecution(msg(kMsgNoSongsIn) + folderText(folder), kWhite, kBlack);
  openFolder(folder, true);
}

// Falls back to the folder already open when no valid line is selected in the folder list.
fs::path Library::chosenFolder() const {
  const int line = s_.view().listIndex("dirDirList");
  return folders_.valid(line) ? folders_.folderAt(line) : folders_.path();
}

// The chosen folder goes through openFolder again, so the folder rule and the existence check hold
// for OK too, before the lists are shown.
void Library::cmdOKFolderChoice() {
  const int st = state();
  if (st != screen::kFolderChoice && st != screen::kMidiFolderChoice) return;
  if (!openFolder(chosenFolder(), false)) return;
  if (st == screen::kFolderChoice) {
    showSongLists(folders_.path());
  } else {
    showMidiList(folders_.path());
  }
}

// Only song files count here; a folder of MIDI files alone is reported as having no songs.
bool Library::folderHoldsSongs(const fs::path& folder) const {
  return !listFolderFiles(folder).songs.empty();
}

void Library::showExecution(const std::string& text, unsigned fore, unsigned back) {
  app::View& v = s_.view();
  v.setForeColor("lblExecution", fore);
  v.setBackColor("lblExecution", back);
  v.setText("lblExecution", text);
}

// The screen shown when no song is loaded and nothing is being chosen; it returns cmdLong to its
// Save caption and the state to kNothing.
void Library::showIdleScreen() {
  app::View& v = s_.view();
  app::Cacher(s_);
  app::Photo(s_);
  app::Frame2Invisible(s_);
  app::DisableFrame2(s_);
  app::DisableFrame4(s_);
  app::EnableMenu(s_);
  for (const char* b : kSortButtons) v.setBackColor(b, app::kColorButtonFace);
  s_.screen.screenState = screen::kNothing;
  v.setEnabled("Frame2", true);
  v.setText("Frame2", msg(kMsgSongChoiceHelpTitle));
  v.setText("cmdLong", msg(kMsgSave));
}

void Library::setFolderHelp() {
  app::View& v = s_.view();
  std::string help;
  // Help lines with an empty text are skipped, so a language with fewer lines shows no blank gaps.
  for (int n : kMsgFolderHelpLines) {
    if (!msg(n).empty()) help += msg(n) + kCrLf;
  }
  help += std::string(kCrLf) + kCrLf + msg(kMsgFolderHelpMore);
  v.setFontSize("lblTempo", 8);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setText("lblTempo", help);
  v.setVisible("lblTempo", true);
}

// The second and third help parts are joined without a line break between them.
void Library::setListHelp() {
  app::View& v = s_.view();
  v.setFontSize("lblTempo", 8);
  v.setAlignment("lblTempo", app::Align::Left);
  // Above the three sort buttons, which stay in the same frame.
  v.setGeometry("lblTempo", 150, 250, 5700, 1000);
  v.setText("lblTempo", msg(kMsgListKeys1) + kCrLf + msg(kMsgListKeys2) + msg(kMsgListKeys3) + kCrLf +
                            msg(kMsgListKeys4) + kCrLf + msg(kMsgListKeys5));
  v.setVisible("lblTempo", true);
}

// The preload note is shown only when samplePreload is exactly 1.
void Library::showSamplePreloadNote() {
  if (s_.app.samplePreload != 1) return;
  s_.view().setFontSize("lblLong", 18);
  s_.view().setText("lblLong", msg(kMsgPreloadHelp) + msg(kMsgPreloadMenu) + ")");
}

void Library::setFrame1Count() {
  const std::string& title = msg(kMsgTitle);
  // The author heading is pushed right by padding to 80 characters counted on the title text,
  // never below zero; e.g. a five-character title gets 75 spaces after "Titre  ( 12 )".
  const int pad = std::max(0, 80 - characterCount(title));
  s_.view().setText("Frame1", title + "  ( " + std::to_string(s_.catalogue.catalogCount()) + " )" +
                                  std::string(static_cast<std::size_t>(pad), ' ') + msg(kMsgAuthor));
}

// ---------------------------------------------------------------------------
// Song lists

bool Library::folderUnreadable(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator probe(folder, ec);
  if (!ec) return false;
  showIdleScreen();
  showExecution(msg(kMsgOpenFileMenuAgain) + kCrLf + msg(kMsgNoSongsIn), kWhite, kBlack);
  return true;
}

void Library::showSongLists(const fs::path& folder) {
  app::View& v = s_.view();
  if (folderUnreadable(folder)) return;
  const FolderFiles files = listFolderFiles(folder);
  // The idle screen is shown only when the folder holds neither songs nor MIDI files.
  if (files.songs.empty() && files.midis.empty()) {
    // The text already in the execution label is kept above the new message.
    const std::string previous = v.text("lblExecution");
    showIdleScreen();
    showExecution(previous + kCrLf + msg(kMsgNoSongsIn) + folderText(folder), kWhite, kBlack);
    return;
  }
  s_.app.songFolder = folderText(folder);
  for (const char* hidden : {"drvDriveList", "dirDirList", "cmdOK"}) v.setVisible(hidden, false);
  v.setGeometry("cmdTriTitre", 2225, 4850, 1550, 500);
  v.setGeometry("cmdTriAuteur", 4350, 4850, 1550, 500);
  v.setGeometry("cmdOK1", 100, 4850, 1550, 500);
  v.setGeometry("lstTitre", 100, 300, 3600, 4450);
  v.setGeometry("lstAuteur", 3750, 300, 2100, 4450);
  v.setText("cmdOK1", msg(kMsgOk));
  v.setText("cmdTriTitre", msg(kMsgClose));
  v.setText("cmdTriAuteur", msg(kMsgDeleteSong));
  for (const char* shown : {"cmdOK1", "cmdTriTitre", "cmdTriAuteur", "lstTitre", "lstAuteur"}) {
    v.setVisible(shown, true);
    v.setEnabled(shown, true);
  }
  v.setDefaultButton("cmdOK1");
  v.setCancelButton("cmdTriTitre");
  s_.screen.screenState = screen::kSongLists;
  showExecution(s_.app.songFolder, kWhite, kRed);

  Catalogue& c = s_.catalogue;
  // The sideways scroll goes back to the first column when the lists show another folder.
  if (c.folder != s_.app.songFolder) c.listScrollStart = 1;
  c.folder = s_.app.songFolder;
  c.midiList = false;
  buildCatalogue(folder, c.entries);  // a catalogue that cannot be written still lists the songs
  // Each opening of the lists sorts by title, whatever mode was used last.
  c.listSortMode = kSortByTitle;
  Ranger();

  app::Frame2Invisible(s_);
  app::DisableFrame4(s_);
  app::DisableMenu(s_);
  v.setText("Frame2", msg(kMsgSongChoiceHelpTitle));
  setListHelp();
  // The three sort buttons stay usable while the other performance buttons
  // are hidden.
  v.setText("cmdPrgChg", msg(kMsgSortByTitle));
  v.setText("cmdVolume", msg(kMsgSortByAuthor));
  v.setText("cmdLong", msg(kMsgShowFiles));
  for (const char* b : kSortButtons) {
    v.setVisible(b, true);
    v.setEnabled(b, true);
  }
  Afficher(kSortByTitle);
  lightSortButton();

  const int count = c.catalogCount();
  if (c.lastSongIndex == -1 || c.lastSongIndex >= count - 1) {
    for (const char* list : kLists) {
      v.setListIndex(list, 0);
      v.setListTopIndex(list, 0);
    }
  } else {
    const int top = c.lastSongIndex < 6 ? 0 : c.lastSongIndex - 4;
    for (const char* list : kLists) {
      v.setListIndex(list, c.lastSongIndex);
      v.setListTopIndex(list, top);
    }
  }
  v.setFocus("lstTitre");
  setFrame1Count();
}

// Sorts the catalogue entries in place by the current sort mode; the lists are refilled separately
// by Afficher.
void Library::Ranger() { library::Ranger(s_.catalogue.entries, s_.catalogue.listSortMode); }

// Refills both lists from the entries in their current order, cut to each list's width from the
// current scroll column; the right list shows file names in file mode and authors otherwise.
void Library::Afficher(int mode) {
  app::View& v = s_.view();
  const Catalogue& c = s_.catalogue;
  for (const char* list : kLists) v.clearList(list);
  for (const auto& e : c.entries) {
    // A song whose title could not be read is shown by its file name rather
    // than as a blank line.
    const std::string& title = e.title.empty() ? e.file : e.title;
    const std::string& right = mode == kSortByFile ? e.file : e.author;
    v.addListItem("lstTitre", shownText(title, kTitleWidth, c.listScrollStart));
    v.addListItem("lstAuteur", shownText(right, kRightWidth, c.listScrollStart));
  }
}

// The line of the title list, or -1 when it is outside the catalogue.
int Library::selectedLine() const {
  const int line = s_.view().listIndex("lstTitre");
  return line >= 0 && line < s_.catalogue.catalogCount() ? line : -1;
}

// Each list is set only when it is not already on the line.
void Library::selectLine(int line) {
  app::View& v = s_.view();
  for (const char* list : kLists) {
    if (v.listIndex(list) != line) v.setListIndex(list, line);
  }
}

// Keeps the two song lists on the same line and scroll position, except in the MIDI list, which
// has one list only, and shows the folder and file of the line chosen.
void Library::listSelectionChanged(std::string_view list) {
  app::View& v = s_.view();
  const int line = v.listIndex(list);
  if (line < 0 || line >= s_.catalogue.catalogCount()) return;
  if (state() != screen::kMidiFileList) {
    const char* other = otherList(list);
    if (v.listIndex(other) != line) v.setListIndex(other, line);
    if (v.listTopIndex(other) != v.listTopIndex(list)) v.setListTopIndex(other, v.listTopIndex(list));
  }
  showExecution(s_.catalogue.folder + kCrLf + kCrLf + s_.catalogue.entries[static_cast<std::size_t>(line)].file,
                kWhite, kRed);
}

// Keeps the other song list scrolled to the same top line; the MIDI list has no partner.
void Library::listScrolled(std::string_view list) {
  if (state() == screen::kMidiFileList) return;
  app::View& v = s_.view();
  const int top = v.listTopIndex(list);
  if (v.listTopIndex(otherList(list)) != top) v.setListTopIndex(otherList(list), top);
}

// Moves the shown columns by five characters: "+" only while start + 5 < longest − 20, "-" never
// below 1; e.g. with a longest text of 40 the start goes 1, 6, 11, 16 and stops.
void Library::listKeyPress(int character) {
  Catalogue& c = s_.catalogue;
  int start = c.listScrollStart;
  if (character == '+' && start + 5 < longestText(c.entries) - 20) start += 5;
  if (character == '-') start = std::max(1, start - 5);
  // No change, no redraw.
  if (start == c.listScrollStart) return;
  c.listScrollStart = start;
  // The musician scrolls sideways to read; the line chosen and the part of
  // the list in view stay where they were.
  app::View& v = s_.view();
  const int line = selectedLine();
  const int top = v.listTopIndex("lstTitre");
  Afficher(c.listSortMode);
  for (const char* list : kLists) {
    if (line >= 0) v.setListIndex(list, line);
    v.setListTopIndex(list, top);
  }
}

// Finds the nearest file name above (F11) or below (F12) the current one by string comparison over
// all entries, not by list position; e.g. from "B.x" among "A.x", "B.x" and "C.x", F11 selects
// "C.x" and F12 "A.x".
void Library::listKeyDown(std::string_view list, int keyCode) {
  const Catalogue& c = s_.catalogue;
  if (c.listSortMode != kSortByFile) return;
  const int line = selectedLine();
  if (line < 0) return;
  const std::string& current = c.entries[static_cast<std::size_t>(line)].file;
  int best = -1;
  for (int i = 0; i < c.catalogCount(); ++i) {
    const std::string& name = c.entries[static_cast<std::size_t>(i)].file;
    const std::string* bestName = best < 0 ? nullptr : &c.entries[static_cast<std::size_t>(best)].file;
    if (keyCode == kKeyF11 && name > current && (bestName == nullptr || name < *bestName)) best = i;
    if (keyCode == kKeyF12 && name < current && (bestName == nullptr || name > *bestName)) best = i;
  }
  // At the first or last name in that order nothing moves.
  if (best < 0) return;
  selectLine(best);
  // The found line is shown with ten lines above it.
  const int top = best < 10 ? 0 : best - 10;
  for (const char* l : kLists) s_.view().setListTopIndex(l, top);
}

// Re-sorts and refills the lists, then looks the previously selected file up by name so the same
// song stays chosen; with no selection nothing is selected afterwards.
void Library::sortBy(int mode) {
  Catalogue& c = s_.catalogue;
  const int line = selectedLine();
  const std::string file = line >= 0 ? c.entries[static_cast<std::size_t>(line)].file : std::string();
  c.listSortMode = mode;
  Ranger();
  Afficher(mode);
  for (int i = 0; i < c.catalogCount(); ++i) {
    if (!file.empty() && c.entries[static_cast<std::size_t>(i)].file == file) {
      selectLine(i);
      break;
    }
  }
  lightSortButton();
}

// The opening of a song took the picture back and the lists' caption; a
// song that could not be read leaves the musician in the lists, which must
// look as they did before the choice.
void Library::redrawLists() {
  // Only the song lists are redrawn, checked by raw state number and by the catalogue not being a
  // MIDI list.
  if (state() != 4 || s_.catalogue.midiList) return;
  app::View& v = s_.view();
  v.setVisible("Image1", false);
  setFrame1Count();
  lightSortButton();
  v.setFocus("lstTitre");
}

void Library::lightSortButton() {
  for (const char* b : kSortButtons) s_.view().setBackColor(b, app::kColorButtonFace);
  s_.view().setBackColor(sortButton(s_.catalogue.listSortMode), kLightGreen);
}

// The file the loader is to open. While a suite with its own list plays, its 1-based suiteIndex
// picks the entry (index 3 gives the third), returned as stored and out of range as empty.
std::string Library::selectedSongPath() {
  Catalogue& c = s_.catalogue;
  int line = -1;
  const auto& suite = s_.app.suiteSongs;
  if (s_.app.suiteMode && !s_.app.suiteStarting && !suite.empty()) {
    // The suite plays on from its own list, whatever the lists show now.
    const int at = s_.app.suiteIndex - 1;
    return at >= 0 && at < static_cast<int>(suite.size()) ? suite[static_cast<std::size_t>(at)] : std::string();
  }
  // A suite without its own list plays through the catalogue, again with a 1-based index.
  if (s_.app.suiteMode && !c.midiList && !s_.app.suiteStarting) {
    line = s_.app.suiteIndex - 1;
  } else {
    // In author mode the author list's line is taken; in the MIDI list only lstTitre exists.
    const char* list = c.listSortMode == kSortByAuthor && !c.midiList ? "lstAuteur" : "lstTitre";
    line = s_.view().listIndex(list);
  }
  if (line < 0 || line >= c.catalogCount()) return {};
  const std::string& file = c.entries[static_cast<std::size_t>(line)].file;
  // A name that isPlainListedName refuses yields no path, so nothing is opened.
  if (!isPlainListedName(file)) return {};
  // Remembered so that the next showing of the lists starts on this song.
  c.lastSongIndex = line;
  return c.folder + file;
}

// In the MIDI list an empty choice is reported here; in the song lists the loader reports it.
void Library::openSelected() {
  if (state() == screen::kMidiFileList) {
    const std::string path = selectedSongPath();
    if (path.empty()) {
      s_.view().messageBox(msg(kMsgSelectInList), msg(kMsgSongChoice), app::Buttons::Ok);
      s_.view().setFocus("lstTitre");
      return;
    }
    if (hooks.openMidiFile) {
      hooks.openMidiFile(path);
    } else {
      loadSongFile(s_, path);
    }
    return;
  }
  if (state() != screen::kSongLists) return;
  // The loader asks selectedSongPath() for the file, and says itself when
  // nothing is chosen.
  if (hooks.openChosenSong) {
    hooks.openChosenSong();
  } else {
    OuvrirSongChoisi(s_);
  }
}

// Leaves the lists: to the idle screen when no song is loaded, otherwise back to the performance.
void Library::closeLists() {
  app::View& v = s_.view();
  for (const char* b : kSortButtons) v.setBackColor(b, app::kColorButtonFace);
  if (s_.song.eventCount <= 0) {
    showIdleScreen();
    return;
  }
  app::restoreMainWindow(s_);
  // Back on the start of the phrase the musician was in.
  const long start = s_.song.sectionStartOr0(s_.song.currentSection);
  if (start > 0) s_.song.currentLine = start;
  call(s_.loadHooks.PointAJour, s_);
  v.setText("cmdLong", msg(kMsgSave));
  s_.screen.screenState = screen::kPerformance;
  v.setFocus("cmdPlay");
}

void Library::deleteSelectedSong() {
  app::View& v = s_.view();
  Catalogue& c = s_.catalogue;
  // A file is deleted only when the line shown selected says which one: both
  // lists on the same song.
  const int line = selectedLine();
  // Both lists must be on the same line before anything is deleted; otherwise the musician is
  // asked to choose.
  if (line < 0 || v.listIndex("lstAuteur") != line) {
    v.messageBox(msg(kMsgSelectInList), msg(kMsgSongChoice), app::Buttons::Ok);
    v.setFocus("lstTitre");
    return;
  }
  // Copied before erase, which would leave a reference to the erased entry dangling.
  const CatalogueEntry entry = c.entries[static_cast<std::size_t>(line)];
  c.entries.erase(c.entries.begin() + line);
  if (c.lastSongIndex == line) {
    c.lastSongIndex = -1;
  } else if (c.lastSongIndex > line) {
    --c.lastSongIndex;
  }
  // The catalogue file is rewritten before the song file is removed.
  writeCatalogueFile(fs::path(c.folder) / kCatalogueFileName, c.entries);
  deleteListedFile(c.folder, entry.file);  // a file already gone is no error
  Ranger();
  Afficher(c.listSortMode);
  setFrame1Count();
  v.setFocus("lstTitre");
}

// ---------------------------------------------------------------------------
// MIDI file list

void Library::showMidiList(const fs::path& folder) {
  app::View& v = s_.view();
  Catalogue& c = s_.catalogue;
  if (folderUnreadable(folder)) return;
  const FolderFiles files = listFolderFiles(folder);
  if (files.midis.empty()) {
    const std::string previous = v.text("lblExecution");
    showIdleScreen();
    v.setText("Frame1", std::to_string(c.catalogCount()) + " )");
    showExecution(previous + kCrLf + msg(kMsgNoSongsIn) + folderText(folder), kWhite, kBlack);
    return;
  }
  s_.app.songFolder = folderText(folder);
  for (const char* hidden : {"drvDriveList", "dirDirList", "cmdOK", "lstAuteur", "cmdTriAuteur"}) {
    v.setVisible(hidden, false);
  }
  v.setGeometry("cmdTriTitre", 2225, 4850, 1550, 500);
  v.setGeometry("cmdOK1", 100, 4850, 1550, 500);
  v.setGeometry("lstTitre", 100, 300, 5600, 4450);
  v.setText("cmdTriTitre", msg(kMsgClose));
  v.setText("cmdOK1", msg(kMsgOk));
  for (const char* shown : {"cmdOK1", "cmdTriTitre", "lstTitre"}) {
    v.setVisible(shown, true);
    v.setEnabled(shown, true);
  }
  v.setCancelButton("cmdTriTitre");
  v.setDefaultButton("cmdOK1");
  s_.screen.screenState = screen::kMidiFileList;

  c.folder = s_.app.songFolder;
  c.midiList = true;
  c.entries.clear();
  // Every MIDI entry is built from the file name alone, with "-" in the middle field.
  for (const auto& name : files.midis) c.entries.push_back({name, "-", name});
  // Plain upper-cased name order, numbers included as written.
  std::vector<std::string> keys;
  for (const auto& e : c.entries) keys.push_back(upperAscii(e.file));
  // An exchange sort on the upper-cased names, swapping keys and entries together so they stay
  // paired; e.g. "b.mid" and "A.mid" compare as "B.MID" and "A.MID", putting "A.mid" first.
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    for (std::size_t j = i + 1; j < c.entries.size(); ++j) {
      if (keys[i] > keys[j]) {
        std::swap(keys[i], keys[j]);
        std::swap(c.entries[i], c.entries[j]);
      }
    }
  }
  v.clearList("lstTitre");
  for (const auto& e : c.entries) v.addListItem("lstTitre", e.file);
  v.setText("Frame1", "  ( " + std::to_string(c.catalogCount()) + " )");
  setListHelp();
  v.setFocus("lstTitre");
}

// ---------------------------------------------------------------------------
// Captions

void Library::refreshTexts(int screenState) {
  if (screenState == screen::kSongLists && !s_.song.reloading) setFrame1Count();
  if (screenState == screen::kMidiFileList) {
    s_.view().setText("Frame1", "  ( " + std::to_string(s_.catalogue.catalogCount()) + " )");
  }
}

}  // namespace lyravo::song::library
