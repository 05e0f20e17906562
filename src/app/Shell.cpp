/*
 * Runs the main window's start-up and shutdown, and handles its own menus and general buttons.
 * Form_Load follows a fixed order: folders, window scale, defaults, French messages, layout and
 * captions, timer and media, picture panel, language choice, caption refresh, then the empty
 * screen state. Closing takes two stages: Form_QueryUnload stops play and may be cancelled, while
 * Form_Unload saves the settings and closes the media player and windows. The general buttons go
 * through ScreenDispatch to the handler that owns the current screen state.
 */
#include "app/Shell.h"

#include <filesystem>

#include "app/AppSettingsFile.h"
#include "app/AppSettingsReader.h"
#include "app/Captions.h"
#include "app/Folders.h"
#include "app/Help.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "i18n/Language.h"
#include "playback/MidiOutput.h"
#include "app/Stop.h"

namespace lyravo::app {

namespace {

// Period of the play timer in milliseconds; timerAndMedia sets it while leaving the timer
// disabled.
constexpr int kTimerPeriodMs = 4;

// Captions the layout gives the controls at load; Traduire refreshes the
// ones that change with the screen.
constexpr std::pair<const char*, int> kLoadCaptions[] = {
    {"mnuFichier", 250}, {"mnuOuvrir", 245},      {"mnuSuiteSongs", 1186}, {"mnuExit", 248},
    {"mnuCarte", 249},   {"cmdDefault", 251},     {"cmdMode", 253},        {"cmdNoteParNote", 254},
    {"cmdOK", 255},      {"cmdOK1", 255},         {"cmdPlay", 256},        {"cmdPrgChg", 257},
    {"cmdTempo", 258},   {"cmdTessiture", 259},   {"cmdTranspo", 260},     {"cmdTriAuteur", 261},
    {"cmdTriTitre", 262}, {"cmdVelo", 263},       {"cmdVers", 264},        {"cmdVolume", 265},
    {"Frame2", 166},     {"Frame4", 266},         {"Frame5", 267},         {"cmdLong", 246},
    {"lblMode", 19},     {"lblDebut", 143},       {"lblArriere", 144},     {"lblAvant", 145},
    {"lblVers", 146},    {"cmdJpeg", 448},        {"cmdJpegCachee", 449},  {"lblMvt", 140},
    {"lblVolume", 148},  {"lblExecution", 147},
};

// Tempo, transposition, velocity offset, reaction time and the note-separation values are always
// reset; play mode and channel layout are set only when still empty, so values already chosen
// survive a reload.
void setDefaults(Session& s) {
  song::SongSettings& set = s.settings;
  set.songTempo = 120;
  set.transposition = 0;
  if (set.playMode.empty()) set.playMode = "Duo";
  if (set.channelLayout == song::ChannelLayout::None) set.channelLayout = song::ChannelLayout::Accpt1;
  s.app.twoSynthRouting = true;
  s.screen.isPlaying = false;
  set.songSettingsDirty = false;
  set.velocityOffset = 15;
  set.reactionTimeMs = 300;
  s.song.currentSection = 1;
  s.app.separateNotesValue = 60;
  s.app.separateNotesValue2 = 60;
  s.app.uprightValue = 20;
}

void captionsAtLoad(Session& s) {
  View& v = s.view();
  for (const auto& [control, message] : kLoadCaptions) v.setText(control, s.messages(message));
  v.setText("lblLyravo", "Lyravo\r\n");
  v.setText("lblChronometre", "00:00:00");
  v.setText("lblPoint", "0" + s.messages(231));
}

void timerAndMedia(Session& s) {
  s.platform.timer.setEnabled(false);
  s.platform.timer.setPeriodMs(kTimerPeriodMs);
  s.platform.wave.setDeviceType("WaveAudio");
  s.view().setVisible("Slider1", false);
  s.view().setVisible("Slider2", false);
}

void songChoiceHint(Session& s) {
  View& v = s.view();
  v.setText("lblTempo", s.messages.lines({149, 150, 151}));
  v.setAlignment("lblTempo", Align::Left);
  v.setFontSize("lblTempo", 8);
  v.setVisible("lblTempo", true);
  v.setEnabled("lblTempo", true);
}

// Only state 1 is cleared; state 2 remains, which keeps cmdPlay_Click ignoring clicks.
void resetAlt(Session& s) {
  if (s.screen.altState == 1) s.screen.altState = 0;
}

}  // namespace

void Form_Load(Session& s, ShellHost& host, const ShellOptions& options) {
  // 1-2. Folders.
  s.app.programFolder = withTrailingSlash(options.programFolder);
  // The error code swallows a failed folder change, so start-up goes on with the current folder
  // unchanged.
  if (options.changeCurrentFolder && !s.app.programFolder.empty()) {
    std::error_code ec;
    std::filesystem::current_path(s.app.programFolder, ec);
  }
  // Built rather than assigned from a literal: GCC 12 warns falsely of an
  // overlapping copy in the inlined assignment.
  s.app.currentDrive = std::string(1, 'C');
  s.app.publicFolder = withTrailingSlash(options.settingsFolder);
  s.app.machineFolder = findMachineFolder(options.machineCandidates);
  // 3. Window size and scale.
  host.maximizeAndMeasure();
  // 4. Defaults.
  setDefaults(s);
  // 5. French table.
  i18n::ChargerTaal(s.messages);
  // French is the working language until a later choice switches it.
  s.messages.language = i18n::kFrench;
  s.view().setEnabled("mnuLangue", true);
  // 6. The key-signature and tempo-height tables are computed on demand
  //    (Tables.h); nothing to build.
  // 7. Layout, captions, performance frames off.
  host.applyLayout();
  captionsAtLoad(s);
  DisableFrame2(s);
  DisableFrame4(s);
  // 8. Timer and media player.
  timerAndMedia(s);
  // 9. Picture panel.
  s.shell.pictures = buildPictureList(pictureFolder(s.app.programFolder));
  AfficherPoule(s);
  Photo(s);
  host.showWindow();
  // 10-11. Language.
  if (!s.app.settingsLoaded) host.showLanguageWindow(savedLanguage(settingsFileToRead(s.app)));
  // Re-applies a Dutch or English language when a settings folder is known; French needs nothing,
  // since its table is already loaded.
  if (!s.app.publicFolder.empty()) {
    if (s.messages.language == i18n::kDutch) Taal_N(s);
    if (s.messages.language == i18n::kEnglish) Taal_UK(s);
  }
  // 12. Captions, song-choice frame.
  Traduire(s);
  Frame2Invisible(s);
  s.view().setEnabled("Frame2", true);
  s.view().setText("Frame2", s.messages(44));
  s.shell.windowBackColor = kColorButtonFace;
  songChoiceHint(s);
  // 13. Synthesizer window, hidden.
  host.loadSynthWindow();
  // 14. Nothing loaded.
  s.screen.screenState = screen::kNothing;
}

// Play is stopped and the dirty mark is cleared whether or not the close is cancelled; only
// closing the synthesizer depends on cancel.
bool Form_QueryUnload(Session& s, bool cancel) {
  if (s.screen.isPlaying) {
    app::Interrompre(s);
    s.screen.isPlaying = false;
  }
  s.settings.songSettingsDirty = false;
  if (cancel) return false;
  s.midi().FermerSynthe();
  return true;
}

void Form_Unload(Session& s, ShellHost& host) {
  writeAppSettingsFile(s);
  constexpr int kAudioAccompaniment = 2;
  // The player is stopped only in audio mode 2, then closed in every mode.
  if (s.settings.audioMode == kAudioAccompaniment) s.platform.wave.command("stop");
  s.platform.wave.command("close");
  // Set before unloadWindows so that the auxiliary windows see the program ending and close
  // quietly.
  s.shell.appEnding = true;
  host.unloadWindows();
}

void GeneralButton_Click(Session& s, int button) {
  // With no handler for the current state the click does nothing here, but the cmdOK1 rule below
  // still applies.
  if (ScreenHandler* h = s.screens.find(s.screen.screenState)) {
    switch (button) {
      case kCmdOK: h->cmdOK(); break;
      case kCmdOK1: h->cmdOK1(); break;
      case kCmdTriTitre: h->cmdTriTitre(); break;
      case kCmdTriAuteur: h->cmdTriAuteur(); break;
      default: break;
    }
  }
  // Whatever the screen, closing or opening with cmdOK1 leaves the play
  // cursor at the start, unless a song suite is running its course.
  if (button == kCmdOK1 && !s.app.suiteMode) s.song.currentLine = 1;
}

void registerShellHandlers(Session& s) {
  ControlEvents& e = s.events;
  const std::pair<const char*, int> buttons[] = {
      {"cmdOK", kCmdOK}, {"cmdOK1", kCmdOK1}, {"cmdTriTitre", kCmdTriTitre}, {"cmdTriAuteur", kCmdTriAuteur}};
  for (const auto& [name, id] : buttons) {
    // A structured binding cannot be captured by a lambda before C++20, so the id is copied first;
    // each lambda keeps its own button and holds the session by reference.
    const int b = id;
    e.on(name, ControlEvent::Click, [&s, b](EventArgs&) { GeneralButton_Click(s, b); });
  }
  for (const char* name : {"mnuFichier", "mnuBarre", "mnuLangue"}) {
    // The three menu titles only clear a pending alt state.
    e.on(name, ControlEvent::Click, [&s](EventArgs&) { resetAlt(s); });
  }
  e.on("mnuFrancais", ControlEvent::Click, [&s](EventArgs&) { Taal_F(s); });
  e.on("mnuFlamand", ControlEvent::Click, [&s](EventArgs&) { Taal_N(s); });
  e.on("mnuAnglais", ControlEvent::Click, [&s](EventArgs&) { Taal_UK(s); });
  e.on("mnuAide", ControlEvent::Click, [&s](EventArgs&) { mnuAide_Click(s); });
  e.on("mnuExit", ControlEvent::Click, [&s](EventArgs&) {
    resetAlt(s);
    s.view().closeWindow();
  });
}

}  // namespace lyravo::app
