/*
 * Four panels that take the work area over from the performance screen: velocity ranges,
 * per-channel volume, transposition or solo key, and pitch. The constructor registers the object
 * for the four screen states and chains its handlers onto controls other screens also use; each
 * handler returns false unless screenState is one of its own, so the event goes on to the other
 * handlers chained on that control. Each panel opens through openPanel and sets screenState near
 * its end. The shared OK button dispatches on screenState to a confirm method that writes the
 * settings and marks them changed, while Close or Escape goes through close, which stops any
 * reference tone and restores the main window.
 */
#include "control/sound/SoundPanels.h"

#include <algorithm>
#include <string>

#include "app/Panels.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "control/keyboard/Tessitura.h"
#include "control/keys/Keys.h"
#include "i18n/SharedMessages.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "app/Stop.h"
#include "control/song/Interpretations.h"

namespace lyravo::control::sound {

namespace {

using app::ControlEvent;
using app::EventArgs;
namespace screen = app::screen;

constexpr unsigned kRed = base::colours::kRed;

using i18n::kMsgClose;
using i18n::kMsgMelody;
using i18n::kMsgAccpt;
constexpr int kMsgKeySaved = 50;            // "Ton enregistré : "
constexpr int kMsgVolumeHelp = 75;
constexpr int kMsgTessitura = 88;           // "Tessit&ure"
constexpr int kMsgTransposition = 105;
constexpr int kMsgSoloKey = 106;
constexpr int kMsgTranspositionTitle = 107;
constexpr int kMsgTranspositionHelp = 108;
constexpr int kMsgTranspositionHelpLines[] = {109, 110, 111, 112, 113, 114};
constexpr int kMsgVelocityTitle = 115;
constexpr int kMsgVelocityHelp = 116;
constexpr int kMsgVelocityHelpLines[] = {117, 118, 119, 120, 121, 122};
constexpr int kMsgGapOption = 123;
constexpr int kMsgVolumeColumns = 128;
constexpr int kMsgVolumeTitle = 135;
constexpr int kMsgVolumeHelpTitle = 136;
constexpr int kMsgVolumeHelpLines[] = {129, 130, 131, 132, 133, 134};
using i18n::kMsgSoloKeyIs;
constexpr int kMsgMaxAccpt = 168, kMsgMinAccpt = 169, kMsgSoloKeyOf = 170;
constexpr int kMsgMaxMelody = 171, kMsgMinMelody = 172, kMsgGap = 173;
constexpr int kMsgPitch = 259;
constexpr int kMsgPitchText = 370;
constexpr int kMsgPitchHelp = 372;
constexpr int kMsgOriginalVelocities = 1272;

constexpr int kLowestVelocity = 0;
constexpr int kHighestVelocity = 127;
constexpr int kSliderSmallStep = 1;
constexpr int kSliderLargeStep = 10;
// The gap slider runs 0 to 127 and shows gap + 50: a gap of -50 is at 0, a gap of 0 at 50 and a
// gap of 77 at 127.
constexpr int kGapZero = 50;  // the gap slider shows gap + 50
constexpr int kLowestGap = -50, kHighestGap = 77;
constexpr int kLabelIndent = 71;  // blanks before the top value's label
constexpr int kLowestTranspose = static_cast<int>(keyboard::kLowestTransposition);
constexpr int kHighestTranspose = static_cast<int>(keyboard::kHighestTransposition);
constexpr int kChannels = 16;
constexpr int kLoudest = 127;
constexpr int kNoteOff = 128;

// Every confirm method calls this, so the changed song settings are seen as changed.
void markChanged(app::Session& s) { s.settings.songSettingsDirty = true; }

// The layouts whose one channel carries melody and accompaniment.

int volumeIndex(const std::string& text) {
  const long v = base::leadingNumber(text);
  return static_cast<int>(v < 1 || v > kLoudest ? kLoudest : v) - 1;
}

// Each panel begins here: the performance screen is hidden, and the menu, Frame4, Frame2 and the
// language menu are disabled until close restores them.
void openPanel(app::Session& s) {
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  app::Frame2Invisible(s);
  s.view().setEnabled("mnuLangue", false);
}

// The help text of a panel goes into lblTempo inside Frame2, left-aligned in a small font, under
// the title message.
void showHelpFrame(app::Session& s, int title, const std::string& text) {
  auto& v = s.view();
  v.setText("Frame2", s.messages(title));
  v.setVisible("Frame2", true);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setFontSize("lblTempo", 8);
  v.setText("lblTempo", text);
  v.setVisible("lblTempo", true);
}

// cmdOK is the default button (Enter) and cmdOK1 the cancel button (Escape) on the velocity,
// volume and transposition panels.
void confirmAndCloseButtons(app::Session& s) {
  auto& v = s.view();
  v.setGeometry("cmdOK", 3100, 4700, 1000, 450);
  v.setText("cmdOK", "&OK");
  v.setVisible("cmdOK", true);
  v.setEnabled("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("cmdOK1", 4300, 4700, 1300, 450);
  v.setText("cmdOK1", s.messages(kMsgClose));
  v.setVisible("cmdOK1", true);
  v.setCancelButton("cmdOK1");
}

}  // namespace

SoundPanels::SoundPanels(app::Session& session) : s_(session) {
  for (int st : {screen::kTransposition, screen::kVelocity, screen::kVolume, screen::kPitch}) s_.screens.add(st, this);
  s_.loadHooks.stopReferenceTone = [this](app::Session&) { stopReferenceTone(); };
  auto& ev = s_.events;
  auto state = [this] { return s_.screen.screenState; };
  // A panel opens only from the performance screen while nothing plays; otherwise its button's
  // click goes on to the other handlers chained on it.
  auto onPerformance = [this, state] { return state() == screen::kPerformance && !s_.screen.isPlaying; };
  ev.chain("cmdVelo", ControlEvent::Click, [this, onPerformance](EventArgs&) {
    if (!onPerformance()) return false;
    openVelocity();
    return true;
  });
  ev.chain("cmdVolume", ControlEvent::Click, [this, onPerformance](EventArgs&) {
    if (!onPerformance()) return false;
    openVolume();
    return true;
  });
  ev.chain("cmdTranspo", ControlEvent::Click, [this, onPerformance](EventArgs&) {
    if (!onPerformance()) return false;
    openTransposition();
    return true;
  });
  ev.chain("cmdTessiture", ControlEvent::Click, [this, onPerformance](EventArgs&) {
    if (!onPerformance()) return false;
    openPitch();
    return true;
  });
  // The three option buttons serve two panels: on velocity they choose the range edited, on
  // transposition optDuo and optAccpt choose transposition or solo key.
  for (const char* option : {"optDuo", "optAccpt", "optEcart"}) {
    ev.chain(option, ControlEvent::Click, [this, state](EventArgs&) {
      if (state() == screen::kVelocity) chooseVelocityOption();
      else if (state() == screen::kTransposition) chooseTranspositionOption();
      else return false;
      return true;
    });
  }
  // Scroll arrives while the slider is dragged (released false) and Change when it is let go
  // (released true); only the release enforces that the top stays above the bottom.
  ev.chain("Slider1", ControlEvent::Scroll, [this, state](EventArgs&) {
    if (state() != screen::kVelocity) return false;
    slider1Moved(false);
    return true;
  });
  ev.chain("Slider1", ControlEvent::Change, [this, state](EventArgs&) {
    if (state() != screen::kVelocity) return false;
    slider1Moved(true);
    return true;
  });
  ev.chain("Slider2", ControlEvent::Scroll, [this, state](EventArgs&) {
    if (state() != screen::kVelocity) return false;
    slider2Moved(false);
    return true;
  });
  ev.chain("Slider2", ControlEvent::Change, [this, state](EventArgs&) {
    if (state() != screen::kVelocity) return false;
    slider2Moved(true);
    return true;
  });
  ev.chain("lstListe", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() == screen::kVolume) chooseChannel();
    else if (state() == screen::kTransposition) transpositionListChanged();
    else return false;
    return true;
  });
  for (const char* list : {"lstListe", "lstChoix"}) {
    // Only '+' and '-' are taken; any other key returns false and is left to the other handlers.
    ev.chain(list, ControlEvent::KeyPress, [this, state, list](EventArgs& a) {
      bool used = false;
      if (state() == screen::kVolume) used = volumeKey(list, a.keyCode);
      else if (state() == screen::kTransposition && std::string_view(list) == "lstListe") used = transpositionKey(a.keyCode);
      if (used) a.handled = true;
      return used;
    });
  }
}

// Each registration the constructor made is undone, so no handler or hook is left pointing at a
// destroyed panel.
SoundPanels::~SoundPanels() {
  s_.screens.remove(this);
  s_.loadHooks.stopReferenceTone = nullptr;
  auto& ev = s_.events;
  for (const char* c : {"cmdVelo", "cmdVolume", "cmdTranspo", "cmdTessiture", "optDuo", "optAccpt", "optEcart",
                        "lstListe"}) {
    ev.off(c, ControlEvent::Click);
  }
  for (const char* c : {"Slider1", "Slider2"}) {
    ev.off(c, ControlEvent::Scroll);
    ev.off(c, ControlEvent::Change);
  }
  ev.off("lstListe", ControlEvent::KeyPress);
  ev.off("lstChoix", ControlEvent::KeyPress);
}

// ---------------------------------------------------------------------------
// Velocity

void SoundPanels::openVelocity() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  const auto& song = s.song;
  openPanel(s);
  for (const char* slider : {"Slider1", "Slider2"}) {
    v.setRange(slider, kLowestVelocity, kHighestVelocity);
    v.setVisible(slider, true);
  }
  v.setGeometry("Slider1", 600, 1100, 5200, 500);
  v.setGeometry("Slider2", 600, 2300, 5200, 500);
  v.setGeometry("lblSlider", 600, 700, 5200, 350);
  v.setGeometry("lblTessiture", 600, 2850, 5200, 350);
  v.setGeometry("lblVeloOriginal", 600, 3300, 5200, 350);
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgVelocityTitle));
  showHelpFrame(s, kMsgVelocityHelp, s.messages.lines(kMsgVelocityHelpLines));
  // An imported song has only an accompaniment range (the mid* settings): the option buttons are
  // hidden and velocityOption always gives Accpt.
  const bool midi = s.song.imported();
  v.setGeometry("optDuo", 600, 3800, 1500, 300);
  v.setGeometry("optAccpt", 2200, 3800, 1500, 300);
  v.setGeometry("optEcart", 3800, 3800, 2600, 300);
  v.setText("optDuo", s.messages(kMsgMelody));
  v.setText("optAccpt", s.messages(kMsgAccpt));
  v.setText("optEcart", s.messages(kMsgGapOption));
  for (const char* option : {"optDuo", "optAccpt", "optEcart"}) v.setVisible(option, !midi);
  v.setChecked("optDuo", false);
  v.setChecked("optAccpt", true);
  v.setChecked("optEcart", false);
  confirmAndCloseButtons(s);
  v.setVisible("cmdInstruments", false);
  // A range that is empty or upside down on opening is widened to one step: min 60 and max 60
  // become 60 and 61.
  int& lo = midi ? st.midVelocityMin : st.faVelocityMin;
  int& hi = midi ? st.midVelocityMax : st.faVelocityMax;
  if (lo >= hi) hi = lo + 1;
  const std::string gap(11, ' ');
  if (midi) {
    // For an imported song the melody pair reads 0 0 and the accompaniment pair the song's own
    // range; for a song of the program's own format both of the song's pairs are shown.
    v.setText("lblVeloOriginal", s.messages(kMsgOriginalVelocities) + "  0  0" + gap +
                                     std::to_string(song.songMidVelocityMin) + "  " +
                                     std::to_string(song.songMidVelocityMax));
  } else {
    v.setText("lblVeloOriginal", s.messages(kMsgOriginalVelocities) + std::to_string(song.songFMVelocityMin) + "  " +
                                     std::to_string(song.songFMVelocityMax) + gap +
                                     std::to_string(song.songFAVelocityMin) + "  " +
                                     std::to_string(song.songFAVelocityMax));
  }
  v.setVisible("lblVeloOriginal", true);
  v.setVisible("lblSlider", true);
  v.setVisible("lblTessiture", true);
  // The state is set before the sliders are positioned, so the slider handlers now pass their
  // state check; positioning_ in showVelocityRange keeps them from acting on those moves.
  s.screen.screenState = screen::kVelocity;
  showVelocityRange();
  v.setFocus("Slider1");
}

SoundPanels::VelocityOption SoundPanels::velocityOption() const {
  const auto& v = s_.view();
  if (s_.song.imported()) return VelocityOption::Accpt;
  if (v.isChecked("optDuo")) return VelocityOption::Melody;
  if (v.isChecked("optEcart")) return VelocityOption::Gap;
  return VelocityOption::Accpt;
}

void SoundPanels::chooseVelocityOption() { showVelocityRange(); }

// Slider1 always holds the top value and Slider2 the bottom one. With Melody both sliders show the
// stored value plus the offset: max 100 and offset 10 put Slider1 at 110 with the label "100 + 10
// = 110". With Gap only Slider1 is shown: an offset of -20 puts it at 30.
void SoundPanels::showVelocityRange() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  const bool midi = s.song.imported();
  // While this is true, the Scroll and Change events raised by setValue below return from
  // slider1Moved and slider2Moved without writing anything.
  positioning_ = true;
  const std::string indent(kLabelIndent, ' ');
  switch (velocityOption()) {
    case VelocityOption::Accpt: {
      const int lo = midi ? st.midVelocityMin : st.faVelocityMin;
      const int hi = midi ? st.midVelocityMax : st.faVelocityMax;
      v.setVisible("Slider2", true);
      v.setValue("Slider1", hi);
      v.setValue("Slider2", lo);
      v.setText("lblSlider", indent + s.messages(kMsgMaxAccpt) + std::to_string(hi));
      v.setText("lblTessiture", s.messages(kMsgMinAccpt) + std::to_string(lo));
      v.setVisible("lblTessiture", true);
      break;
    }
    case VelocityOption::Melody: {
      const int offset = st.velocityOffset;
      v.setVisible("Slider2", true);
      v.setValue("Slider1", st.fmVelocityMax + offset);
      v.setValue("Slider2", st.fmVelocityMin + offset);
      v.setText("lblSlider", indent + s.messages(kMsgMaxMelody) + std::to_string(st.fmVelocityMax) + " + " +
                                 std::to_string(offset) + " = " + std::to_string(st.fmVelocityMax + offset));
      v.setText("lblTessiture", s.messages(kMsgMinMelody) + std::to_string(st.fmVelocityMin) + " + " +
                                    std::to_string(offset) + " = " + std::to_string(st.fmVelocityMin + offset));
      v.setVisible("lblTessiture", true);
      break;
    }
    case VelocityOption::Gap:
      v.setValue("Slider1", st.velocityOffset + kGapZero);
      v.setVisible("Slider2", false);
      v.setText("lblSlider", s.messages(kMsgGap) + std::to_string(st.velocityOffset));
      v.setVisible("lblTessiture", false);
      break;
  }
  positioning_ = false;
}

void SoundPanels::slider1Moved(bool released) {
  if (positioning_) return;
  // A correcting setValue below raises one more Change; ignoreChanges_ counts those so they are
  // passed over instead of being taken for the musician's move.
  if (released && ignoreChanges_ > 0) {
    --ignoreChanges_;
    return;
  }
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  const bool midi = s.song.imported();
  const int value = std::clamp(v.value("Slider1"), kLowestVelocity, kHighestVelocity);
  switch (velocityOption()) {
    case VelocityOption::Accpt: {
      int& hi = midi ? st.midVelocityMax : st.faVelocityMax;
      const int lo = midi ? st.midVelocityMin : st.faVelocityMin;
      hi = value;
      // Letting the top go at or under the bottom pushes it to one above: with a bottom of 40, a
      // release at 30 stores 41 and moves the slider to 41.
      if (released && hi <= lo) {
        hi = lo + 1;
        ++ignoreChanges_;
        v.setValue("Slider1", hi);
      }
      break;
    }
    case VelocityOption::Melody:
      // The slider shows the value plus the offset, so the stored maximum is the slider minus the
      // offset: slider 110 with offset 10 stores 100.
      st.fmVelocityMax = value - st.velocityOffset;
      if (released && st.fmVelocityMax <= st.fmVelocityMin) {
        st.fmVelocityMax = st.fmVelocityMin + 1;
        ++ignoreChanges_;
        v.setValue("Slider1", st.fmVelocityMax + st.velocityOffset);
      }
      break;
    case VelocityOption::Gap:
      // The offset is kept within -50 to 77 whatever the slider reads.
      st.velocityOffset = std::clamp(value - kGapZero, kLowestGap, kHighestGap);
      break;
  }
  // The labels follow without moving the sliders again.
  const bool keep = positioning_;
  showVelocityRange();
  positioning_ = keep;
}

void SoundPanels::slider2Moved(bool released) {
  if (positioning_) return;
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  const bool midi = s.song.imported();
  const int value = std::clamp(v.value("Slider2"), kLowestVelocity, kHighestVelocity);
  switch (velocityOption()) {
    case VelocityOption::Accpt: {
      int& lo = midi ? st.midVelocityMin : st.faVelocityMin;
      const int hi = midi ? st.midVelocityMax : st.faVelocityMax;
      lo = value;
      // The bottom is kept one below the top on release; showVelocityRange below moves Slider2 to
      // the corrected value.
      if (released && lo >= hi) lo = hi - 1;
      break;
    }
    case VelocityOption::Melody:
      st.fmVelocityMin = value - st.velocityOffset;
      if (released && st.fmVelocityMin >= st.fmVelocityMax) st.fmVelocityMin = st.fmVelocityMax - 1;
      break;
    case VelocityOption::Gap:
      break;
  }
  showVelocityRange();
}

// With Gap the offset is read again from the slider; the ranges were already written while the
// sliders moved and are applied here through rebuildVelocityMaps. The panel stays open after OK.
void SoundPanels::confirmVelocity() {
  auto& s = s_;
  if (velocityOption() == VelocityOption::Gap) {
    s.settings.velocityOffset = std::clamp(s.view().value("Slider1") - kGapZero, kLowestGap, kHighestGap);
  } else {
    song::rebuildVelocityMaps(s);
  }
  s.view().setVisible("lblVolume", true);
  markChanged(s);
}

// ---------------------------------------------------------------------------
// Volume

void SoundPanels::openVolume() {
  auto& s = s_;
  auto& v = s.view();
  const song::ChannelLayout layout = s.settings.channelLayout;
  openPanel(s);
  v.clearList("lstListe");
  // The channel list has one line for a one-channel layout, two for a two-channel layout and
  // sixteen otherwise.
  if (song::oneChannel(layout)) {
    v.addListItem("lstListe", "1");
  } else if (song::twoChannels(layout)) {
    v.addListItem("lstListe", "1 ");
    v.addListItem("lstListe", "2 ");
  } else {
    for (int c = 1; c <= kChannels; ++c) v.addListItem("lstListe", std::to_string(c));
  }
  v.setGeometry("lstListe", 600, 900, 1000, 3000);
  v.setEnabled("lstListe", true);
  v.setVisible("lstListe", true);
  v.setListIndex("lstListe", 0);
  v.clearList("lstChoix");
  for (int n = 1; n <= kLoudest; ++n) v.addListItem("lstChoix", std::to_string(n));
  v.setGeometry("lstChoix", 2000, 900, 1000, 3000);
  v.setVisible("lstChoix", true);
  v.setGeometry("lblTessiture", 3300, 900, 2600, 1500);
  // Only the keys of the help: its second line, about the instrument, is
  // for the program-change panel.
  const std::string& help = s.messages(kMsgVolumeHelp);
  v.setText("lblTessiture", help.substr(0, help.find(base::kLineBreak)));
  v.setVisible("lblTessiture", true);
  v.setGeometry("lblSlider", 600, 500, 3000, 350);
  v.setText("lblSlider", s.messages(kMsgVolumeColumns));
  v.setVisible("lblSlider", true);
  showHelpFrame(s, kMsgVolumeHelpTitle, s.messages.lines(kMsgVolumeHelpLines));
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgVolumeTitle));
  confirmAndCloseButtons(s);
  s.screen.screenState = screen::kVolume;
  chooseChannel();
  v.setFocus("cmdOK");
}

void SoundPanels::chooseChannel() {
  auto& s = s_;
  auto& v = s.view();
  const auto& st = s.settings;
  const int channel = v.listIndex("lstListe");
  const std::string& text = song::oneChannel(st.channelLayout) ? st.volumeSingleText
                            : channel <= 0              ? st.volumeChannel1Text
                                                        : st.volumeChannel2Text;
  const int index = volumeIndex(text);
  v.setListIndex("lstChoix", index);
  v.setListTopIndex("lstChoix", index);
}

bool SoundPanels::volumeKey(const char* list, int character) {
  auto& v = s_.view();
  if (character != '+' && character != '-') return false;
  if (std::string_view(list) == "lstChoix") {
    int index = v.listIndex("lstChoix");
    if (character == '+' && index < kLoudest - 2) ++index;
    else if (character == '-' && index > 0) --index;
    v.setListIndex("lstChoix", index);
    v.setListTopIndex("lstChoix", index);
    return true;
  }
  // In the channel list '+' moves to the next channel and shows its volume, while '-' is taken but
  // does nothing. The last line is 1 for a two-channel layout, else the list's last.
  if (character != '+') return false;
  const int last = song::twoChannels(s_.settings.channelLayout) ? 1 : v.listCount("lstListe") - 1;
  const int index = v.listIndex("lstListe");
  if (index < last) {
    v.setListIndex("lstListe", index + 1);
    chooseChannel();
  }
  return true;
}

void SoundPanels::confirmVolume() {
  auto& s = s_;
  auto& v = s.view();
  auto& st = s.settings;
  const int index = v.listIndex("lstChoix");
  if (index < 0) return;
  const std::string volume = std::to_string(index + 1);
  if (song::oneChannel(st.channelLayout)) st.volumeSingleText = volume;
  else if (v.listIndex("lstListe") <= 0) st.volumeChannel1Text = volume;
  else st.volumeChannel2Text = volume;
  st.volumesSet = true;
  v.setVisible("lblVolume", true);
  markChanged(s);
  // Heard at once when the synthesizers are open; every start of play sends it again.
  auto& midi = s.midi();
  if (midi.DevicesOpen()) midi.SendLayoutVolumes();
}

// ---------------------------------------------------------------------------
// Transposition

void SoundPanels::openTransposition() {
  auto& s = s_;
  auto& v = s.view();
  openPanel(s);
  v.clearList("lstListe");
  // Line i of the list is the value kLowestTranspose + i, so a value's line is the value minus
  // kLowestTranspose.
  for (int t = kLowestTranspose; t <= kHighestTranspose; ++t) v.addListItem("lstListe", std::to_string(t));
  v.setFontSize("lstListe", 8);
  v.setGeometry("lstListe", 600, 900, 800, 3200);
  v.setEnabled("lstListe", true);
  v.setVisible("lstListe", true);
  v.setGeometry("optDuo", 1700, 900, 3000, 300);
  v.setGeometry("optAccpt", 1700, 1300, 3000, 300);
  v.setText("optDuo", s.messages(kMsgTransposition));
  v.setText("optAccpt", s.messages(kMsgSoloKey));
  v.setVisible("optDuo", true);
  v.setVisible("optAccpt", true);
  v.setChecked("optDuo", true);
  v.setChecked("optAccpt", false);
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgTranspositionTitle));
  showHelpFrame(s, kMsgTranspositionHelp, s.messages.lines(kMsgTranspositionHelpLines));
  confirmAndCloseButtons(s);
  v.setGeometry("lblTessiture", 1700, 1800, 4000, 900);
  v.setVisible("lblTessiture", false);
  s.screen.screenState = screen::kTransposition;
  v.setListIndex("lstListe", static_cast<int>(s.settings.transposition) - kLowestTranspose);
  v.setFocus("lstListe");
}

void SoundPanels::chooseTranspositionOption() {
  auto& s = s_;
  auto& v = s.view();
  // Back to transposition: the list returns to the transposition setting and any reference tone
  // stops. Solo key: the list shows keyTone and the reference tone sounds.
  if (!v.isChecked("optAccpt")) {
    v.setVisible("lblTessiture", false);
    v.setListIndex("lstListe", static_cast<int>(s.settings.transposition) - kLowestTranspose);
    v.setFocus("lstListe");
    stopReferenceTone();
    return;
  }
  song::IndiquerSolo(s);
  v.setText("lblTessiture", s.messages(kMsgSoloKeyOf) + s.settings.soloKeyName);
  v.setVisible("lblTessiture", true);
  v.setListIndex("lstListe", s.settings.keyTone - kLowestTranspose);
  v.setFocus("lstListe");
  startReferenceTone();
}

void SoundPanels::transpositionListChanged() {
  auto& s = s_;
  auto& v = s.view();
  // Only in solo-key mode does the label follow the line selected; in transposition mode nothing
  // changes until OK.
  if (!v.isChecked("optAccpt")) return;
  v.setText("lblTessiture", s.messages(kMsgSoloKeyIs) + keyboard::IndiquerTon(s));
}

bool SoundPanels::transpositionKey(int character) {
  auto& v = s_.view();
  if (character != '+' && character != '-') return false;
  int index = v.listIndex("lstListe");
  const int last = kHighestTranspose - kLowestTranspose;
  // The line moves by one within the list and is kept at the first or last line, and the label
  // follows as for a click.
  if (character == '+' && index < last) ++index;
  else if (character == '-' && index > 0) --index;
  v.setListIndex("lstListe", index);
  transpositionListChanged();
  return true;
}

void SoundPanels::confirmTransposition() {
  auto& s = s_;
  auto& v = s.view();
  const int index = v.listIndex("lstListe");
  if (index < 0) return;
  const int value = index + kLowestTranspose;
  // One list serves both settings: solo-key mode stores the value in keyTone and renews the solo
  // key's name, while transposition mode stores it in transposition and shows it in lblTranspo.
  if (v.isChecked("optAccpt")) {
    s.settings.keyTone = value;
    song::IndiquerSolo(s);
    v.setText("lblTessiture", s.messages(kMsgKeySaved) + s.settings.soloKeyName);
  } else {
    s.settings.transposition = value;
    v.setText("lblTranspo", std::to_string(value));
  }
  v.setVisible("lblVolume", true);
  markChanged(s);
}

void SoundPanels::startReferenceTone() {
  auto& s = s_;
  auto& midi = s.midi();
  // The synthesizers are opened when they are closed, so the tone can be heard from the panel.
  if (!midi.DevicesOpen()) midi.Ouverture();
  keys::pressSoftPedal(s);
  // The tone sounds as the melody note of the line under the cursor: the
  // cursor goes to the first melody note while it plays, and comes back.
  auto& song = s.song;
  savedLine_ = song.currentLine;
  long line = std::max(song.sectionStartOr0(2), 1L);
  while (line <= song.eventCount && song.at(line).kind != "FM") ++line;
  if (line <= song.eventCount) song.currentLine = line;
  s.scheduler().soundReferenceTone();
}

void SoundPanels::stopReferenceTone() {
  auto& s = s_;
  // Nothing happens unless the scheduler is sounding the reference tone, so close and the load
  // hook can call this at any time.
  if (s.scheduler().step() != playback::Step::ReferenceTone) return;
  s.scheduler().endReferenceTone();
  app::Interrompre(s);
  // The cursor goes back to the line it was on before the tone moved it to the melody note.
  if (savedLine_ >= 1) s.song.currentLine = savedLine_;
}

// ---------------------------------------------------------------------------
// Pitch

void SoundPanels::openPitch() {
  auto& s = s_;
  auto& v = s.view();
  openPanel(s);
  v.setGeometry("lblTessiture", 600, 900, 5200, 1500);
  v.setText("lblTessiture", s.messages(kMsgPitchText));
  v.setVisible("lblTessiture", true);
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgPitch));
  showHelpFrame(s, kMsgPitchHelp, "");
  // On this panel cmdOK is labelled Close and is both the default and the cancel button, so Enter
  // and Escape both close it.
  v.setGeometry("cmdOK", 4300, 4700, 1300, 450);
  v.setText("cmdOK", s.messages(kMsgClose));
  v.setVisible("cmdOK", true);
  v.setEnabled("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setCancelButton("cmdOK");
  v.setGeometry("cmdTriAuteur", 3100, 4700, 1000, 450);
  v.setText("cmdTriAuteur", s.messages(kMsgTessitura));
  v.setVisible("cmdTriAuteur", true);
  // The Tessiture button is shown on every opening but is enabled only when openTessitura has been
  // set.
  v.setEnabled("cmdTriAuteur", static_cast<bool>(openTessitura));
  v.setVisible("cmdTriTitre", false);
  s.screen.screenState = screen::kPitch;
  v.setFocus("cmdOK");
}

// ---------------------------------------------------------------------------
// The general-purpose buttons

void SoundPanels::cmdOK() {
  // OK confirms the velocity, volume and transposition panels but leaves them open; only on the
  // pitch panel does it close.
  switch (s_.screen.screenState) {
    case screen::kVelocity: confirmVelocity(); break;
    case screen::kVolume: confirmVolume(); break;
    case screen::kTransposition: confirmTransposition(); break;
    case screen::kPitch: close(); break;
    default: break;
  }
}

void SoundPanels::cmdOK1() { close(); }

void SoundPanels::cmdTriAuteur() {
  if (s_.screen.screenState == screen::kPitch && openTessitura) openTessitura();
}

void SoundPanels::close() {
  auto& s = s_;
  // The reference tone is stopped first, while the scheduler can still be asked whether it is
  // sounding, and then the main window comes back.
  stopReferenceTone();
  app::restoreMainWindow(s);
  s.view().setCancelButton("");
  s.view().setFocus("cmdPlay");
}

}  // namespace lyravo::control::sound
