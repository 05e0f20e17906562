#include "control/modes/Modes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/modes/Instruments.h"
#include "control/tempo/Tempo.h"
#include "playback/MidiOutput.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::modes {

namespace {

using app::ControlEvent;
using app::EventArgs;

using namespace base::colours;

using i18n::kMsgAccpt;
using i18n::kMsgCancel;
using i18n::kMsgClose;
using i18n::kMsgConnectOrgan;
using i18n::kMsgDuo;
using i18n::kMsgMelody;
using i18n::kMsgOrganOwnsPrograms;
using i18n::kMsgPerStaffMode;
using i18n::kMsgProgramChoice;
using i18n::kMsgProgramChoiceHelp;
constexpr int kMsgModeTitle = 24;                     // "Choix du mode d'exécution du morceau"
constexpr int kMsgModeListHint = 25;                  // "Choisissez en cliquant, en tapant Haut/Bas ou en tapant +/-"
constexpr int kMsgModeHelpTitle = 26;                 // "Choix du mode d'exécution : Aide"
constexpr int kMsgModeProgramsHint[] = {27, 28, 29};  // "Pour faire jouer un canal sur un instrument, ..."
constexpr int kMsgProgramNumberLines[] = {77, 11};    // "Numéro de l'instrument", "sélectionné (*)"
constexpr int kMsgProgramChoiceHelpLines[] = {79, 80, 81, 82, 83};
constexpr int kMsgChooseInstrumentFor = 75;           // "... Choisissez un instrument pour "
constexpr int kMsgSettingDone = 148;                  // "Réglage accompli"
constexpr int kMsgNoProgramsOnOrgan = 1245;           // the Program Change button is not for the organ
constexpr int kMsgPlayingOnOrgan = 1246;              // "On joue sur l'orgue Decap"

constexpr int kBackspace = 8;

constexpr std::array<ChannelLayout, 4> kLayoutsInListOrder = {ChannelLayout::Accpt1, ChannelLayout::Accpt2,
                                                              ChannelLayout::AllOn1, ChannelLayout::AllOn2};
// The play modes the mode panel lists, with the message of each caption;
// "Audio" (no message: its name is the same in every language) only when a
// recording is attached.
struct OfferedMode {
  const char* mode;
  int caption;
};
constexpr int kNoCaption = 0;
constexpr int kMsgFollowSoloist = 1136;  // "Suivre le soliste"
constexpr int kMsgFollowSoloistHelp = 1142;  // what it does, and where its MIDI input is chosen
// The mode panel's help: one line per play mode.
constexpr int kMsgModeHelpLines[] = {30, 31, 32, kMsgFollowSoloistHelp};
// The mode list: its height for four entries, and the height of one more.
// Up to four the layouts keep their place below it.
constexpr int kModeListHeight = 1160;
constexpr int kModeRowHeight = 210;
constexpr int kModeRowsBeforeShift = 4;
constexpr std::array<OfferedMode, 5> kPlayModes = {{
    {"Accpt", kMsgAccpt},
    {"Duo", kMsgDuo},
    {"Mélodie", kMsgMelody},
    {"Audio", kNoCaption},
    {"Suivre", kMsgFollowSoloist}}};

using base::leadingNumber;

// The scroll rule of the instrument list: from entry 21 on, the chosen
// entry shows with five entries above it.
int topIndexFor(int selection) { return selection >= 21 ? selection - 5 : 0; }

// The audio accompaniment is offered when a recording is attached.
bool audioAvailable(const app::Session& s) { return s.settings.audioMode == 2 || s.settings.audioMode == 3; }


void markChanged(app::Session& s) { s.settings.songSettingsDirty = true; }

// An instrument chosen once the song is ready is read now, in the
// background, like those of the song when it opened: the first press of
// play must not wait for its sounds.
void instrumentsChanged(app::Session& s) {
  markChanged(s);
  s.midi().PreloadInstruments();
}

// The sub-event lists that the latency compensation writes mean nothing on
// one channel; the delays are recomputed from the tempos instead.
void oneChannelTiming(app::Session& s) {
  tempo::DureeReelle(s);
  auto& song = s.song;
  for (long line = 1; line <= song.eventCount && line < static_cast<long>(song.events.size()); ++line) {
    song.at(line).ifExtras([](auto& extras) { extras.subEventLines.clear(); extras.subEventDelays.clear(); });
  }
}

// Programs reach the synthesizer at once when the devices are open, and
// with the opening otherwise (which sends the programs of the layout).
void sendPrograms(app::Session& s) {
  auto& midi = s.midi();
  if (midi.DevicesOpen()) {
    midi.SendLayoutPrograms();
  } else {
    midi.Ouverture();
  }
}

// The help of a panel: the performance buttons give their frame to the
// help text, under the panel's help caption, so that the musician reads
// what each choice means beside the lists.
void showHelp(app::Session& s, int caption, const std::string& text) {
  auto& v = s.view();
  app::Frame2Invisible(s);
  v.setText("Frame2", s.messages(caption));
  v.setVisible("Frame2", true);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setText("lblTempo", text);
  v.setVisible("lblTempo", true);
}

// The previous handler of a shared control, called for the screen states
// that are not ours.
using Handler = app::ControlEvents::Handler;
void chain(app::ControlEvents& ev, const char* control, ControlEvent event, std::function<bool(EventArgs&)> mine) {
  Handler previous = ev.handler(control, event);
  ev.on(control, event, [mine = std::move(mine), previous](EventArgs& a) {
    if (!mine(a) && previous) previous(a);
  });
}

}  // namespace

// ---------------------------------------------------------------------------
// Layout tables

ChannelLayout layoutOfIndex(int index) {
  if (index < 0 || index >= static_cast<int>(kLayoutsInListOrder.size())) return ChannelLayout::None;
  return kLayoutsInListOrder[static_cast<std::size_t>(index)];
}

int indexOfLayout(ChannelLayout layout) {
  for (std::size_t i = 0; i < kLayoutsInListOrder.size(); ++i) {
    if (kLayoutsInListOrder[i] == layout) return static_cast<int>(i);
  }
  return -1;
}

bool isLayout(ChannelLayout layout) { return indexOfLayout(layout) >= 0; }

std::vector<int> partMessages(ChannelLayout layout) {
  switch (layout) {
    case ChannelLayout::Accpt1: return {1126, 1127};
    case ChannelLayout::Accpt2: return {1144, 1145};
    case ChannelLayout::AllOn1: return {1236};
    case ChannelLayout::AllOn2: return {1237};
    default: return {};
  }
}

int* programOfPart(song::SongSettings& st, ChannelLayout layout, int part) {
  switch (layout) {
    case ChannelLayout::AllOn1: return part == 0 ? &st.programAllOn1 : nullptr;
    case ChannelLayout::AllOn2: return part == 0 ? &st.programAllOn2 : nullptr;
    case ChannelLayout::Accpt1: return part == 0 ? &st.programAccpt1 : part == 1 ? &st.programMelody2 : nullptr;
    case ChannelLayout::Accpt2: return part == 0 ? &st.programAccpt2 : part == 1 ? &st.programMelody1 : nullptr;
    default: return nullptr;
  }
}

std::vector<std::string> offeredPlayModes(bool audio) {
  std::vector<std::string> modes;
  for (const OfferedMode& m : kPlayModes) {
    if (audio || std::string_view(m.mode) != "Audio") modes.emplace_back(m.mode);
  }
  return modes;
}

// ---------------------------------------------------------------------------
// Favourite combination and the last layout

void storeFavourite(app::Session& s) {
  const auto& st = s.settings;
  auto& f = s.app.favouriteSnapshot;
  f.channelLayout = st.channelLayout;
  f.programAllOn1 = st.programAllOn1;
  f.programAllOn2 = st.programAllOn2;
  f.programAccpt1 = st.programAccpt1;
  f.programAccpt2 = st.programAccpt2;
  f.programMelody1 = st.programMelody1;
  f.programMelody2 = st.programMelody2;
}

void restoreFavourite(app::Session& s) {
  auto& st = s.settings;
  const auto& f = s.app.favouriteSnapshot;
  if (isLayout(f.channelLayout)) {
    const bool changed = st.channelLayout != f.channelLayout || st.programAllOn1 != f.programAllOn1 ||
                         st.programAllOn2 != f.programAllOn2 || st.programAccpt1 != f.programAccpt1 ||
                         st.programAccpt2 != f.programAccpt2 || st.programMelody1 != f.programMelody1 ||
                         st.programMelody2 != f.programMelody2;
    st.channelLayout = f.channelLayout;
    st.programAllOn1 = f.programAllOn1;
    st.programAllOn2 = f.programAllOn2;
    st.programAccpt1 = f.programAccpt1;
    st.programAccpt2 = f.programAccpt2;
    st.programMelody1 = f.programMelody1;
    st.programMelody2 = f.programMelody2;
    if (changed) instrumentsChanged(s);
  }
  // The panel shows the restored combination. The mode panel lists play
  // modes in lstListe: there only the layout follows, so that its confirm
  // keeps the restored layout and the mode chosen.
  auto& v = s.view();
  const ChannelLayout layout = st.channelLayout;
  if (s.screen.screenState == app::screen::kModePanel) {
    if (v.listCount("lstCanal") == 4 && isLayout(layout)) v.setListIndex("lstCanal", indexOfLayout(layout));
    return;
  }
  if (s.screen.screenState != app::screen::kProgramPanel) return;
  const int* first = programOfPart(st, layout, 0);
  if (first) {
    v.setListIndex("lstListe", *first);
    v.setListTopIndex("lstListe", topIndexFor(*first));
  }
  if (layout == ChannelLayout::AllOn2) return;
  if (!isLayout(layout)) return;
  v.clearList("lstInstrumentSynthe1");
  for (int m : partMessages(layout)) v.addListItem("lstInstrumentSynthe1", s.messages(m));
  v.setListIndex("lstInstrumentSynthe1", layout == ChannelLayout::AllOn1 ? 0 : 1);
  v.setListIndex("lstCanal", indexOfLayout(layout));
}

void rememberLastLayout(app::Session& s) {
  s.app.songFileLayout = s.settings.channelLayout;
  s.app.songFilePlayMode = s.settings.playMode;
}

void restoreLastLayout(app::Session& s) {
  if (!isLayout(s.app.songFileLayout)) return;
  s.settings.channelLayout = s.app.songFileLayout;
  // A song whose interpretation attached a recording keeps its "Audio" mode.
  const bool recording = s.settings.playMode == "Audio" && !s.settings.audioFilePath.empty();
  if (!s.app.songFilePlayMode.empty() && !recording) s.settings.playMode = s.app.songFilePlayMode;
  s.view().setText("lblMode", s.settings.audioFlowOn ? std::string("Audio") : s.settings.playMode);
}

// ---------------------------------------------------------------------------
// Registration

ModesPanels::ModesPanels(app::Session& session) : s_(session) {
  s_.screens.add(app::screen::kModePanel, this);
  s_.screens.add(app::screen::kProgramPanel, this);
  auto& ev = s_.events;
  auto state = [this] { return s_.screen.screenState; };

  // The two buttons belong to the performance screen; other screens (the
  // note list, the song lists) lend them their own meaning.
  const bool modeShared = static_cast<bool>(ev.handler("cmdMode", ControlEvent::Click));
  chain(ev, "cmdMode", ControlEvent::Click, [this, state, modeShared](EventArgs&) {
    if (state() == app::screen::kNoteList || (modeShared && state() != app::screen::kPerformance)) return false;
    openModePanel();
    return true;
  });
  const bool programShared = static_cast<bool>(ev.handler("cmdPrgChg", ControlEvent::Click));
  chain(ev, "cmdPrgChg", ControlEvent::Click, [this, state, programShared](EventArgs&) {
    if (programShared && state() != app::screen::kPerformance && state() != app::screen::kProgramPanel) return false;
    openProgramPanel();
    return true;
  });
  chain(ev, "lstCanal", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kModePanel && state() != app::screen::kProgramPanel) return false;
    chooseLayout();
    return true;
  });
  chain(ev, "lstInstrumentSynthe1", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kProgramPanel) return false;
    choosePart();
    return true;
  });
  chain(ev, "lstListe", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kProgramPanel) return false;
    chooseInstrument();
    return true;
  });
  for (const char* list : {"lstListe", "lstCanal"}) {
    chain(ev, list, ControlEvent::KeyPress, [this, state](EventArgs& a) {
      if (state() != app::screen::kModePanel || (a.keyCode != '+' && a.keyCode != '-')) return false;
      modeListKey(a.keyCode);
      a.handled = true;
      return true;
    });
  }
  chain(ev, "txtPrgChg", ControlEvent::KeyPress, [this](EventArgs& a) {
    if (!programKeyPress(a.keyCode)) a.handled = true;
    return true;
  });
  chain(ev, "txtPrgChg", ControlEvent::KeyUp, [this](EventArgs&) {
    programKeyUp();
    return true;
  });
  chain(ev, "txtPrgChg", ControlEvent::Change, [this](EventArgs&) {
    programTextChanged();
    return true;
  });

  auto& h = s_.keyHooks;
  h.storeProgramSnapshot = [this] { storeFavourite(s_); };
  h.restoreProgramSnapshot = [this] { restoreFavourite(s_); };
  h.rememberLastLayout = [this] { rememberLastLayout(s_); };
  s_.loadHooks.restoreChannelLayout = [](app::Session& s) { restoreLastLayout(s); };
}

ModesPanels::~ModesPanels() {
  s_.screens.remove(this);
  auto& h = s_.keyHooks;
  h.storeProgramSnapshot = nullptr;
  h.restoreProgramSnapshot = nullptr;
  h.rememberLastLayout = nullptr;
  s_.loadHooks.restoreChannelLayout = nullptr;
  // The event handlers capture this object: they go with it.
  auto& ev = s_.events;
  ev.off("cmdMode", ControlEvent::Click);
  ev.off("cmdPrgChg", ControlEvent::Click);
  ev.off("lstCanal", ControlEvent::Click);
  ev.off("lstInstrumentSynthe1", ControlEvent::Click);
  ev.off("lstListe", ControlEvent::Click);
  ev.off("lstListe", ControlEvent::KeyPress);
  ev.off("lstCanal", ControlEvent::KeyPress);
  ev.off("txtPrgChg", ControlEvent::KeyPress);
  ev.off("txtPrgChg", ControlEvent::KeyUp);
  ev.off("txtPrgChg", ControlEvent::Change);
}

// ---------------------------------------------------------------------------
// The mode panel (state 8)

void ModesPanels::openModePanel() {
  auto& s = s_;
  if (!s.app.twoSynthRouting) {
    if (openStaffTable) openStaffTable();
    return;
  }
  auto& v = s.view();
  auto& st = s.settings;
  v.setVisible("Picture4", false);
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);

  // The play modes; a value that is none of them becomes "Duo".
  const bool audio = audioAvailable(s);
  const std::vector<std::string> offered = offeredPlayModes(audio);
  v.clearList("lstListe");
  for (const OfferedMode& m : kPlayModes) {
    if (m.caption != kNoCaption) v.addListItem("lstListe", s.messages(m.caption));
    else if (audio) v.addListItem("lstListe", m.mode);
  }
  // Each entry takes its height; with a fifth the layouts and the help
  // below them move down by one entry.
  const int extraRows = std::max(0, static_cast<int>(offered.size()) - kModeRowsBeforeShift);
  v.setGeometry("lstListe", 500, 1300, 2000, kModeListHeight + kModeRowHeight * (static_cast<int>(offered.size()) - kModeRowsBeforeShift));
  v.setFontSize("lstListe", 10);
  auto indexOf = [&offered](std::string_view mode) {
    const auto it = std::find(offered.begin(), offered.end(), mode);
    return it == offered.end() ? -1 : static_cast<int>(it - offered.begin());
  };
  int modeIndex = st.audioFlowOn && audio ? indexOf("Audio") : -1;
  if (modeIndex < 0) modeIndex = indexOf(st.playMode.text());
  if (modeIndex < 0) {
    // "Audio" without a recording, "Portée" or anything unknown.
    if (st.playMode != "Duo") markChanged(s);
    st.playMode = "Duo";
    modeIndex = 1;
  }
  v.setListIndex("lstListe", modeIndex);
  v.setVisible("lstListe", true);

  // The layouts. A one-channel layout of an imported song offers only the
  // two one-channel layouts.
  v.clearList("lstCanal");
  int layoutIndex = 0;
  if (song::oneChannel(st.channelLayout) && s.song.imported()) {
    for (const ChannelLayout m : {ChannelLayout::AllOn1, ChannelLayout::AllOn2}) {
      v.addListItem("lstCanal", s.messages(song::captionOf(m)));
    }
    layoutIndex = st.channelLayout == ChannelLayout::AllOn1 ? 0 : 1;
  } else {
    for (const ChannelLayout m : kLayoutsInListOrder) v.addListItem("lstCanal", s.messages(song::captionOf(m)));
    layoutIndex = st.channelLayout == ChannelLayout::Accpt2 ? 1 : 0;
    if (song::oneChannel(st.channelLayout)) layoutIndex = indexOfLayout(st.channelLayout);
  }
  v.setGeometry("lstCanal", 500, 2500 + kModeRowHeight * extraRows, 4500, 1000);
  v.setFontSize("lstCanal", 8);
  v.setListIndex("lstCanal", layoutIndex);
  v.setVisible("lstCanal", true);

  v.setText("Frame1", s.messages(kMsgModeTitle));
  v.setForeColor("Frame1", kRed);
  v.setGeometry("cmdOK", 3500, 1300, 1500, 500);
  v.setText("cmdOK", "&OK");
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("cmdOK1", 3500, 1900, 1500, 500);
  v.setText("cmdOK1", s.messages(kMsgCancel));
  v.setVisible("cmdOK1", true);
  v.setCancelButton("cmdOK1");
  v.setGeometry("lblTessiture", 500, 400, 5000, 800);
  v.setText("lblTessiture", s.messages(kMsgModeListHint));
  v.setVisible("lblTessiture", true);
  v.setGeometry("lblSlider", 500, 3700 + kModeRowHeight * extraRows, 4500, 800);
  v.setText("lblSlider", s.messages.lines(kMsgModeProgramsHint));
  v.setVisible("lblSlider", true);
  showHelp(s, kMsgModeHelpTitle, s.messages.lines(kMsgModeHelpLines));

  v.setEnabled("mnuLangue", false);
  s.screen.screenState = app::screen::kModePanel;
  v.setFocus("lstListe");
}

void ModesPanels::modeListKey(int character) {
  auto& v = s_.view();
  const int index = v.listIndex("lstCanal");
  if (character == '+' && index == 0 && v.listCount("lstCanal") > 1) v.setListIndex("lstCanal", 1);
  if (character == '-' && index > 0) v.setListIndex("lstCanal", index - 1);
}

void ModesPanels::confirmModePanel() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  const std::string oldMode = st.playMode;
  const ChannelLayout oldLayout = st.channelLayout;

  // 1. The play mode, and the audio flow that follows it.
  const std::vector<std::string> offered = offeredPlayModes(audioAvailable(s));
  int modeIndex = v.listIndex("lstListe");
  if (modeIndex < 0 || modeIndex >= static_cast<int>(offered.size())) modeIndex = 1;
  st.playMode = offered[static_cast<std::size_t>(modeIndex)];
  if (st.playMode == "Audio") {
    st.audioFlowOn = true;
    if (st.audioMode == 3) st.audioMode = 2;
  } else {
    if (st.audioMode == 2) st.audioMode = 3;
    if (st.playMode == "Duo") st.audioFlowOn = false;
  }

  // 2. The layout: an imported song always plays on one channel.
  if (v.listIndex("lstCanal") < 0) v.setListIndex("lstCanal", 0);
  ChannelLayout layout = ChannelLayout::None;
  const int canal = v.listIndex("lstCanal");
  if (v.listCount("lstCanal") == 2) {
    layout = canal == 1 ? ChannelLayout::AllOn2 : ChannelLayout::AllOn1;  // the short list of an imported song
  } else {
    layout = layoutOfIndex(canal);
  }
  if (layout == ChannelLayout::None) layout = ChannelLayout::Accpt1;
  if (s.song.imported()) layout = ChannelLayout::AllOn1;
  st.channelLayout = layout;
  if (!s.song.imported()) rememberLastLayout(s);

  // 3. The timing of the two channels.
  if (!st.organMode) {
    if (song::oneChannel(layout)) {
      st.synthLatencyMs = 0;
      oneChannelTiming(s);
    } else {
      song::call(s.loadHooks.AppliquerDifferencelatence, s);
    }
  }
  if (st.playMode != oldMode || st.channelLayout != oldLayout) markChanged(s);

  // 4-5. Back to the performance screen.
  if (s.app.accentTrillsOn) song::call(s.loadHooks.CalculerAccentTrille, s);
  closePanels();
  v.setText("lblMode", st.audioFlowOn ? std::string("Audio") : st.playMode);
}

void ModesPanels::closePanels() {
  auto& s = s_;
  app::Cacher(s);
  app::Photo(s);
  app::EnableFrame4(s);
  app::EnableMenu(s);
  s.screen.screenState = app::screen::kPerformance;
  s.view().setFocus("cmdPlay");
}

// ---------------------------------------------------------------------------
// The program-change panel (state 12)

void ModesPanels::refuseInOrganMode() {
  s_.view().messageBox(s_.messages(kMsgOrganOwnsPrograms), s_.messages(kMsgConnectOrgan), app::Buttons::Ok);
}

void ModesPanels::fillParts(ChannelLayout layout, int selected) {
  auto& v = s_.view();
  v.clearList("lstInstrumentSynthe1");
  for (int m : partMessages(layout)) v.addListItem("lstInstrumentSynthe1", s_.messages(m));
  v.setListIndex("lstInstrumentSynthe1", selected);
  showInstrumentFor();
}

// The help above the instruments ends its sentence with the part the
// instrument is chosen for ("... un instrument pour Mld sur Canal 2").
void ModesPanels::showInstrumentFor() {
  auto& v = s_.view();
  const int part = v.listIndex("lstInstrumentSynthe1");
  const std::string name = part >= 0 ? v.listItem("lstInstrumentSynthe1", part) : std::string();
  v.setText("lblTessiture", s_.messages(kMsgChooseInstrumentFor) + name + "\r\n");
}

void ModesPanels::selectInstrument(int program) {
  if (program < 0 || program >= kInstrumentCount) return;
  auto& v = s_.view();
  v.setListIndex("lstListe", program);
  v.setListTopIndex("lstListe", topIndexFor(program));
}

void ModesPanels::openProgramPanel() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  if (st.organMode) {
    s.screen.screenState = app::screen::kPerformance;
    v.messageBox(s.messages(kMsgNoProgramsOnOrgan), s.messages(kMsgPlayingOnOrgan), app::Buttons::Ok);
    return;
  }
  if (!s.app.twoSynthRouting) {
    if (openStaffTable) openStaffTable();
    return;
  }
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  s.screen.screenState = app::screen::kProgramPanel;
  ListeInstruments(s);
  v.setGeometry("lstListe", 100, 300, 2750, 5100);
  v.setFontSize("lstListe", 8);
  v.setVisible("lstListe", true);
  if (!isLayout(st.channelLayout)) st.channelLayout = ChannelLayout::AllOn1;
  const ChannelLayout layout = st.channelLayout;

  // The parts of the layout, the melody chosen when there are two.
  const int part = song::oneChannel(layout) ? 0 : 1;
  const int* program = programOfPart(st, layout, part);
  if (program) selectInstrument(*program);

  v.setGeometry("lblTessiture", 3100, 300, 2800, 900);
  v.setText("lblTessiture", s.messages(kMsgChooseInstrumentFor) + "\r\n");
  v.setVisible("lblTessiture", true);
  v.setFontBold("cmdInstruments", true);
  v.setText("cmdInstruments", s.messages(kMsgPerStaffMode));
  v.setVisible("cmdInstruments", false);
  v.setGeometry("cmdOK", 3100, 4700, 1000, 450);
  v.setText("cmdOK", "&OK");
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("txtPrgChg", 3100, 1350, 700, 400);
  v.setText("txtPrgChg", program ? std::to_string(*program + 1) : std::string());
  v.setVisible("txtPrgChg", true);
  v.setGeometry("lblSlider", 3900, 1300, 2000, 500);
  v.setText("lblSlider", s.messages.lines(kMsgProgramNumberLines));
  v.setVisible("lblSlider", true);
  v.setGeometry("cmdTriTitre", 4300, 4700, 1300, 450);
  v.setText("cmdTriTitre", s.messages(kMsgClose));
  v.setBackColor("cmdTriTitre", app::kColorButtonFace);
  v.setVisible("cmdTriTitre", true);
  v.setCancelButton("cmdTriTitre");

  v.clearList("lstCanal");
  for (const ChannelLayout m : kLayoutsInListOrder) v.addListItem("lstCanal", s.messages(song::captionOf(m)));
  v.setGeometry("lstCanal", 3100, 2000, 2800, 1000);
  v.setFontSize("lstCanal", 8);
  v.setListIndex("lstCanal", indexOfLayout(layout));
  v.setVisible("lstCanal", true);
  fillParts(layout, part);
  v.setGeometry("lstInstrumentSynthe1", 3100, 3200, 2800, 650);
  v.setVisible("lstInstrumentSynthe1", true);
  v.setGeometry("lblVolume", 3100, 4050, 2800, 450);

  showHelp(s, kMsgProgramChoiceHelp, s.messages.lines(kMsgProgramChoiceHelpLines));
  v.setText("Frame1", s.messages(kMsgProgramChoice));
  v.setForeColor("Frame1", kRed);
  v.setFocus("lstListe");
  v.setEnabled("mnuLangue", false);
}

void ModesPanels::chooseLayout() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  ChannelLayout layout = ChannelLayout::None;
  if (s.screen.screenState == app::screen::kModePanel && v.listCount("lstCanal") == 2) {
    layout = v.listIndex("lstCanal") == 1 ? ChannelLayout::AllOn2 : ChannelLayout::AllOn1;
  } else {
    layout = layoutOfIndex(v.listIndex("lstCanal"));
  }
  if (layout == ChannelLayout::None) return;
  if (!s.app.twoSynthRouting) {
    st.channelLayout = ChannelLayout::Accpt1;
    return;
  }
  const ChannelLayout old = st.channelLayout;
  // The latency follows which synthesizer plays the accompaniment.
  const bool swapped = (old == ChannelLayout::Accpt1 && layout == ChannelLayout::Accpt2) ||
                       (old == ChannelLayout::Accpt2 && layout == ChannelLayout::Accpt1);
  if (swapped) st.synthLatencyMs = -st.synthLatencyMs;
  if (song::oneChannel(layout)) st.synthLatencyMs = 0;
  st.channelLayout = layout;
  if (layout != old) markChanged(s);
  if (s.screen.screenState != app::screen::kProgramPanel) return;
  fillParts(layout, 0);
  if (const int* program = programOfPart(st, layout, 0)) selectInstrument(*program);
  v.setText("txtPrgChg", std::to_string(v.listIndex("lstListe") + 1));
  v.setFocus("lstListe");
}

void ModesPanels::choosePart() {
  auto& s = s_;
  auto& v = s.view();
  if (s.settings.organMode) {
    refuseInOrganMode();
    return;
  }
  const int part = v.listIndex("lstInstrumentSynthe1");
  showInstrumentFor();
  if (const int* program = programOfPart(s.settings, s.settings.channelLayout, part)) {
    selectInstrument(*program);
    v.setText("txtPrgChg", std::to_string(*program + 1));
  }
  sendPrograms(s);
  v.setVisible("lblVolume", false);
}

void ModesPanels::chooseInstrument() {
  auto& v = s_.view();
  const int index = v.listIndex("lstListe");
  if (index >= 0 && index < kInstrumentCount) v.setText("txtPrgChg", std::to_string(index + 1));
}

bool ModesPanels::programKeyPress(int character) {
  if ((character >= '0' && character <= '9') || character == kBackspace) return true;
  s_.view().beep();
  return false;
}

void ModesPanels::programKeyUp() {
  auto& v = s_.view();
  if (leadingNumber(v.text("txtPrgChg")) > kInstrumentCount) {
    v.setText("txtPrgChg", std::to_string(kInstrumentCount));
    v.beep();
    programTextChanged();
  }
}

void ModesPanels::programTextChanged() {
  const long value = leadingNumber(s_.view().text("txtPrgChg"));
  if (value >= 1 && value <= kInstrumentCount) selectInstrument(static_cast<int>(value) - 1);
}

void ModesPanels::confirmProgramPanel() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  if (st.organMode) {
    refuseInOrganMode();
    closePanels();
    app::EnableFrame2(s);
    return;
  }
  if (!s.app.twoSynthRouting) {
    closePanels();
    return;
  }
  const int instrument = v.listIndex("lstListe");
  if (instrument < 0 || instrument >= kInstrumentCount) {
    // Nothing chosen: nothing to store, the list waits for a choice.
    v.beep();
    v.setFocus("lstListe");
    return;
  }
  v.setText("lblVolume", s.messages(kMsgSettingDone));
  v.setForeColor("lblVolume", kRed);
  const ChannelLayout layout = st.channelLayout;
  int part = v.listIndex("lstInstrumentSynthe1");
  if (part < 0) part = song::oneChannel(layout) ? 0 : 1;
  // Store into the slot of the part as listed (the listed order already
  // says which part is the accompaniment).
  int* slot = programOfPart(st, layout, song::oneChannel(layout) ? 0 : part);
  if (!slot) return;
  const bool changed = *slot != instrument;
  *slot = instrument;
  if (song::oneChannel(layout)) {
    oneChannelTiming(s);
  }
  v.setVisible("lblVolume", true);
  if (changed) instrumentsChanged(s);
  if (!song::oneChannel(layout) && !st.organMode) song::call(s.loadHooks.AppliquerDifferencelatence, s);
  // "OK makes this instrument play on this channel": heard at once when the
  // devices are open, else with the next start of play.
  if (s.midi().DevicesOpen()) s.midi().SendLayoutPrograms();
}

// ---------------------------------------------------------------------------
// The general-purpose buttons

void ModesPanels::cmdOK() {
  if (s_.screen.screenState == app::screen::kModePanel) confirmModePanel();
  else if (s_.screen.screenState == app::screen::kProgramPanel) confirmProgramPanel();
}

void ModesPanels::cmdOK1() {
  if (s_.screen.screenState != app::screen::kModePanel) return;
  closePanels();
  app::EnableFrame2(s_);
}

void ModesPanels::cmdTriTitre() {
  if (s_.screen.screenState != app::screen::kProgramPanel) return;
  closePanels();
  app::EnableFrame2(s_);
  if (programPanelClosed) programPanelClosed();
}

}  // namespace lyravo::control::modes
