#include "control/adapt/Adaptations.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/adapt/SongAdaptations.h"
#include "control/song/CloseDialog.h"
#include "control/song/LoadPipeline.h"
#include "i18n/SharedMessages.h"
#include "platform/midi/MidiStatus.h"
#include "playback/MidiOutput.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"

namespace lyravo::control::adapt {

namespace {

using app::Answer;
using app::Buttons;
using app::ControlEvent;
using app::EventArgs;
namespace screen = app::screen;

// Captions and questions, by their number in the message table.
using i18n::kMsgCancel;
constexpr int kMsgUpright = 101;           // "Piano_droit"
constexpr int kMsgStopSound = 969;         // "Arrêter le son"
constexpr int kMsgTry = 970;               // "Essayer"
constexpr int kMsgApply = 973;             // "Appliquer"
constexpr int kMsgSliderHelp = 974;
constexpr int kMsgRepeatTitle = 985;       // "Notes répétées vrai piano"
constexpr int kMsgRepeatHelpTitle = 986;
constexpr int kMsgRepeatNoMoreBack = 987;
constexpr int kMsgSoftPedalWear = 988;
constexpr int kMsgSoftPedalWearTitle = 989;  // "Usure du piano"
constexpr int kMsgTrills = 1068;           // "Trilles"
constexpr int kMsgTrillHelpTitle = 1073;
constexpr int kMsgTrillHelp = 1074;
constexpr int kMsgTrillHelpShift = 1105;
constexpr int kMsgRemoveTrills = 1106;
constexpr int kMsgPseudoPedalWhat = 1132;   // what the pseudo-pedal does
constexpr int kMsgPseudoPedalHow = 1133;    // it comes with an interpretation
constexpr int kMsgPseudoPedalOn = 1134, kMsgPseudoPedalOff = 1135;
constexpr int kMsgPseudoPedalMenu = 1287;   // "Pseudo_pédale"
constexpr int kMsgLengthenTitle = 1148;    // "Allonger les notes très courtes"
constexpr int kMsgLengthenPrompt = 1149;
constexpr int kMsgOctaveHelp = 1150;
constexpr int kMsgOctaveTitle = 1151;      // "Placer la musique dans le clavier"
constexpr int kMsgSeparateTitle = 1167;    // "Séparer les notes identiques adjacentes"
constexpr int kMsgSeparatePrompt = 1168;
constexpr int kMsgOrganHelp1 = 1169;
constexpr int kMsgOrganHelp1Title = 1170;
constexpr int kMsgOrganHelp2Title = 1171;
constexpr int kMsgOrganHelp2 = 1172;
constexpr int kMsgSeparateMenu = 1178;     // the separation's menu caption
constexpr int kMsgBassStop = 1180;
constexpr int kMsgBassStopTitle = 1181;
constexpr int kMsgTrebleStop = 1182;
constexpr int kMsgTrebleStopTitle = 1183;
using i18n::kMsgConnectOrgan;
constexpr int kMsgOrganInfo1 = 1191;
constexpr int kMsgOrganInfo0 = 1218;
constexpr int kMsgOrganQuestion = 1219;
constexpr int kMsgPianoKindText = 1258;
constexpr int kMsgPianoKindTitle = 1259;   // "Quel genre de piano ?"
constexpr int kMsgUprightValuePrompt = 1260;
constexpr int kMsgUprightValueTitle = 1261;
constexpr int kMsgInMenu = 1262;           // "Dans le menu "
constexpr int kMsgYouChose = 1263;         // " vous avez choisi comme valeur "
constexpr int kMsgMustBeLower = 1264;
constexpr int kMsgMustBeHigher = 1265;
constexpr int kMsgPianoKindMore = 1267;
constexpr int kMsgUprightAuto1 = 1269, kMsgUprightAuto2 = 1270, kMsgUprightAuto3 = 1271;
constexpr int kMsgHammerText = 1273, kMsgHammerMore = 1274;
constexpr int kMsgHammerTitle = 1275;      // "Piano à marteaux/électronique"

// The repeated-notes slider: milliseconds of silence between two strikes.
constexpr int kRepeatSliderMax = 160;
// The separation gap a musician may type, and what any other value gives.
constexpr long kSmallestGap = 20, kLargestGap = 100, kDefaultGap = 60;
// The upright-piano value, and what a value outside it gives.
constexpr long kUprightMax = 70, kUprightDefault = 30;
// The Decap organ's fixed registers, counted from 0: Pan Flute, Recorder.
constexpr int kOrganAccompProgram = 75;
constexpr int kOrganMelodyProgram = 74;
// The overflow stops of the electronic organ.
constexpr int kBass16 = 16, kBass32 = 32, kTreble4 = 4, kTreble2 = 2;
// The low overflow row of the synthesizer set-up, and its left side.
constexpr int kLowOverflowStaff = 101;
constexpr int kSideLeft = 1, kLastSide = 4;

const std::string kTwoBreaks = std::string(base::kLineBreak) + std::string(base::kLineBreak);

}  // namespace

Adaptations::Adaptations(app::Session& session) : s_(session) {
  auto& s = s_;
  s.screens.add(screen::kRepeatTest, this);
  connectSongAdaptations(s);
  // The song-open sequence marks the separation as pending; it is done for
  // the song once the separation has run.
  s.loadHooks.SeparerNotesProches = [this](app::Session& x) {
    separationPending_ = true;
    if (SeparerNotesProches(x)) separationPending_ = false;
  };
  s.loadHooks.trillAccentConfirmed = [this](app::Session&) { trillAccentConfirmed(); };
  // Each song opened shows the menu ticks of the settings in force, which
  // the settings file of the previous run may have brought back.
  s.loadHooks.CalculerAccentTrille = [](app::Session& x) {
    CalculerAccentTrille(x);
    x.view().setChecked("mnuAccentTrilles", x.app.accentTrillsOn);
    x.view().setChecked("mnuDebordantes", x.app.overflowNotesOn);
    x.view().setChecked("mnuPianoBuffet", x.app.uprightPiano);
  };

  auto& ev = s.events;
  const auto click = [&ev](const char* name, auto action) {
    ev.on(name, ControlEvent::Click, [action](EventArgs&) { action(); });
  };
  click("mnuNotesRepet", [this] { mnuNotesRepet(); });
  click("mnuAccentTrilles", [this] { mnuAccentTrilles(); });
  click("mnuAideAccentTrilles", [this] { mnuAideAccentTrilles(); });
  click("mnuPianoElectro", [this] { mnuPianoElectro(); });
  click("mnuPianoBuffet", [this] { mnuPianoBuffet(); });
  click("mnuPedSoft", [this] { mnuPedSoft(); });
  click("mnuAllongerNotes", [this] { lengthenDialog(); });
  click("mnuAllongerNotesPiano", [this] { lengthenDialog(); });
  click("mnuSeparerNotes", [this] { separateDialog(); });
  click("mnuSeparerNotesPiano", [this] { separateDialog(); });
  click("mnuDecapPrgChg", [this] { mnuDecapPrgChg(); });
  click("mnuOctave", [this] { mnuOctave(); });
  click("mnuDebordantes", [this] { mnuDebordantes(); });
  click("mnuAideOrgue", [this] { mnuAideOrgue(); });
  click("mnuAppliquerPseudoPedale", [this] { mnuAppliquerPseudoPedale(); });
  for (ControlEvent e : {ControlEvent::Change, ControlEvent::Scroll}) {
    ev.chain("Slider2", e, [this](EventArgs&) {
      if (s_.screen.screenState != screen::kRepeatTest) return false;
      sliderMoved();
      return true;
    });
  }
}

Adaptations::~Adaptations() {
  if (testRunning_) s_.scheduler().stopRepeatTest();
  s_.screens.remove(this);
  disconnectSongAdaptations(s_);
  s_.loadHooks.trillAccentConfirmed = nullptr;
  for (const char* name : {"mnuNotesRepet", "mnuAccentTrilles", "mnuAideAccentTrilles", "mnuPianoElectro",
                           "mnuPianoBuffet", "mnuPedSoft", "mnuAllongerNotes", "mnuAllongerNotesPiano",
                           "mnuSeparerNotes", "mnuSeparerNotesPiano", "mnuDecapPrgChg", "mnuOctave",
                           "mnuDebordantes", "mnuAideOrgue", "mnuAppliquerPseudoPedale"}) {
    s_.events.off(name, ControlEvent::Click);
  }
}

bool Adaptations::songLoaded() const { return s_.song.eventCount > 0 && !s_.song.fileName.empty(); }

void Adaptations::reloadSong() {
  if (songLoaded() && !s_.screen.isPlaying) song::RechargerSong(s_);
}

// Pedal marks keep their place in the measures across a change of timing.
void Adaptations::keepPedalMarksInMeasures() {
  auto& h = s_.loadHooks;
  song::call(h.StockerDureePedFix, s_);
  song::call(h.RemettreDansDureePedFix, s_);
  song::call(h.AjusterDureePed, s_);
}

// ---------------------------------------------------------------------------
// Repeated notes

void Adaptations::mnuNotesRepet() {
  auto& s = s_;
  auto& v = s.view();
  if (s.screen.isPlaying) {
    v.beep();
    return;
  }
  if (v.isVisible("Picture4")) v.setVisible("Picture4", false);
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  v.setText("Frame1", s.messages(kMsgRepeatTitle));
  v.setForeColor("Frame1", base::colours::kRed);
  v.setText("Frame2", s.messages(kMsgRepeatHelpTitle));
  app::Frame2Invisible(s);
  s.screen.screenState = screen::kRepeatTest;

  v.setGeometry("Slider2", 500, 2400, 5000, 1000);
  v.setRange("Slider2", 0, kRepeatSliderMax);
  v.setValue("Slider2", std::clamp(v.value("Slider2"), 0, kRepeatSliderMax));
  v.setVisible("Slider2", true);
  v.setEnabled("Slider2", true);
  const auto button = [&v](const char* name, int left, int top, int height, const std::string& caption) {
    v.setGeometry(name, left, top, 1500, height);
    v.setText(name, caption);
    v.setVisible(name, true);
    v.setEnabled(name, true);
  };
  button("cmdOK", 800, 4500, 500, s.messages(kMsgTry));
  v.setDefaultButton("cmdOK");
  button("cmdOK1", 2500, 4500, 500, s.messages(kMsgApply));
  button("cmdTriAuteur", 2500, 3300, 1000, s.messages(kMsgRepeatNoMoreBack));
  button("cmdTriTitre", 4200, 4500, 500, s.messages(kMsgCancel));
  v.setGeometry("lblSlider", 200, 400, 5500, 1600);
  v.setText("lblSlider", s.messages(kMsgSliderHelp));
  v.setFontSize("lblSlider", 8);
  v.setVisible("lblSlider", true);
  v.setGeometry("lblTessiture", 400, 3100, 1900, 300);
  v.setFontSize("lblTessiture", 8);
  v.setVisible("lblTessiture", true);
  sliderMoved();
  v.setFocus("Slider2");
}

void Adaptations::sliderMoved() {
  s_.view().setText("lblTessiture", std::to_string(s_.view().value("Slider2")));
}

void Adaptations::cmdOK() {
  auto& s = s_;
  auto& v = s.view();
  if (testRunning_) {
    stopRepeatTest();
    return;
  }
  // The piano must hear the test even when nothing has been played yet.
  if (!s.midi().DevicesOpen()) s.midi().Ouverture();
  testRunning_ = true;
  v.setText("cmdOK", s.messages(kMsgStopSound));
  s.scheduler().startRepeatTest(std::clamp(v.value("Slider2"), 0, kRepeatSliderMax));
}

void Adaptations::stopRepeatTest() {
  if (!testRunning_) return;
  testRunning_ = false;
  s_.view().setText("cmdOK", s_.messages(kMsgTry));
  s_.scheduler().stopRepeatTest();
}

void Adaptations::closeRepeatPanel() {
  stopRepeatTest();
  if (!songLoaded()) {
    // The test needs no song; without one the window goes back to waiting
    // for a song rather than offering Play.
    app::Cacher(s_);
    app::Photo(s_);
    app::EnableMenu(s_);
    app::DisableFrame2(s_);
    app::DisableFrame4(s_);
    s_.screen.screenState = screen::kNothing;
    return;
  }
  app::restorePerformanceScreen(s_);
  s_.screen.screenState = screen::kPerformance;
}

void Adaptations::cmdOK1() { closeRepeatPanel(); }
void Adaptations::cmdTriTitre() { closeRepeatPanel(); }

// ---------------------------------------------------------------------------
// Trill accent and piano type

void Adaptations::mnuAccentTrilles() {
  auto& s = s_;
  auto& v = s.view();
  if (s.app.accentTrillsOn) {
    if (v.messageBox(s.messages(kMsgRemoveTrills), s.messages(kMsgTrills), Buttons::YesNo) == Answer::Yes) {
      s.app.accentTrillsOn = false;
      v.setChecked("mnuAccentTrilles", false);
      return;
    }
  }
  s.app.accentTrillsOn = true;
  CalculerAccentTrille(s);
  s.screen.screenState = screen::kTrillAccent;
  song::FermerDialogue(s, screen::kTrillAccent);
  v.setFocus("cmdPlay");
}

// The accent is in force: the window back, the menu ticked, and the
// constant soft pedal off (the two uses of the soft pedal exclude each other).
void Adaptations::trillAccentConfirmed() {
  auto& s = s_;
  auto& v = s.view();
  app::restoreMainWindow(s);
  s.settings.songSettingsDirty = true;
  s.app.accentTrillsOn = true;
  s.app.softPedalOn = false;
  v.setChecked("mnuAccentTrilles", true);
  v.setChecked("mnuPedSoft", false);
}

void Adaptations::mnuAideAccentTrilles() {
  auto& v = s_.view();
  const std::string title = s_.messages(kMsgTrillHelpTitle);
  v.messageBox(s_.messages(kMsgTrillHelp), title, Buttons::Ok);
  v.messageBox(s_.messages(kMsgTrillHelpShift), title, Buttons::Ok);
}

bool askPianoKind(app::Session& s) {
  const Answer a = s.view().messageBox(s.messages(kMsgHammerText) + kTwoBreaks + s.messages(kMsgHammerMore),
                                       s.messages(kMsgHammerTitle), Buttons::YesNo);
  const bool electronic = a != Answer::Yes;
  if (electronic == s.app.electronicPiano) return false;
  s.app.electronicPiano = electronic;
  return true;
}

void Adaptations::mnuPianoElectro() {
  // The separation of repeated notes depends on it.
  if (askPianoKind(s_)) reloadSong();
}

void Adaptations::mnuPianoBuffet() {
  auto& s = s_;
  auto& v = s.view();
  auto& a = s.app;
  const std::string title = s.messages(kMsgPianoKindTitle);
  const Answer kind = v.messageBox(s.messages(kMsgPianoKindText) + kTwoBreaks + s.messages(kMsgPianoKindMore),
                                   title, Buttons::YesNoCancel);
  if (kind == Answer::Cancel) return;
  if (kind == Answer::No) {
    a.uprightPiano = false;
    v.setText("mnuPianoBuffet", s.messages(kMsgUpright));
    v.setChecked("mnuPianoBuffet", false);
    reloadSong();
    return;
  }
  a.uprightPiano = true;
  v.setChecked("mnuPianoBuffet", true);
  const Answer automatic = v.messageBox(s.messages(kMsgUprightAuto1) + kTwoBreaks + s.messages(kMsgUprightAuto2) +
                                            kTwoBreaks + s.messages(kMsgUprightAuto3),
                                        title, Buttons::YesNoCancel);
  if (automatic == Answer::Cancel) return;
  if (automatic == Answer::Yes) {
    a.uprightAuto = true;
    v.setText("mnuPianoBuffet", s.messages(kMsgUpright) + "_auto");
    if (s.song.imported()) return;
    reloadSong();
    return;
  }
  a.uprightAuto = false;
  v.setText("mnuPianoBuffet", s.messages(kMsgUpright));
  const std::string typed = v.inputBox(s.messages(kMsgUprightValuePrompt), s.messages(kMsgUprightValueTitle),
                                       std::to_string(a.uprightValue));
  if (base::trimBlanks(typed).empty()) return;
  long value = std::labs(base::leadingNumber(typed));
  if (value >= a.separateNotesValue) {
    v.messageBox(s.messages(kMsgInMenu) + s.messages(kMsgSeparateMenu) + s.messages(kMsgYouChose) +
                     std::to_string(a.separateNotesValue) + s.messages(kMsgMustBeLower),
                 s.messages(kMsgUprightValueTitle), Buttons::Ok);
    a.uprightValue = a.separateNotesValue - 1;
    return;
  }
  if (value > kUprightMax || value <= 0) value = kUprightDefault;
  a.uprightValue = value;
  reloadSong();
}

void Adaptations::mnuPedSoft() {
  auto& s = s_;
  auto& v = s.view();
  if (s.app.softPedalOn) {
    s.app.softPedalOn = false;
    v.setChecked("mnuPedSoft", false);
    // A pedal held down by the setting is lifted with it.
    auto& midi = s.midi();
    if (s.screen.isPlaying && !midi.trillSoftDown()) midi.releasePedal(midi::kSoftPedal);
    return;
  }
  if (v.messageBox(s.messages(kMsgSoftPedalWear), s.messages(kMsgSoftPedalWearTitle), Buttons::YesNoCancel) !=
      Answer::Yes) {
    return;
  }
  s.app.softPedalOn = true;
  s.app.accentTrillsOn = false;
  v.setChecked("mnuPedSoft", true);
  v.setChecked("mnuAccentTrilles", false);
}

// ---------------------------------------------------------------------------
// Lengthening and separating

void Adaptations::lengthenDialog() {
  auto& s = s_;
  auto& a = s.app;
  if (s.screen.isPlaying) {
    s.view().beep();
    return;
  }
  const std::string typed = s.view().inputBox(s.messages(kMsgLengthenPrompt), s.messages(kMsgLengthenTitle),
                                              std::to_string(a.lengthenNotesValue));
  if (base::trimBlanks(typed).empty()) return;
  const long number = base::leadingNumber(typed);
  const long previousTyped = lengthenNotesTyped_;
  lengthenNotesTyped_ = number;
  a.lengthenNotesValue = std::labs(number);
  s.settings.songSettingsDirty = true;
  if (s.song.imported() || !songLoaded()) return;
  if (a.lengthenNotesValue == 0) {
    // 0 undoes a lengthening: the song file's own lengths come back.
    if (previousTyped != 0 || number != 0) reloadSong();
    lengthenNotesTyped_ = 0;
    return;
  }
  // A negative number starts again from the song file's lengths.
  if (number < 0) {
    reloadSong();  // the reload lengthens the notes itself
    return;
  }
  song::call(s.loadHooks.StockerDureePedFix, s);
  AllongerNotesCourtes(s);
  song::call(s.loadHooks.RemettreDansDureePedFix, s);
  song::call(s.loadHooks.AjusterDureePed, s);
  app::PointAJour(s);
}

void Adaptations::separateDialog() {
  auto& s = s_;
  auto& v = s.view();
  auto& a = s.app;
  if (s.screen.isPlaying) {
    v.beep();
    return;
  }
  const long line = s.song.currentLine;
  bool reloaded = false;
  if (separationPending_) {
    // The separation did not run for this song: an electronic piano needs
    // none. The musician who asks for it is asked first which piano plays;
    // a hammer piano reloads the song, separated, and the gap is asked next.
    separationPending_ = false;
    if (askPianoKind(s)) {
      reloadSong();
      reloaded = true;
    }
  }
  if (!a.electronicPiano || s.settings.organMode) {
    const std::string typed = v.inputBox(s.messages(kMsgSeparatePrompt), s.messages(kMsgSeparateTitle),
                                         std::to_string(a.separateNotesValue));
    if (base::trimBlanks(typed).empty()) return;
    const long number = base::leadingNumber(typed);
    if (a.uprightPiano && a.uprightValue >= number) {
      v.messageBox(s.messages(kMsgInMenu) + s.messages(kMsgUpright) + s.messages(kMsgYouChose) +
                       std::to_string(a.uprightValue) + s.messages(kMsgMustBeHigher),
                   s.messages(kMsgSeparateTitle), Buttons::Ok);
      a.separateNotesValue = a.uprightValue + 1;
      return;
    }
    long gap = std::labs(number);
    if (gap < kSmallestGap || gap > kLargestGap) gap = kDefaultGap;
    if (gap != a.separateNotesValue) {
      a.separateNotesValue = gap;
      reloadSong();
      reloaded = true;
    }
  }
  if (!s.song.imported()) keepPedalMarksInMeasures();
  app::restorePerformanceScreen(s);
  if (!reloaded && line >= 1 && line <= s.song.eventCount) s.song.currentLine = line;
  app::PointAJour(s);
  v.setFocus("cmdPlay");
}

// ---------------------------------------------------------------------------
// The organ

void Adaptations::mnuDecapPrgChg() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  if (s.screen.isPlaying) {
    v.beep();
    return;
  }
  const std::string title = s.messages(kMsgConnectOrgan);
  v.messageBox(s.messages(kMsgOrganInfo0), title, Buttons::Ok);
  v.messageBox(s.messages(kMsgOrganInfo1), title, Buttons::Ok);
  const Answer a = v.messageBox(s.messages(kMsgOrganQuestion), title, Buttons::YesNoCancel);
  if (a == Answer::Cancel) return;
  s.app.twoSynthRouting = true;
  st.channelLayout = song::ChannelLayout::Accpt1;
  st.songSettingsDirty = true;
  if (a == Answer::Yes) {
    st.organMode = true;
    v.setChecked("mnuDecapPrgChg", true);
    s.app.uprightPiano = false;
    st.programAccpt1 = kOrganAccompProgram;
    st.programMelody2 = kOrganMelodyProgram;
    AppliquerDecap(s);
    reloadSong();
    return;
  }
  st.organMode = false;
  v.setChecked("mnuDecapPrgChg", false);
  reloadSong();
  v.setVisible("Frame1", true);
  v.setVisible("Frame2", true);
  app::restorePerformanceScreen(s);
  // The musician chooses the synthesizers' programs again.
  if (songLoaded()) {
    s.screen.screenState = screen::kPerformance;
    // The restore just hid the keyboards shown on the performance screen:
    // the panel's own hiding must not bring them back over its list and
    // buttons. Closing the panel shows them again.
    auto& keyboards = s.shell.keyboards;
    if (keyboards.keyboardsBuilt && !keyboards.keyboardsShown) keyboards.keyboardsSkipShow = true;
    s.events.raise("cmdPrgChg", ControlEvent::Click);
  }
}

void Adaptations::mnuOctave() {
  auto& s = s_;
  s.view().messageBox(s.messages(kMsgOctaveHelp), s.messages(kMsgOctaveTitle), Buttons::Ok);
  if (!songLoaded() || s.screen.isPlaying) return;
  s.screen.screenState = screen::kPerformance;
  s.events.raise("cmdTessiture", ControlEvent::Click);
}

void Adaptations::mnuDebordantes() {
  auto& s = s_;
  auto& v = s.view();
  auto& a = s.app;
  const int side = s.routing.staffSide(kLowOverflowStaff);
  if (side < kSideLeft || side > kLastSide) s.routing.staffSide(kLowOverflowStaff) = kSideLeft;
  if (a.overflowNotesOn) {
    v.setChecked("mnuDebordantes", false);
    a.overflowNotesOn = false;
    return;
  }
  v.setChecked("mnuDebordantes", true);
  a.overflowNotesOn = true;
  a.organBassFeet = v.messageBox(s.messages(kMsgBassStop), s.messages(kMsgBassStopTitle), Buttons::YesNo) ==
                            Answer::Yes
                        ? kBass16
                        : kBass32;
  a.organTrebleFeet = v.messageBox(s.messages(kMsgTrebleStop), s.messages(kMsgTrebleStopTitle), Buttons::YesNo) ==
                              Answer::Yes
                          ? kTreble4
                          : kTreble2;
  // The overflow rows are chosen in the synthesizer set-up, whose device
  // labels name the pipe organ and the electronic organ meanwhile.
  s.events.raise("mnuCarte", ControlEvent::Click);
}

void Adaptations::mnuAideOrgue() {
  auto& s = s_;
  auto& v = s.view();
  if (v.messageBox(s.messages(kMsgOrganHelp1), s.messages(kMsgOrganHelp1Title), Buttons::OkCancel) == Answer::Cancel) {
    return;
  }
  v.messageBox(s.messages(kMsgOrganHelp2), s.messages(kMsgOrganHelp2Title), Buttons::OkCancel);
}

// The pseudo-pedal is no switch of its own: it comes with the interpretation
// that carries it. The item says what it does, how it is set and whether it
// is in force for the song in hand; its tick shows the same.
void Adaptations::mnuAppliquerPseudoPedale() {
  auto& s = s_;
  auto& v = s.view();
  const bool on = s.settings.pseudoPedalOn;
  v.setChecked("mnuAppliquerPseudoPedale", on);
  v.messageBox(s.messages(kMsgPseudoPedalWhat) + kTwoBreaks + s.messages(kMsgPseudoPedalHow) + kTwoBreaks +
                   s.messages(on ? kMsgPseudoPedalOn : kMsgPseudoPedalOff),
               s.messages(kMsgPseudoPedalMenu), Buttons::Ok);
}

}  // namespace lyravo::control::adapt
