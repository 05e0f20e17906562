/*
 * Runs two dialogues drawn over the main window: choosing one of the song's saved interpretations
 * (or its defaults, or deleting one), and saving the current interpretation under a letter. The
 * constructor registers both screens and chains click handlers, each of which acts only in its own
 * screen state; the destructor takes all of them off again. The shared buttons cmdOK, cmdOK1,
 * cmdTriTitre and cmdTriAuteur dispatch on screenState. In both dialogues lstListe holds
 * song.interpretationLetters item for item, so a list index is a position in that string, and
 * currentInterpretation is such a position, or -1 for none.
 */
#include "control/interpretation/InterpretationDialogs.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/Captions.h"
#include "app/Panels.h"
#include "base/Colours.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "control/song/CloseDialog.h"
#include "control/song/Interpretations.h"
#include "control/song/LoadPipeline.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::interpretation {

namespace {

using app::ControlEvent;
using app::EventArgs;
namespace screen = app::screen;

constexpr unsigned kRed = base::colours::kRed;

// Messages of the two dialogues.
using i18n::kMsgCancel;
constexpr int kMsgClickFileMenu = 67;
constexpr int kMsgSongsNotFound = 66;
constexpr int kMsgPhrase1 = 228;
using i18n::kMsgSave;
constexpr int kMsgSaveTitle = 277;
constexpr int kMsgFirstSave = 278;         // no interpretation yet: letter "a"
constexpr int kMsgNewLetter = 279;         // "... portera l'indice " + letter
constexpr int kMsgOptionNew = 280;
constexpr int kMsgOptionOverwrite = 281;
constexpr int kMsgChooseToOverwrite = 282;
constexpr int kMsgAllLettersUsed = 283;
constexpr int kMsgSaveLatest = 284;
constexpr int kMsgChoiceTitle = 285;
constexpr int kMsgChoiceHelp = 286;
constexpr int kMsgNoInterpretation = 287;
constexpr int kMsgHelpTitle = 289;
constexpr int kMsgHelpFirst = 290;         // the five parts of the "?" help
constexpr int kHelpParts = 5;
using i18n::kMsgProductName;
constexpr int kMsgDefaultsButton = 315;    // "Par &Défaut"
constexpr int kMsgDelete = 383;
constexpr int kMsgDeleteQuestion = 384;
constexpr int kMsgOtherComputer = 1057;
constexpr int kMsgOtherComputerTitle = 1058;

// Audio modes of the recorded accompaniment.
constexpr int kAudioChosen = 2;
constexpr int kAudioArmed = 3;

const song::Song& songOf(const app::Session& s) { return s.song; }

// Returns 0 for a position outside the letters, such as -1 when nothing is selected; every caller
// takes 0 as no letter.
char letterAt(const app::Session& s, int position) {
  const std::string& letters = songOf(s).interpretationLetters;
  return position >= 0 && position < static_cast<int>(letters.size()) ? letters[static_cast<std::size_t>(position)]
                                                                       : 0;
}

// One item per letter, in order, so that a list index and a position in interpretationLetters stay
// equal.
void fillLetters(app::Session& s, double fontSize) {
  auto& v = s.view();
  v.clearList("lstListe");
  for (char letter : s.song.interpretationLetters) v.addListItem("lstListe", std::string(1, letter));
  v.setFontBold("lstListe", true);
  v.setFontSize("lstListe", fontSize);
}

}  // namespace

InterpretationDialogs::InterpretationDialogs(app::Session& session) : s_(session) {
  s_.screens.add(screen::kInterpretationChoice, this);
  s_.screens.add(screen::kSaveInterpretation, this);
  // Lets the load code run the same defaults path as a click on cmdDefault.
  s_.loadHooks.cmdDefault = [this](app::Session&) { cmdDefault_Click(); };
  auto& ev = s_.events;
  auto state = [this] { return s_.screen.screenState; };
  // Each handler returns false outside the screen state it serves, so the click is not handled
  // here then.
  ev.chain("cmdDefault", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != screen::kPerformance || s_.screen.isPlaying) return false;
    cmdDefault_Click();
    return true;
  });
  ev.chain("cmdLong", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != screen::kPerformance || s_.screen.isPlaying) return false;
    openSave();
    return true;
  });
  ev.chain("cmdHelpDefault", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != screen::kInterpretationChoice) return false;
    help();
    return true;
  });
  ev.chain("lstListe", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != screen::kInterpretationChoice && state() != screen::kSaveInterpretation) return false;
    selectLetter();
    return true;
  });
  ev.chain("optDuo", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != screen::kSaveInterpretation) return false;
    chooseNewLetter();
    return true;
  });
  ev.chain("optAccpt", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != screen::kSaveInterpretation) return false;
    chooseOverwrite();
    return true;
  });
}

// Undoes everything the constructor registered, so that no screen, hook or click handler still
// refers to this object once it is gone.
InterpretationDialogs::~InterpretationDialogs() {
  s_.screens.remove(this);
  s_.loadHooks.cmdDefault = nullptr;
  for (const char* c : {"cmdDefault", "cmdLong", "cmdHelpDefault", "lstListe", "optDuo", "optAccpt"}) {
    s_.events.off(c, ControlEvent::Click);
  }
}

// ---------------------------------------------------------------------------
// The choice

void InterpretationDialogs::continueLoad() {
  if (s_.song.postLoadPending) song::SuiteCmdOK1OuvrirSongQen(s_);
}

// Three cases. While reloading, the defaults are applied and, once per song, the pedal preparation
// runs. When interpretations exist, the choice dialogue opens. With none, either the preload path
// starts or the musician is told there is none; then the score opens and the waiting load goes on.
void InterpretationDialogs::cmdDefault_Click() {
  auto& s = s_;
  auto& v = s.view();
  song::Song& song = s.song;
  if (song.reloading) {
    song::AppliquerDefaults(s);
    // pedalPrepared limits the four pedal steps to one run per song, and imported songs never take
    // them.
    if (!song.imported() && !song.pedalPrepared) {
      song::call(s.loadHooks.DureePedPourCentDepuisPPP, s);
      song::call(s.loadHooks.RemettreDansDureePedFix, s);
      song::call(s.loadHooks.AjusterDureePed, s);
      song.pedalPrepared = true;
      song::call(s.loadHooks.autoPedalAllSongs, s);
    }
    return;
  }
  if (!song.interpretationLetters.empty()) {
    openChoice();
    return;
  }
  if (s.app.samplePreload == 1) {
    app::Cacher(s);
    app::Photo(s);
    v.setText("lblPoint", s.messages(kMsgPhrase1));
    song::call(s.loadHooks.JouerSteinberg, s);
  } else {
    v.messageBox(s.messages(kMsgNoInterpretation), s.messages(kMsgProductName), app::Buttons::Ok);
  }
  v.setFocus("cmdPlay");
  v.setVisible("cmdJpeg", false);
  song::call(s.loadHooks.OuvrirSco, s);
  continueLoad();
}

void InterpretationDialogs::openChoice() {
  auto& s = s_;
  auto& v = s.view();
  app::Cacher(s);
  app::Frame2Invisible(s);
  app::DisableMenu(s);
  app::DisableFrame2(s);
  app::DisableFrame4(s);
  fillLetters(s, 8);
  v.setGeometry("lstListe", 1000, 300, 1000, 3000);
  v.setEnabled("lstListe", true);
  v.setVisible("lstListe", true);
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgChoiceTitle));
  v.setGeometry("cmdHelpDefault", 300, 3000, 500, 500);
  v.setText("cmdHelpDefault", "?");
  v.setFontSize("cmdHelpDefault", 16);
  v.setVisible("cmdHelpDefault", true);
  v.setGeometry("cmdTriTitre", 2500, 300, 1500, 500);
  v.setText("cmdTriTitre", s.messages(kMsgDefaultsButton));
  v.setVisible("cmdTriTitre", true);
  v.setEnabled("cmdTriTitre", true);
  v.setGeometry("cmdOK", 2500, 900, 1500, 500);
  v.setText("cmdOK", "OK");
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("cmdTriAuteur", 4200, 300, 1500, 500);
  v.setText("cmdTriAuteur", s.messages(kMsgDelete));
  v.setVisible("cmdTriAuteur", true);
  v.setGeometry("cmdOK1", 4200, 900, 1500, 500);
  v.setText("cmdOK1", s.messages(kMsgCancel));
  v.setVisible("cmdOK1", true);
  v.setCancelButton("cmdOK1");
  v.setGeometry("lblTessiture", 2500, 1500, 3200, 2100);
  v.setFontSize("lblTessiture", 8);
  v.setText("lblTessiture", s.messages(kMsgChoiceHelp));
  v.setVisible("lblTessiture", true);
  v.setGeometry("lblSlider", 30, 3700, 5800, 1600);
  v.setFontSize("lblSlider", 8);
  v.setText("lblSlider", "");
  v.setVisible("lblSlider", true);
  v.setEnabled("mnuLangue", false);
  // Set before the first item is selected, so that selectLetter takes the choice branch and fills
  // in that letter at once.
  s.screen.screenState = screen::kInterpretationChoice;
  v.setListIndex("lstListe", 0);
  selectLetter();
  v.setFocus("lstListe");
}

// In the save dialogue a selection only decides whether OK can be pressed. In the choice dialogue
// it enables OK and Delete and puts LireQun's text for that position in lblSlider.
void InterpretationDialogs::selectLetter() {
  auto& s = s_;
  auto& v = s.view();
  const int position = v.listIndex("lstListe");
  if (s.screen.screenState == screen::kSaveInterpretation) {
    v.setEnabled("cmdOK", position >= 0);
    return;
  }
  // No selection leaves the buttons and the text as they are.
  if (position < 0) return;
  v.setEnabled("cmdOK", true);
  v.setEnabled("cmdTriAuteur", true);
  v.setText("lblSlider", song::LireQun(s, position));
  v.setFontSize("lblSlider", 8);
}

void InterpretationDialogs::confirmChoice() {
  auto& s = s_;
  auto& v = s.view();
  if (s.song.currentInterpretation < 0) return;  // nothing chosen: OK waits for a letter
  // Shown on every confirmation, before anything is applied.
  v.messageBox(s.messages(kMsgOtherComputer), s.messages(kMsgOtherComputerTitle), app::Buttons::Ok);
  song::AppliquerDefaults(s);
  continueLoad();
  // A chosen audio mode is armed, except in the Duo play mode with the audio flow on, where it
  // stays as chosen.
  if (s.settings.audioMode == kAudioChosen && !(s.settings.playMode == "Duo" && s.settings.audioFlowOn)) {
    s.settings.audioMode = kAudioArmed;
  }
  song::call(s.loadHooks.interpretationChosen, s);
  // The picture panel comes back with its caption.
  app::restorePerformanceScreen(s);
  // The score the interpretation names opens once the dialogue is gone.
  song::call(s.loadHooks.requestScoreOpening, s);
}

void InterpretationDialogs::defaults() {
  auto& s = s_;
  song::applyDefaultSettings(s);
  continueLoad();
  app::restorePerformanceScreen(s);
  // The song's own settings show its score as well.
  song::call(s.loadHooks.requestScoreOpening, s);
}

void InterpretationDialogs::deleteLetter() {
  auto& s = s_;
  auto& v = s.view();
  song::Song& song = s.song;
  const int position = v.listIndex("lstListe");
  const char letter = letterAt(s, position);
  if (letter == 0) return;
  const std::string question = s.messages(kMsgDeleteQuestion) + std::string(1, letter);
  if (v.messageBox(question, "", app::Buttons::YesNo) != app::Answer::Yes) return;
  std::error_code ec;
  // The error_code form keeps a file that cannot be removed from throwing; the letter leaves the
  // list either way.
  std::filesystem::remove(song::interpretationPath(song.songName, letter), ec);
  // currentInterpretation follows the letters it points into. With letters "abc" and current 2
  // (c), deleting position 0 makes current 1, still c; deleting the current one leaves none.
  if (position == song.currentInterpretation) {
    song.currentInterpretation = -1;
  } else if (position < song.currentInterpretation) {
    --song.currentInterpretation;
  }
  song.interpretationLetters.erase(static_cast<std::size_t>(position), 1);
  v.setText("cmdDefault", app::defaultsCaption(s));
  v.removeListItem("lstListe", position);
  // An emptied list disables Delete. Otherwise the list selects its first item when an
  // interpretation is still current, and nothing when none is.
  if (song.interpretationLetters.empty()) {
    v.setEnabled("cmdTriAuteur", false);
    v.setText("lblSlider", "");
  } else if (song.currentInterpretation >= 0) {
    v.setListIndex("lstListe", 0);
    selectLetter();
  } else {
    v.setListIndex("lstListe", -1);
    v.setText("lblSlider", "");
  }
  // With no interpretation current, OK waits until a letter is chosen.
  if (song.currentInterpretation < 0) v.setEnabled("cmdOK", false);
}

// Cancelling leaves no interpretation current and no score name, so the caption and the score
// request that follow see neither.
void InterpretationDialogs::cancelChoice() {
  auto& s = s_;
  if (s.app.samplePreload == 1) {
    app::restoreMainWindow(s);
    s.view().setText("lblPoint", s.messages(kMsgPhrase1));
    song::call(s.loadHooks.JouerSteinberg, s);
  } else {
    // The common close of the small dialogues runs the waiting load, the
    // pedal preparation and the captions.
    song::FermerDialogue(s, screen::kInterpretationChoice);
  }
  s.song.currentInterpretation = -1;
  s.settings.scoreName.clear();
  s.view().setText("cmdDefault", app::defaultsCaption(s));
  song::call(s.loadHooks.requestScoreOpening, s);
}

void InterpretationDialogs::help() {
  auto& s = s_;
  auto& v = s.view();
  std::string all;
  // Each of the five parts is shown in its own box, in order; then all five, joined by blank
  // lines, are put on the clipboard.
  for (int part = 0; part < kHelpParts; ++part) {
    const std::string& text = s.messages(kMsgHelpFirst + part);
    v.messageBox(text, s.messages(kMsgHelpTitle), app::Buttons::Ok);
    if (!all.empty()) all += "\r\n\r\n";
    all += text;
  }
  v.setClipboardText(all);
}

// ---------------------------------------------------------------------------
// The save

void InterpretationDialogs::openSave() {
  // Three layouts. With no letters yet, a note on the first save. With every letter used, the list
  // alone, to pick the one to replace. Otherwise, the options for a new letter or an overwrite,
  // starting on a new one.
  auto& s = s_;
  auto& v = s.view();
  const std::string& letters = s.song.interpretationLetters;
  app::Cacher(s);
  app::Frame2Invisible(s);
  app::DisableMenu(s);
  app::DisableFrame2(s);
  app::DisableFrame4(s);
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgSaveTitle));
  v.setGeometry("cmdOK", 2500, 900, 1500, 500);
  v.setText("cmdOK", "OK");
  v.setVisible("cmdOK", true);
  v.setEnabled("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("cmdOK1", 4200, 900, 1500, 500);
  v.setText("cmdOK1", s.messages(kMsgCancel));
  v.setVisible("cmdOK1", true);
  v.setCancelButton("cmdOK1");
  v.setGeometry("lblTessiture", 2500, 1600, 3400, 2000);
  v.setFontSize("lblTessiture", 8);
  v.setVisible("lblTessiture", true);
  v.setEnabled("mnuLangue", false);
  if (letters.empty()) {
    v.setText("lblTessiture", s.messages(kMsgFirstSave));
    // No letter exists that could be current, and the save will use "a".
    s.song.currentInterpretation = -1;
  } else {
    fillLetters(s, 10);
    v.setGeometry("lstListe", 1000, 300, 1000, 3000);
    v.setVisible("lstListe", true);
    if (static_cast<int>(letters.size()) >= song::kMaxInterpretations) {
      v.setText("lblTessiture", s.messages(kMsgAllLettersUsed));
      v.setEnabled("lstListe", true);
      v.setListIndex("lstListe", -1);
      // All letters are used: OK waits until the letter to replace is chosen.
      v.setEnabled("cmdOK", false);
    } else {
      // The two choices above OK and Cancel, the second on two lines.
      v.setGeometry("optDuo", 2500, 250, 3400, 300);
      v.setGeometry("optAccpt", 2500, 550, 3400, 550);
      v.setGeometry("cmdOK", 2500, 1150, 1500, 500);
      v.setGeometry("cmdOK1", 4200, 1150, 1500, 500);
      v.setGeometry("lblTessiture", 2500, 1800, 3400, 1800);
      v.setText("optDuo", s.messages(kMsgOptionNew));
      v.setText("optAccpt", s.messages(kMsgOptionOverwrite));
      v.setVisible("optDuo", true);
      v.setVisible("optAccpt", true);
      v.setText("Frame1", s.messages(kMsgSaveLatest));
      v.setChecked("optDuo", true);
      v.setChecked("optAccpt", false);
      s.screen.screenState = screen::kSaveInterpretation;
      chooseNewLetter();
    }
  }
  // Set on every layout, including the two that skip the branch above, so that cmdOK and cmdOK1
  // dispatch to save and closeSave.
  s.screen.screenState = screen::kSaveInterpretation;
  v.setFocus("cmdOK");
}

// Shows the letter a new save would take and clears and disables the list, since this choice
// overwrites nothing.
void InterpretationDialogs::chooseNewLetter() {
  auto& s = s_;
  auto& v = s.view();
  const char letter = song::firstFreeLetter(s.song.interpretationLetters);
  v.setText("lblTessiture", s.messages(kMsgNewLetter) + std::string(1, letter));
  v.setListIndex("lstListe", -1);
  v.setEnabled("lstListe", false);
  v.setEnabled("cmdOK", true);
}

void InterpretationDialogs::chooseOverwrite() {
  auto& s = s_;
  auto& v = s.view();
  v.setText("lblTessiture", s.messages(kMsgChooseToOverwrite));
  v.setEnabled("lstListe", true);
  v.setListIndex("lstListe", 0);
  // OK is enabled only if the list took index 0, which it cannot do when it is empty.
  v.setEnabled("cmdOK", v.listIndex("lstListe") >= 0);
}

void InterpretationDialogs::save() {
  auto& s = s_;
  auto& v = s.view();
  song::Song& song = s.song;
  std::string& letters = song.interpretationLetters;
  // Runs first, even when the save then stops for lack of a letter or fails to write.
  song::call(s.loadHooks.StockerDureePedFix, s);

  // The letter: "a" for the first; the one chosen in the list to overwrite
  // (and always once all 26 are used); else the first free letter.
  const bool full = static_cast<int>(letters.size()) >= song::kMaxInterpretations;
  // An overwrite is taken when every letter is used or the new option is unchecked. With letters
  // "ab" and optDuo checked, firstFreeLetter picks the letter; with optDuo unchecked, the letter
  // selected in the list is used.
  const bool overwrite = !letters.empty() && (full || !v.isChecked("optDuo"));
  char letter = 0;
  if (letters.empty()) {
    letter = 'a';
  } else if (overwrite) {
    letter = letterAt(s, v.listIndex("lstListe"));
  } else {
    letter = song::firstFreeLetter(letters);
  }
  if (letter == 0) {
    // No letter chosen to overwrite: nothing is written, the dialogue waits.
    v.beep();
    v.setEnabled("cmdOK", false);
    return;
  }
  const std::string path = song::interpretationPath(song.songName, letter);
  if (!song::writeInterpretationFile(path, song::captureInterpretation(s))) {
    // The previous file, if any, is untouched; the list stays as it was.
    v.setForeColor("lblExecution", base::colours::kWhite);
    v.setBackColor("lblExecution", base::colours::kBlack);
    v.setText("lblExecution", s.messages(kMsgClickFileMenu) + "\r\n" + s.messages(kMsgSongsNotFound));
    v.messageBox(s.messages(kMsgClickFileMenu) + "\r\n" + s.messages(kMsgSongsNotFound), s.messages(kMsgProductName),
                 app::Buttons::Ok);
    closeSave();
    return;
  }
  // insertLetter gives the letter's position in the updated string, and that position becomes
  // current. The written file now holds the settings, so they no longer count as changed.
  song.currentInterpretation = song::insertLetter(letters, letter);
  s.settings.songSettingsDirty = false;
  closeSave();
  v.setText("cmdDefault", app::defaultsCaption(s));
}

// The common end of the save dialogue: after success, after a failed write, and on Cancel.
void InterpretationDialogs::closeSave() {
  auto& s = s_;
  app::restoreMainWindow(s);
  s.view().setText("cmdLong", s.messages(kMsgSave));
  s.view().setFocus("cmdPlay");
}

// ---------------------------------------------------------------------------
// The general-purpose buttons

void InterpretationDialogs::cmdOK() {
  // Dispatches on the dialogue on screen; in any other state OK does nothing here.
  if (s_.screen.screenState == screen::kInterpretationChoice) confirmChoice();
  else if (s_.screen.screenState == screen::kSaveInterpretation) save();
}

void InterpretationDialogs::cmdOK1() {
  if (s_.screen.screenState == screen::kInterpretationChoice) cancelChoice();
  else if (s_.screen.screenState == screen::kSaveInterpretation) closeSave();
}

// Defaults and Delete act only in the choice dialogue.
void InterpretationDialogs::cmdTriTitre() {
  if (s_.screen.screenState == screen::kInterpretationChoice) defaults();
}

void InterpretationDialogs::cmdTriAuteur() {
  if (s_.screen.screenState == screen::kInterpretationChoice) deleteLetter();
}

}  // namespace lyravo::control::interpretation
