/*
 * Switches the main window's shared frames between the performance panel and a dialogue by
 * enabling, showing or hiding fixed groups of named controls through the session's View. Frame2
 * holds the performance buttons and labels, Frame4 the navigation and score buttons, and the menus
 * switch as one group. Cacher and the Enable functions give the panel back, while the Disable and
 * Invisible ones take it away. restoreMainWindow runs the full return in a set order, ending with
 * the Enable calls.
 */
#include "app/Panels.h"

#include <array>
#include <string>

#include "app/Captions.h"
#include "app/Lyrics.h"
#include "app/Pictures.h"
#include "app/Session.h"

namespace lyravo::app {

namespace {

constexpr std::array<std::string_view, 10> kPerformanceButtons = {
    "cmdTempo", "cmdNoteParNote", "cmdTessiture", "cmdMode", "cmdVelo",
    "cmdDefault", "cmdTranspo", "cmdPrgChg", "cmdVolume", "cmdLong"};

constexpr std::array<std::string_view, 11> kNavigation = {
    "cmdPlay", "cmdDebut", "cmdArriere", "cmdAvant", "cmdVers", "lblDebut",
    "lblArriere", "lblAvant", "lblVers", "lblMvt", "lblPoint"};

// The score's show and hide buttons stand in the status frame beside the
// navigation: a dialogue that takes the navigation away takes them too, so
// that no score is drawn over the dialogue.
constexpr std::array<std::string_view, 2> kScoreButtons = {"cmdJpeg", "cmdJpegCachee"};

// Every control a dialogue may place in the shared frames. Cacher hides all of them at once, the
// lyrics picture included, and Photo may show that picture again through showLyrics.
constexpr std::array<std::string_view, 36> kDialogue = {
    "cmdOKLatence", "lstLatence", "lblAideLatence", "Image1", "lstAuteur",
    "lstTitre", "lstTrille", "lstChoix", "Slider1", "Slider2",
    "chkVeloMax", "chkVeloTout", "dirDirList", "drvDriveList", "cmdOK",
    "cmdOK1", "cmdTriTitre", "cmdTriAuteur", "cmdHelpDefault", "cmdInstruments",
    "lstListe", "lstCanal", "lstInstrumentSynthe1", "lblTranspoOctave", "lblTessiture",
    "lblSlider", "lblVolume", "lblDeletePedale", "lblInterface1", "lblInterface2",
    "lblVeloOriginal", "txtPrgChg", "optDuo", "optAccpt", "optEcart", kLyricsPicture};

// mnuExit is left out of this group so that DisableMenu can keep it enabled on its own.
constexpr std::array<std::string_view, 10> kMenus = {
    "mnuFichier", "mnuOuvrir", "mnuLangue", "mnuCarte", "mnuAide",
    "mnuApprendre", "mnuOuvrirSco", "mnuMecanic", "mnuViolon", "mnuOrgan"};

// These are values of s.screen.screenState that change what the panel procedures do.
// kPerformanceState is the only one these functions write.
constexpr int kTrillAccentState = 215;  // the trill-accent confirmation
constexpr int kAudioSetupState = 216;
constexpr int kTempoEditorState = 17;
constexpr int kPerformanceState = 14;

void enableAll(View& v, std::span<const std::string_view> names, bool on) {
  for (std::string_view n : names) v.setEnabled(n, on);
}

void showAll(View& v, std::span<const std::string_view> names, bool on) {
  for (std::string_view n : names) v.setVisible(n, on);
}

// EnableFrame2 shows lblChronometre unconditionally and then calls this. The net effect is that
// the chronometer stays visible only in the performance state.
void hideChronometerOutsidePerformance(Session& s) {
  if (s.screen.screenState != kPerformanceState) s.view().setVisible("lblChronometre", false);
}

}  // namespace

std::span<const std::string_view> performanceButtons() { return kPerformanceButtons; }
std::span<const std::string_view> navigationControls() { return kNavigation; }
std::span<const std::string_view> dialogueControls() { return kDialogue; }
std::span<const std::string_view> switchedMenus() { return kMenus; }

void Cacher(Session& s) {
  // In the trill-accent state this call does nothing, so only the dialogue controls and keyboards
  // are switched.
  Frame2Visible(s);
  showAll(s.view(), kDialogue, false);
  KeyboardFlags& k = s.shell.keyboards;
  // There are three keyboard cases. A one-shot keepHidden flag is consumed and leaves the
  // keyboards as they are. Shown keyboards are hidden. Built but hidden keyboards are shown again,
  // unless the one-shot skipShow flag is consumed instead. A missing callback is skipped.
  if (k.keyboardsKeepHidden) {
    k.keyboardsKeepHidden = false;
  } else if (k.keyboardsShown) {
    if (k.CacherClaviers) k.CacherClaviers();
  } else if (k.keyboardsBuilt) {
    if (k.keyboardsSkipShow) {
      k.keyboardsSkipShow = false;
    } else if (k.AfficherClaviers) {
      k.AfficherClaviers();
    }
  }
}

void Frame2Visible(Session& s) {
  // Returning here also leaves screenState at 215 instead of switching it to the performance
  // state.
  if (s.screen.screenState == kTrillAccentState) return;
  View& v = s.view();
  const i18n::MessageTable& m = s.messages;
  v.setForeColor("Frame2", kColorButtonText);
  v.setText("Frame2", m(166));
  v.setVisible("Frame2", true);
  showAll(v, kPerformanceButtons, true);
  for (std::string_view l : {"lblTempo", "lblMode", "lblTranspo"}) v.setVisible(l, true);
  // lblTempo goes back to its small place. Frame2Invisible moves it to 150,250 with a size of 5700
  // by 1600 for dialogue help.
  v.setGeometry("lblTempo", 150, 850, 1000, 400);
  v.setText("lblTempo", std::to_string(s.settings.songTempo));
  v.setAlignment("lblTempo", Align::Center);
  v.setFontSize("lblTempo", 8);
  v.setGeometry("lblMode", 3650, 850, 1000, 400);
  v.setText("lblMode", s.settings.playMode);
  v.setText("lblTranspo", std::to_string(s.settings.transposition));
  v.setVisible("lblChronometre", true);
  v.setEnabled("mnuLangue", true);
  // The state is written before Traduire runs, so captions are refreshed with screenState already
  // at 14.
  s.screen.screenState = kPerformanceState;
  Traduire(s);
}

void Frame2Invisible(Session& s) {
  View& v = s.view();
  showAll(v, kPerformanceButtons, false);
  v.setAlignment("lblTempo", Align::Center);
  v.setGeometry("lblTempo", 150, 250, 5700, 1600);
  for (std::string_view l : {"lblTempo", "lblMode", "lblTranspo", "lblChronometre"}) v.setVisible(l, false);
}

void EnableFrame2(Session& s) {
  View& v = s.view();
  v.setText("Frame2", s.messages(166));
  v.setEnabled("Frame2", true);
  enableAll(v, kPerformanceButtons, true);
  for (std::string_view l : {"lblTempo", "lblMode", "lblTranspo"}) v.setEnabled(l, true);
  v.setVisible("lblChronometre", true);
  // Only the tempo editor gets its text zone re-enabled.
  if (s.screen.screenState == kTempoEditorState) v.setEnabled("txtTempoZone", true);
  v.setVisible("txtNMeasures", false);
  hideChronometerOutsidePerformance(s);
}

void DisableFrame2(Session& s) {
  View& v = s.view();
  v.setText("Frame2", s.messages(167));
  v.setEnabled("Frame2", false);
  enableAll(v, kPerformanceButtons, false);
  // The audio set-up writes its help in lblTempo while the frame is off.
  if (s.screen.screenState != kAudioSetupState) v.setEnabled("lblTempo", false);
  v.setEnabled("lblMode", false);
  v.setEnabled("lblTranspo", false);
  hideChronometerOutsidePerformance(s);
}

void EnableFrame4(Session& s) {
  enableAll(s.view(), kNavigation, true);
  enableAll(s.view(), kScoreButtons, true);
}
void DisableFrame4(Session& s) {
  enableAll(s.view(), kNavigation, false);
  enableAll(s.view(), kScoreButtons, false);
}

void EnableMenu(Session& s) { enableAll(s.view(), kMenus, true); }
void DisableMenu(Session& s) {
  enableAll(s.view(), kMenus, false);
  s.view().setEnabled("mnuExit", true);
}

// Cacher puts Frame2 back and hides the dialogue controls first. Photo then recaptions Frame1 and
// may lay the lyrics over Image1. The enables come last.
void restoreMainWindow(Session& s) {
  Cacher(s);
  Photo(s);
  EnableFrame2(s);
  EnableFrame4(s);
  EnableMenu(s);
}

void restorePerformanceScreen(Session& s) {
  restoreMainWindow(s);
  s.view().setFocus("cmdPlay");
}

}  // namespace lyravo::app
