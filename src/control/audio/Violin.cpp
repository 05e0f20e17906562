#include "control/audio/Violin.h"

#include <filesystem>
#include <string>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Text.h"
#include "control/audio/AudioPlay.h"
#include "i18n/SharedMessages.h"
#include "platform/audio/WaveCommands.h"
#include "playback/Scheduler.h"
#include "song/library/OpenSave.h"

namespace lyravo::control::audio {

namespace {

namespace fs = std::filesystem;
using app::Buttons;
using app::ControlEvent;

using i18n::kMsgCancel;
constexpr int kMsgFolderHelp = 1022;
constexpr int kMsgOpen = 1027;
constexpr int kMsgMethod = 1083;
using i18n::kMsgSoloIsAudio;
constexpr int kMsgHelp[][2] = {{1085, 1086}, {1087, 1088}, {1089, 0}, {1090, 0}};
constexpr int kMsgStopMusic = 1091;
constexpr int kMsgTypeALetter = 1094;
constexpr int kMsgOpenTheRecording = 1095;
constexpr int kMsgNameTooLong = 1096;
constexpr int kMsgViolinStart = 1100;
constexpr int kMsgViolinEnd = 1101;
constexpr int kMsgKeepRecording = 1114;
constexpr int kMsgNotInSongFolder = 1254;

constexpr const char* kDialogCaption = "Ouvrir fichier *.wav";
constexpr const char* kWavePattern = "*.wav";
constexpr const char* kMilliseconds = "millisecondes";
constexpr const char* kMissingTitle = "Fichier audio introuvable";

// The performance controls the panel takes the place of.
constexpr const char* kHiddenForPanel[] = {"cmdTempo", "cmdNoteParNote", "cmdTessiture", "cmdMode", "cmdVelo",
                                           "cmdDefault", "cmdTranspo", "cmdPrgChg", "cmdVolume", "cmdLong"};
constexpr const char* kAnswerButtons[] = {"cmdOK", "cmdOK1", "cmdHelpDefault", "cmdTriTitre"};

// One control of the panel: its place on the grid (top, left, height, width)
// and font size (0: the window's own).
struct Placed {
  const char* control;
  int top, left, height, width;
  double font;
};
constexpr Placed kPanel[] = {
    {"lblTempo", 200, 40, 1800, 5800, 8},        {"lblSlider", 200, 200, 2000, 5500, 8},
    {"txtNMeasures", 2300, 800, 400, 1600, 10},  {"lblTessiture", 2400, 2500, 400, 1000, 8},
    {"cmdOK", 4000, 800, 500, 1500, 0},          {"cmdTriTitre", 4000, 3500, 500, 1500, 8},
    {"cmdTriAuteur", 4700, 800, 500, 1500, 0},   {"cmdHelpDefault", 4700, 3500, 500, 1500, 8},
    {"cmdOK1", 4000, 800, 500, 1500, 0},         {"optAccpt", 2800, 700, 500, 1500, 0},
    {"optDuo", 2800, 2400, 500, 1500, 0},        {"lblVolume", 2300, 3500, 1100, 1000, 8},
    {"txtPrgChg", 2300, 3500, 400, 1600, 10},
};

std::string songFolderOf(const app::Session& s) {
  const fs::path song(s.song.songName);
  return song.has_parent_path() ? song::library::folderText(song.parent_path()) : std::string();
}

bool sameFolder(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return song::library::folderText(a) == song::library::folderText(b);
}

}  // namespace

ViolinSetup::ViolinSetup(app::Session& session, song::library::DriveEnvironment drives)
    : s_(session), drives_(std::move(drives)) {
  s_.screens.add(app::screen::kViolin, this);
  auto& ev = s_.events;
  auto inSetup = [this] { return s_.screen.screenState == app::screen::kViolin; };
  ev.on("mnuViolon", ControlEvent::Click, [this](app::EventArgs&) { mnuViolon(); });
  ev.chain("cmdHelpDefault", ControlEvent::Click, [this, inSetup](app::EventArgs&) {
    if (!inSetup()) return false;
    cancel();
    return true;
  });
  ev.chain("cmdTriAuteur", ControlEvent::KeyPress, [this, inSetup](app::EventArgs& a) {
    if (!inSetup()) return false;
    stopKeyPressed();
    a.handled = true;
    return true;
  });
  ev.chain("txtNMeasures", ControlEvent::LostFocus, [this, inSetup](app::EventArgs&) {
    if (!inSetup()) return false;
    startPositionTyped();
    return true;
  });
}

ViolinSetup::~ViolinSetup() {
  s_.screens.remove(this);
  s_.events.off("mnuViolon", ControlEvent::Click);
}

void ViolinSetup::mnuViolon() {
  auto& v = s_.view();
  auto& st = s_.settings;
  if (s_.song.eventCount <= 0 || s_.screen.isPlaying) {
    v.beep();  // a recording goes with a song, and not while it plays
    return;
  }
  const std::string title = s_.messages(kMsgSoloIsAudio);
  for (const auto& help : kMsgHelp) {
    std::string text = s_.messages(help[0]);
    if (help[1] != 0) text += std::string(base::kLineBreak) + std::string(base::kLineBreak) + s_.messages(help[1]);
    if (v.messageBox(text, title, Buttons::OkCancel) == app::Answer::Cancel) break;
  }
  bool chooseNew = st.audioFilePath.empty();
  if (!chooseNew && v.messageBox(s_.messages(kMsgKeepRecording), title, Buttons::YesNo) == app::Answer::No) {
    v.messageBox(s_.messages(kMsgOpenTheRecording), "", Buttons::Ok);
    chooseNew = true;
  }
  // The score page would cover the panel.
  if (v.isVisible("cmdJpeg")) {
    s_.events.raise("cmdJpeg", ControlEvent::Click);
    scoreHiddenForAudio_ = true;
    v.setEnabled("cmdJpegCachee", false);
  } else {
    // The score hidden before: its button would show it over the panel, and
    // leave the set-up with no way back to it.
    scoreButtonWasEnabled_ = v.isEnabled("cmdJpegCachee");
    v.setEnabled("cmdJpegCachee", false);
  }
  app::Cacher(s_);
  app::DisableMenu(s_);
  app::DisableFrame4(s_);
  for (const char* c : kHiddenForPanel) v.setVisible(c, false);
  v.setVisible("lblTempo", true);
  v.setVisible("lblMode", false);
  v.setVisible("lblTranspo", false);
  v.setText("Frame1", "");
  for (const char* c : {"lblChronometre", "lblLong", "mnuFichier", "mnuViolon"}) v.setEnabled(c, false);
  s_.screen.screenState = app::screen::kViolin;
  if (chooseNew) {
    if (!chooseRecording()) return;
  } else {
    openKeptRecording();
  }
  layOutPanel();
}

// The recording chosen in the file window; false when there is none to set
// up (the window cancelled, or a file that cannot serve), the main window
// then being back as it was.
bool ViolinSetup::chooseRecording() {
  auto& v = s_.view();
  auto& st = s_.settings;
  const std::string songFolder = songFolderOf(s_);
  song::library::OpenSaveChoice choice(
      drives_, {kDialogCaption, s_.messages(kMsgFolderHelp), s_.messages(kMsgOpen), kWavePattern, songFolder, ""});
  v.showFileChoice(choice);
  const song::library::OpenSaveResult chosen = song::library::ResultatOpenSave(choice.chosenPath());
  const std::string title = s_.messages(kMsgSoloIsAudio);
  auto giveUp = [&](const std::string& text, const std::string& boxTitle) {
    restoreMainWindow();
    if (!text.empty()) v.messageBox(text, boxTitle, Buttons::Ok);
    return false;
  };
  if (!chosen.chosen) return giveUp("", "");
  // The interpretation finds the recording beside the song.
  if (!sameFolder(chosen.folder, songFolder)) return giveUp(s_.messages(kMsgNotInSongFolder), title);
  std::error_code ec;
  if (!fs::is_regular_file(choice.chosenPath(), ec)) {
    return giveUp("Il n'y a aucun fichier " + choice.chosenPath() + std::string(base::kLineBreak) +
                      std::string(base::kLineBreak) + "Nous abandonnons. ",
                  kMissingTitle);
  }
  auto& wave = s_.platform.wave;
  if (wave.mode() != ::lyravo::audio::kModeNotOpen) wave.command("Close");
  if (chosen.fileName.size() > kLongestRecordingName) return giveUp(s_.messages(kMsgNameTooLong), title);
  st.audioFilePath = choice.chosenPath();
  st.audioFileName = chosen.fileName;
  wave.setFileName(st.audioFilePath);
  wave.command("open");  // a file that does not open plays nothing: "Play violin" says so by its silence
  return true;
}

// The recording kept attached is usually closed (OK of the set-up closes
// it, and every stop of the song too): "Play violin" needs it open.
void ViolinSetup::openKeptRecording() {
  auto& wave = s_.platform.wave;
  if (wave.mode() != ::lyravo::audio::kModeNotOpen) return;
  wave.setFileName(s_.settings.audioFilePath);
  wave.command("open");  // a recording gone since is refused by "Play violin"
}

void ViolinSetup::layOutPanel() {
  auto& v = s_.view();
  for (const Placed& p : kPanel) {
    v.setGeometry(p.control, p.left, p.top, p.width, p.height);
    if (p.font > 0) v.setFontSize(p.control, p.font);
  }
  v.setAlignment("lblTempo", app::Align::Left);
  v.setAlignment("lblTessiture", app::Align::Left);
  v.setText("lblTempo", s_.messages(kMsgMethod));
  v.setText("lblSlider", s_.messages(kMsgTypeALetter));
  v.setText("txtNMeasures", std::to_string(s_.settings.audioStartMs));
  v.setText("lblTessiture", kMilliseconds);
  v.setText("lblVolume", kMilliseconds);
  v.setText("cmdOK", "Play violin");
  v.setText("cmdTriTitre", "&OK");
  v.setText("cmdTriAuteur", s_.messages(kMsgStopMusic));
  v.setText("cmdHelpDefault", s_.messages(kMsgCancel));
  v.setText("cmdOK1", "Play duo");
  v.setText("optAccpt", s_.messages(kMsgViolinStart));
  v.setText("optDuo", s_.messages(kMsgViolinEnd));
  for (const char* c : {"lblTempo", "lblSlider", "txtNMeasures", "lblTessiture", "cmdOK", "cmdTriTitre",
                        "cmdTriAuteur", "cmdHelpDefault"}) {
    v.setVisible(c, true);
  }
  for (const char* c : {"cmdOK1", "optAccpt", "optDuo", "lblVolume", "txtPrgChg"}) v.setVisible(c, false);
  for (const char* c : {"cmdOK", "cmdTriTitre", "cmdHelpDefault", "txtNMeasures"}) v.setEnabled(c, true);
  v.setEnabled("cmdTriAuteur", false);
  v.setChecked("optAccpt", true);
  v.setDefaultButton("cmdOK");
  v.setText("Frame1", "");
  // A dialogue before (the interpretations) may have left the frame's text
  // red, the colour of its warnings; the panel is no warning.
  v.setForeColor("Frame1", app::kColorButtonText);
  v.setText("Frame2", "");
  v.setFocus("txtNMeasures");
}

void ViolinSetup::cmdOK() {
  auto& v = s_.view();
  auto& wave = s_.platform.wave;
  // Enter in the box presses this default button without the box losing
  // the focus: the number typed is the one to play from.
  startPositionTyped();
  wave.setFrom(s_.settings.audioStartMs);
  if (!wave.command("Play")) {
    // Nothing sounds: no stop to wait for, and no position to take from it
    // that would replace the start already set.
    v.beep();
    v.setFocus("txtNMeasures");
    return;
  }
  s_.settings.audioMode = kAudioAlone;
  for (const char* c : kAnswerButtons) v.setEnabled(c, false);
  v.setEnabled("cmdTriAuteur", true);
  v.setFocus("cmdTriAuteur");
}

void ViolinSetup::enableAfterStop() {
  auto& v = s_.view();
  v.setVisible("txtNMeasures", true);
  for (const char* c : kAnswerButtons) v.setEnabled(c, true);
}

void ViolinSetup::stopKeyPressed() {
  auto& wave = s_.platform.wave;
  wave.command("stop");
  if (s_.settings.audioMode == kAudioAlone) {
    // Shown only: the musician may correct it before it is taken.
    s_.view().setText("txtNMeasures", std::to_string(wave.positionMs()));
  }
  enableAfterStop();
}

void ViolinSetup::cmdTriAuteur() {
  auto& v = s_.view();
  s_.screen.pedalArmed = true;
  if (s_.screen.isPlaying) {
    app::EventArgs key;
    key.keyCode = app::kPedalKey;
    s_.events.raise("frmMain", ControlEvent::KeyUp, key);
  }
  auto& wave = s_.platform.wave;
  if (wave.mode() == ::lyravo::audio::kModePlaying) wave.command("stop");
  enableAfterStop();
  v.setEnabled("cmdTriAuteur", false);
  v.setEnabled("lblLong", false);
  v.setText("Frame1", "");
  v.setFocus("cmdOK1");
}

void ViolinSetup::startPositionTyped() {
  // A position before the recording's beginning is its beginning.
  s_.settings.audioStartMs = std::max(0L, base::roundedLeadingNumber(s_.view().text("txtNMeasures")));
}

void ViolinSetup::cmdTriTitre() {
  auto& st = s_.settings;
  // The position a letter showed is taken even when the box never had the
  // focus: the start used is the one on the screen.
  startPositionTyped();
  st.playMode = "Audio";
  const long line = firstMelodyLine(s_);
  s_.scheduler().setAudioStartLine(line);
  s_.song.currentLine = line;
  auto& wave = s_.platform.wave;
  // The start of play opens the recording again.
  if (wave.mode() != ::lyravo::audio::kModeNotOpen) wave.command("close");
  st.audioMode = kAudioChosen;
  st.songSettingsDirty = true;  // saved with the interpretation, which message 1090 reminded
  restoreMainWindow();
  s_.view().setText("lblMode", st.playMode);
}

void ViolinSetup::cancel() {
  auto& st = s_.settings;
  if (st.audioMode != kAudioChosen) st.audioMode = kAudioNone;
  auto& wave = s_.platform.wave;
  if (wave.mode() == ::lyravo::audio::kModePlaying) wave.command("stop");
  restoreMainWindow();
}

// Every way out of the set-up leaves the performance screen as it was
// before, the score page included.
void ViolinSetup::restoreMainWindow() {
  auto& v = s_.view();
  app::restoreMainWindow(s_);
  v.setVisible("cmdHelpDefault", false);
  v.setVisible("cmdOK1", false);
  for (const char* c : kAnswerButtons) v.setEnabled(c, true);
  for (const char* c : {"lblChronometre", "lblLong", "mnuFichier", "mnuViolon"}) v.setEnabled(c, true);
  if (scoreHiddenForAudio_) {
    s_.events.raise("cmdJpegCachee", ControlEvent::Click);
    scoreHiddenForAudio_ = false;
    v.setEnabled("cmdJpegCachee", true);
  } else if (scoreButtonWasEnabled_) {
    v.setEnabled("cmdJpegCachee", true);
  }
  scoreButtonWasEnabled_ = false;
  s_.screen.screenState = app::screen::kPerformance;
  v.setFocus("cmdPlay");
}

}  // namespace lyravo::control::audio
