/*
 * The synthesizer routing dialog (frmSynth), opened from mnuCarte, decides which device, channel,
 * instrument and latency each staff plays with. It has two layouts. The two-synthesizer layout has
 * one device for the accompaniment and one for the melody. The per-staff layout has a row for each
 * staff plus two overflow rows, edited in rows_ and only written to the session's routing on OK.
 * The screen state tells ok() and cancel() which step is showing: a layout, the instrument list,
 * the latency list, or a latency test the scheduler drives through latencyMeasureStep. After OK
 * the program panel opens; afterProgramPanel then offers the latency list once in two-synthesizer
 * routing. The staff table of the program panel lets 'm' mute or unmute a left-side staff.
 */
#include "control/synth/SynthWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Text.h"
#include "control/modes/Instruments.h"
#include "control/song/LoadPipeline.h"
#include "control/synth/LatencyCompensation.h"
#include "i18n/SharedMessages.h"
#include "platform/midi/MidiStatus.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "song/MidiParts.h"
#include "song/SongTable.h"
#include "synth/Latency.h"

namespace lyravo::control::synth {

using lyravo::synth::StaffRow;
namespace scr = app::screen;

namespace {

// What a staff of an imported MIDI file plays, after its number: " Flute"
// for a part named after its instrument, " Melody (Flute)" for a named
// track, " Drums" on channel 10; nothing for a staff of our own songs.
std::string partCaption(const song::Song& song, int staff) {
  // Parts are numbered from 1, so part p sits at midiParts[p - 1]; a staff that belongs to no part
  // gets an empty caption.
  const int part = song::partOfStaff(song, staff);
  if (part == song::kNoPart) return {};
  const song::MidiPart& p = song.midiParts[static_cast<std::size_t>(part - 1)];
  const std::string instrument = song::defaultPartName(p.channel, p.program);
  return " " + p.name + (p.name == instrument ? std::string() : " (" + instrument + ")");
}

// The dialog's own logical grid, as the main window's.
constexpr int kW = 12000;
constexpr int kH = 8295;
// Turns a fraction of the grid into grid units, rounded: atW(0.05) is 600, and atH(0.1) rounds
// 829.5 up to 830.
int atW(double f) { return static_cast<int>(std::lround(f * kW)); }
int atH(double f) { return static_cast<int>(std::lround(f * kH)); }

constexpr unsigned kRed = base::rgb(255, 0, 0);

// Messages.
constexpr int kMsgCaption = 270;
using i18n::kMsgCancel;
constexpr int kMsgHelp = 17;
constexpr int kMsgComposition = 1220;
constexpr int kMsgAccompDevice = 271, kMsgMelodyDevice = 421;
constexpr int kMsgMelodyDevice1 = 1216, kMsgAccompDevice2 = 1217;
constexpr int kMsgPipesDevice = 1184, kMsgElectronicOrganDevice = 1185;
constexpr int kMsgNotAvailable = 1266;
using i18n::kMsgPerStaffMode;
constexpr int kMsgTwoSynthMode = 1196;
constexpr int kMsgCurrently = 1221, kMsgAccompMelody = 1222;
constexpr int kMsgRowsHelp = 1212, kMsgOrganRows = 1241;
constexpr int kMsgChannelLabel = 1238;
constexpr int kMsgLatencyIs = 1240, kMsgLatencyZero = 1239;
constexpr int kMsgOverflowChannel = 1225, kMsgGoOn = 1226;
constexpr int kMsgOverflowNote = 1232, kMsgOverflowNotes = 1224;
constexpr int kMsgCheckPiano = 1256;
constexpr int kMsgPianoReference = 1213;
constexpr int kMsgChannelsClash = 1280, kMsgChannelsClashTitle = 1281;
constexpr int kMsgOrganConnected = 1242;
using i18n::kMsgConnectOrgan;
constexpr int kMsgInstrumentsUsed = 1244;
constexpr int kMsgLatencyHelp = 1223;
// The help: the pages on the synthesizers, then how MIDI works (the musician
// may stop after any of those pages).
constexpr int kMsgSynthHelpTitle = 423;  // "Choix du ou des synthétiseurs"
// These pages are shown in order with OK only; the MIDI pages after them can be left with Cancel.
constexpr int kMsgSynthHelpPages[] = {422, 424, 425, 431};
constexpr int kMsgMidiHelpTitle = 1121;  // "Comment fonctionne le MIDI"
constexpr int kMsgMidiHelpPages[] = {1122, 1123, 1124};
constexpr int kMsgMidiHelpLast = 1125;
constexpr int kMsgStaffTableHead = 1200, kMsgStaffTableHelp = 1201;
constexpr int kMsgAudible = 1205, kMsgMuted = 1206;
constexpr int kMsgNoInstrument = 1214;
constexpr int kMsgStaffTableTitle = 1233, kMsgStaffTableHelpTitle = 1234;
using i18n::kMsgProgramChoice;
using i18n::kMsgProgramChoiceHelp;

constexpr const char* kInstrumentPrefix = "Instrument = ";
constexpr const char* kNoBreakSpace = "\u00A0";
constexpr const char* kDefaultComposition = "1 chant - 2 piano - 3 piano";

// The overflow rows accept the organ's bass and treble channels only.
constexpr int kOverflowBassChannel = 8, kOverflowTrebleChannel = 9;

// The latency test: the notes of the first and the second synthesizer, how
// hard they are struck, and the length of the whole test.
constexpr long kTestNoteFirst = 67, kTestNoteSecond = 60, kTestVelocity = 60;
constexpr long kTestLengthMs = 1100;

// Staff table fillers (their widths line the columns up).
const std::string kD1 = std::string(13, ' ') + "-" + std::string(8, ' ');
const std::string kD2 = std::string(14, ' ') + "-" + std::string(8, ' ');
const std::string kSL = std::string(12, ' ') + "/" + std::string(11, ' ');
const std::string kST = std::string(12, ' ') + "*" + std::string(1, ' ');
constexpr int kMutedPad = 20, kAudiblePad = 6;


}  // namespace

// Gives the name of a row's indexed control, for example rowControl("lblPortee", 3) is
// "lblPortee(3)".
std::string rowControl(const char* base, int row) { return std::string(base) + "(" + std::to_string(row) + ")"; }

// In two-synthesizer routing with a layout that does not use two channels the list is empty.
// Otherwise it holds kLatencyListCount values, kLatencyListMin, kLatencyListMin + kLatencyListStep
// and so on, and every value is negated when two-synthesizer routing uses the Accpt1 layout.
std::vector<long> latencyListValues(bool twoSynthRouting, song::ChannelLayout channelLayout) {
  std::vector<long> v;
  if (twoSynthRouting && !song::twoChannels(channelLayout)) return v;
  const bool descending = twoSynthRouting && channelLayout == song::ChannelLayout::Accpt1;
  for (int k = 0; k < kLatencyListCount; ++k) {
    const long value = kLatencyListMin + static_cast<long>(k) * kLatencyListStep;
    v.push_back(descending ? -value : value);
  }
  return v;
}

// Rounds the latency to the nearest multiple of kLatencyListStep, clamps it to
// kLatencyListMin..-kLatencyListMin (std::clamp needs kLatencyListMin not above 0), and looks for
// that exact value. It returns -1 for an empty list, or when the rounded value is not in the list,
// as a positive value can be in a negated list.
int latencyListIndex(const std::vector<long>& values, long latencyMs) {
  if (values.empty()) return -1;
  const long steps = std::lrint(static_cast<double>(latencyMs) / kLatencyListStep);  // halves to even
  const long wanted = std::clamp<long>(steps * kLatencyListStep, kLatencyListMin, -kLatencyListMin);
  const auto it = std::find(values.begin(), values.end(), wanted);
  return it == values.end() ? -1 : static_cast<int>(it - values.begin());
}

// ---------------------------------------------------------------------------

SynthWindow::SynthWindow(app::Session& session, app::View& dialog) : s_(session), d_(dialog) {
  // Registers the window as the screen handler of the instrument list state, which is how cmdOK
  // reaches it.
  s_.screens.add(scr::kInstrumentList, this);
  registerEvents();
  s_.events.on("mnuCarte", app::ControlEvent::Click, [this](app::EventArgs&) { open(); });
  s_.events.chain("lstInstrumentSynthe1", app::ControlEvent::KeyPress, [this](app::EventArgs& a) {
    // Only the staff table of the program panel in per-staff routing takes the key; otherwise the
    // handler returns false and leaves the event unmarked.
    if (s_.screen.screenState != scr::kProgramPanel || s_.app.twoSynthRouting) return false;
    staffTableKey(a.keyCode);
    a.handled = true;
    return true;
  });
  // The scheduler calls this at each phase change of a running latency test.
  s_.scheduler().hooks.latencyMeasureStep = [this] { latencyMeasureStep(); };
  s_.loadHooks.loadStaffRouting = [](app::Session& s) {
    std::vector<std::string> records;
    // The saved records are read from index 1 up to the first empty text; anything after a gap is
    // ignored.
    for (int k = 1; k <= app::StaffArray<std::string>::kLast && !s.app.staffRoutingText[k].empty(); ++k) {
      records.push_back(s.app.staffRoutingText[k]);
    }
    lyravo::synth::loadRoutingRecords(records, s.routing);
  };
  // Puts every staff back to channel 1, no side, no program, no pedal group and no latency, and
  // forgets the saved records and the pedal staff.
  s_.loadHooks.resetStaffRouting = [](app::Session& s) {
    auto& r = s.routing;
    for (int staff = 1; staff <= lyravo::synth::kMaxStaffNumber; ++staff) {
      r.staffChannel(staff) = 1;
      r.staffSide(staff) = lyravo::synth::kSideNone;
      r.staffProgram(staff) = 0;
      r.pedalGroup(staff) = 0;
      r.staffLatencyMs(staff) = 0;
      r.staffLatencyEntered(staff) = 0;
    }
    for (int k = 1; k <= app::StaffArray<std::string>::kLast; ++k) s.app.staffRoutingText[k].clear();
    s.app.pedalStaff = 0;
  };
  s_.loadHooks.fillRouting = [](app::Session& s) {
    // The device count the set-up and the opening compare against.
    s.routing.deviceCount = s.platform.devices.count();
    for (long k = 1; k <= s.song.staffCount + 2; ++k) {
      // Every staff up to staffCount + 2, the overflow rows included, that has no side letter gets
      // "g".
      if (s.routing.staffSideLetter(k).empty()) s.routing.staffSideLetter(k) = "g";
    }
  };
}

// Takes back every handler and hook the constructor installed, so none of them can call into a
// destroyed window.
SynthWindow::~SynthWindow() {
  s_.screens.remove(this);
  s_.events.off("mnuCarte", app::ControlEvent::Click);
  s_.events.off("lstInstrumentSynthe1", app::ControlEvent::KeyPress);
  s_.scheduler().hooks.latencyMeasureStep = nullptr;
  s_.loadHooks.loadStaffRouting = nullptr;
  s_.loadHooks.resetStaffRouting = nullptr;
  s_.loadHooks.fillRouting = nullptr;
}

void SynthWindow::registerEvents() {
  using app::ControlEvent;
  // Binds a click on the named control to a function that ignores the event arguments.
  auto click = [this](const char* name, std::function<void()> f) {
    events.on(name, ControlEvent::Click, [f = std::move(f)](app::EventArgs&) { f(); });
  };
  click("cmdDaccord", [this] { ok(); });
  click("cmdCancel", [this] { cancel(); });
  click("cmdAideSynth", [this] { help(); });
  click("cmdComposition", [this] { composition(); });
  click("cmdFMFACanal", [this] { switchMode(); });
  click("lstLatencePortee", [this] { latencyValueClicked(); });
  events.on("frmSynth", ControlEvent::Click, [this](app::EventArgs&) { closeBox(); });
  // Each row's controls are bound with their row number captured, for every possible row, whether
  // shown or not.
  for (int row = 1; row <= lyravo::synth::kMaxStaffNumber; ++row) {
    events.on(rowControl("lstPorteeCanal", row), ControlEvent::Click, [this, row](app::EventArgs&) { channelClicked(row); });
    events.on(rowControl("ComboMidiOutFM", row), ControlEvent::Click, [this, row](app::EventArgs&) { deviceClicked(row); });
    events.on(rowControl("chkNpiano", row), ControlEvent::Click, [this, row](app::EventArgs&) { pianoClicked(row); });
    events.on(rowControl("lblPorteeLatence", row), ControlEvent::Click, [this, row](app::EventArgs&) { latencyClicked(row); });
    events.on(rowControl("lblInstrument", row), ControlEvent::Click, [this, row](app::EventArgs&) { instrumentClicked(row); });
    // A click on the device label only makes its row the current one.
    events.on(rowControl("lblPorteeCombo", row), ControlEvent::Click, [this, row](app::EventArgs&) { currentRow_ = row; });
    events.on(rowControl("lblPortee", row), ControlEvent::MouseUp, [this, row](app::EventArgs& a) {
      // The right mouse button on a staff label moves the row to the other synthesizer.
      if (a.button == 2) sideToggled(row);
    });
  }
}

bool SynthWindow::shown() const { return d_.isVisible("frmSynth"); }

// --- Devices -----------------------------------------------------------------

void SynthWindow::listDevices() {
  // Read afresh at every opening: a keyboard plugged in meanwhile appears.
  auto& devices = s_.platform.devices;
  // deviceNames holds the plain entries that the routing names are compared with, while the combos
  // show deviceEntries_, which add the device's own latency when it is known (not negative).
  deviceEntries_.clear();
  const int count = devices.count();
  auto& r = s_.routing;
  r.deviceCount = count;
  r.deviceNames.clear();
  for (int i = 0; i < count; ++i) {
    std::string entry = lyravo::synth::deviceEntry(i, devices.name(i));
    r.deviceNames.push_back(entry);
    const int latency = devices.outputLatencyMs(i);
    if (latency >= 0) entry += "   (" + std::to_string(latency) + " ms)";
    deviceEntries_.push_back(entry);
  }
}

long SynthWindow::defaultLatency(int device, int reference) const {
  // A staff on a synthesizer that answers later is sent that much earlier
  // than the reference; the entered latencies are raised to 0 afterwards.
  auto& devices = s_.platform.devices;
  // A device with an unknown latency (negative) counts as 0. Example: the device adds 30 ms and
  // the reference 10 ms, so the result is -20, and the staff is sent 20 ms earlier.
  const int a = devices.outputLatencyMs(device);
  const int b = devices.outputLatencyMs(reference);
  return -static_cast<long>(std::max(a, 0) - std::max(b, 0));
}

// --- Opening and layouts -------------------------------------------------------

void SynthWindow::open() {
  auto& s = s_;
  // Nothing opens while a song plays; the view beeps instead.
  if (s.screen.isPlaying) {
    s.view().beep();
    return;
  }
  // The state, routing and play mode the window opened on are what Cancel goes back to.
  previousState_ = s.screen.screenState;
  previousTwoSynth_ = s.app.twoSynthRouting;
  previousPlayMode_ = s.settings.playMode;
  // The staff count is capped at kMaxStaffNumber - 2 so that the two overflow rows still fit.
  staffCount_ = static_cast<int>(std::clamp<long>(s.song.staffCount, 0, lyravo::synth::kMaxStaffNumber - 2));
  listDevices();
  d_.setText("frmSynth", s.messages(kMsgCaption));
  d_.setText("cmdDaccord", "&OK");
  d_.setText("cmdCancel", s.messages(kMsgCancel));
  d_.setText("cmdAideSynth", s.messages(kMsgHelp));
  d_.setText("cmdComposition", s.messages(kMsgComposition));
  for (const char* combo : {"ComboMidiOutFA", "ComboMidiOutFM(0)"}) {
    d_.clearList(combo);
    for (const auto& e : deviceEntries_) d_.addListItem(combo, e);
  }
  // A device index out of range selects the first entry; with no devices, nothing is selected
  // (-1).
  auto valid = [this](int i) { return i >= 0 && i < deviceCount() ? i : 0; };
  d_.setListIndex("ComboMidiOutFA", deviceEntries_.empty() ? -1 : valid(s.app.deviceFA));
  d_.setListIndex("ComboMidiOutFM(0)", deviceEntries_.empty() ? -1 : valid(s.app.staffDevice[0]));
  loadRows();
  layOut();
  d_.setVisible("frmSynth", true);
}

void SynthWindow::layOut() {
  if (s_.app.twoSynthRouting) layOutTwoSynth();
  else layOutPerStaff();
}

void SynthWindow::layOutTwoSynth() {
  auto& s = s_;
  // This state makes ok() confirm the two-synthesizer layout.
  s.screen.screenState = scr::kSynthSetupTwo;
  hideRows();
  d_.setVisible("lstLatencePortee", false);
  d_.setVisible("lblNpiano", false);
  d_.setVisible("lblSynth1", false);
  const bool accpt2 = s.settings.channelLayout == song::ChannelLayout::Accpt2;
  // With the overflow notes on, the second device is the electronic organ
  // that plays what the pipes cannot.
  const bool overflow = overflowRowsShown();
  d_.setGeometry("lblMidiOutFA", atW(0.05), atH(0.05), atW(0.4), atH(0.05));
  // The overflow wording takes precedence over the Accpt2 wording, for both labels.
  d_.setText("lblMidiOutFA", s.messages(overflow ? kMsgPipesDevice : accpt2 ? kMsgAccompDevice2 : kMsgAccompDevice));
  d_.setGeometry("ComboMidiOutFA", atW(0.05), atH(0.1), atW(0.4), atH(0.05));
  d_.setGeometry("lblMidiOutFM", atW(0.5), atH(0.05), atW(0.4), atH(0.05));
  d_.setText("lblMidiOutFM",
             s.messages(overflow ? kMsgElectronicOrganDevice : accpt2 ? kMsgMelodyDevice1 : kMsgMelodyDevice));
  d_.setGeometry("ComboMidiOutFM(0)", atW(0.5), atH(0.1), atW(0.4), atH(0.05));
  for (const char* c : {"lblMidiOutFA", "ComboMidiOutFA", "lblMidiOutFM", "ComboMidiOutFM(0)"}) d_.setVisible(c, true);
  // An imported song has no melody: nothing to route.
  if (s.song.imported()) {
    // On the first imported layout the melody device is kept in deviceFM before staffDevice[0] is
    // set to 0. The flag stops a second layout from overwriting that saved device with 0, and lets
    // a later layout for a non-imported song restore both the device and the list.
    if (!meltedMelodyCombo_) s.app.deviceFM = s.app.staffDevice[0];
    meltedMelodyCombo_ = true;
    s.app.staffDevice[0] = 0;
    d_.clearList("ComboMidiOutFM(0)");
    d_.addListItem("ComboMidiOutFM(0)", s.messages(kMsgNotAvailable));
    d_.setListIndex("ComboMidiOutFM(0)", 0);
  } else if (meltedMelodyCombo_) {
    meltedMelodyCombo_ = false;
    s.app.staffDevice[0] = s.app.deviceFM;
    d_.clearList("ComboMidiOutFM(0)");
    for (const auto& e : deviceEntries_) d_.addListItem("ComboMidiOutFM(0)", e);
    d_.setListIndex("ComboMidiOutFM(0)", s.app.deviceFM >= 0 && s.app.deviceFM < deviceCount() ? s.app.deviceFM : 0);
  }
  const char* buttons[] = {"cmdDaccord", "cmdCancel", "cmdComposition", "cmdAideSynth", "cmdFMFACanal"};
  const double lefts[] = {0.05, 0.2, 0.36, 0.52, 0.7};
  // The five buttons share one row at 80 % of the height; the fifth, the mode switch, is wider.
  for (int i = 0; i < 5; ++i) {
    d_.setGeometry(buttons[i], atW(lefts[i]), atH(0.8), atW(i == 4 ? 0.2 : 0.13), atH(0.1));
    d_.setVisible(buttons[i], true);
    d_.setEnabled(buttons[i], true);
  }
  d_.setText("cmdFMFACanal", s.messages(kMsgPerStaffMode));
  d_.setGeometry("lblSynth2", atW(0.7), atH(0.92), atW(0.27), atH(0.06));
  d_.setText("lblSynth2", s.messages(kMsgCurrently) + "\r\n" + s.messages(kMsgAccompMelody));
  d_.setFontBold("lblSynth2", true);
  d_.setVisible("lblSynth2", true);
  d_.setVisible("lblSynth", false);
}

void SynthWindow::hideRows() {
  for (int j = 1; j <= lyravo::synth::kMaxStaffNumber; ++j) {
    for (const char* c : {"lblPortee", "lstPorteeCanal", "lblPorteeCombo", "ComboMidiOutFM", "lblPorteeLatence",
                          "lblInstrument", "chkNpiano"}) {
      d_.setVisible(rowControl(c, j), false);
    }
  }
}

void SynthWindow::loadRows() {
  auto& s = s_;
  const int n = staffCount_ + 2;
  // One extra element so that row j is rows_[j] for j from 1 to n; element 0 is unused.
  rows_.assign(static_cast<std::size_t>(n) + 1, StaffRow{});
  // The saved records, when there are any.
  std::vector<std::string> records;
  // Saved records are used only up to the first empty one; row j takes record j - 1 when it
  // exists.
  for (int k = 1; k <= n && !s.app.staffRoutingText[k].empty(); ++k) records.push_back(s.app.staffRoutingText[k]);
  for (int j = 1; j <= n; ++j) {
    StaffRow& r = rows_[static_cast<std::size_t>(j)];
    // A real row shows staffList[j] when the list has that entry, otherwise j; the two rows after
    // the staves carry the low and the high overflow staff numbers.
    r.staff = j <= staffCount_ ? static_cast<int>(s.song.staffList.size() > static_cast<std::size_t>(j)
                                                      ? s.song.staffList[static_cast<std::size_t>(j)]
                                                      : j)
                               : (j == staffCount_ + 1 ? lyravo::synth::kOverflowLowStaff
                                                       : lyravo::synth::kOverflowHighStaff);
    const int device = s.app.staffDevice[j];
    r.device = device >= 0 && device < deviceCount() ? device : 0;
    r.channel = 1;
    if (j <= static_cast<int>(records.size())) {
      lyravo::synth::RoutingRecord rec;
      if (lyravo::synth::parseRoutingRecord(records[static_cast<std::size_t>(j - 1)], rec)) {
        // A record that fails to parse leaves the row on its device, channel 1 and the defaults. A
        // parsed channel outside 1 to 16 becomes 1, and the program is clamped to
        // 0..kInstrumentCount.
        r.right = std::string(lyravo::synth::sideLetter(rec.side)) == "d";
        r.channel = rec.channel >= 1 && rec.channel <= 16 ? rec.channel : 1;
        r.program = std::clamp(rec.program, 0, modes::kInstrumentCount);
        r.latencyMs = rec.latencyMs;
        r.pedalGroup = rec.pedalGroup;
      }
    }
  }
  const int piano = static_cast<int>(s.app.pedalStaff);
  // The pedal staff is ticked as the piano only when it is one of the real staves.
  if (piano >= 1 && piano <= staffCount_) rows_[static_cast<std::size_t>(piano)].piano = true;
}

void SynthWindow::showRow(int j) {
  auto& s = s_;
  const StaffRow& r = rows_[static_cast<std::size_t>(j)];
  const bool overflow = j > staffCount_;
  const bool visible = !overflow || overflowRowsShown();
  // With the grid's own height this is 700.
  const int rowHeight = 700 * kH / 8295;
  // Rows are spread over a height that shrinks as staves are added. Example: with 3 staves the
  // divisor is 7, so row 1 sits at 100 + 5000 / 7 = 814. With one staff or none, the divisor is 5
  // and rows are 1000 apart.
  const int top = 100 + j * (rowHeight + 300) * 5 / std::max(5, staffCount_ + 4);
  // kH * 7 / 10 is 5806; with 3 staves 5806 / 6 = 967 and the height stays 700, while with 10
  // staves it is 5806 / 13 = 446.
  const int height = std::min(rowHeight, (kH * 7 / 10) / std::max(1, staffCount_ + 3));
  // The right synthesizer's rows sit in a second column.
  const double channelLeft = r.right ? 0.635 : 0.12;
  const double labelLeft = r.right ? 0.52 : 0.02;
  const double instrumentLeft = r.right ? 0.72 : 0.65;
  const double latencyLeft = r.right ? 0.84 : 0.54;
  std::string label;
  if (j == staffCount_ + 1) label = "Portée débordante basse";
  else if (j == staffCount_ + 2) label = "Portée débordante haute";
  else label = "Portée " + std::to_string(r.staff) + partCaption(s.song, r.staff);
  std::string caption = label + (r.right ? " (d)" : "") + s.messages(kMsgChannelLabel);
  // A long caption wraps in its narrow column: "=" keeps to the word before it.
  if (const std::size_t eq = caption.rfind(" ="); eq != std::string::npos) caption.replace(eq, 1, kNoBreakSpace);
  d_.setText(rowControl("lblPortee", j), caption);
  // The label takes the room up to its channel list.
  d_.setGeometry(rowControl("lblPortee", j), atW(labelLeft), top, atW(channelLeft - labelLeft), height);
  const std::string channels = rowControl("lstPorteeCanal", j);
  // The channel list is filled once with 1 to 16 and then kept, so repeated showRow calls only
  // move its selection; channel c is index c - 1.
  if (d_.listCount(channels) != 16) {
    d_.clearList(channels);
    for (int c = 1; c <= 16; ++c) d_.addListItem(channels, std::to_string(c));
  }
  d_.setListIndex(channels, r.channel - 1);
  d_.setGeometry(channels, atW(channelLeft), top, atW(0.04), height);
  d_.setText(rowControl("lblPorteeCombo", j), "Interface ");
  // The device combo takes the room up to the latency column, so that a
  // device's name and its own latency ("(12 ms)") show whole.
  d_.setGeometry(rowControl("lblPorteeCombo", j), atW(0.175), top, atW(0.06), height);
  const std::string combo = rowControl("ComboMidiOutFM", j);
  // The device combo is refilled only when its length no longer matches the device count.
  if (d_.listCount(combo) != deviceCount()) {
    d_.clearList(combo);
    for (const auto& e : deviceEntries_) d_.addListItem(combo, e);
  }
  d_.setListIndex(combo, deviceEntries_.empty() ? -1 : r.device);
  d_.setGeometry(combo, atW(0.235), top, atW(0.295), height);
  d_.setText(rowControl("lblPorteeLatence", j),
             r.latencyMs == 0 ? s.messages(kMsgLatencyZero) : s.messages(kMsgLatencyIs) + std::to_string(r.latencyMs));
  d_.setGeometry(rowControl("lblPorteeLatence", j), atW(latencyLeft), top, atW(0.09), height);
  d_.setText(rowControl("lblInstrument", j), kInstrumentPrefix + std::to_string(r.program));
  d_.setGeometry(rowControl("lblInstrument", j), atW(instrumentLeft), top, atW(0.09), height);
  d_.setChecked(rowControl("chkNpiano", j), r.piano);
  d_.setGeometry(rowControl("chkNpiano", j), atW(0.92), top, atW(0.06), height);
  // Right-side rows have no device combo; only their channel, latency and instrument show.
  const bool combosShown = !r.right;
  d_.setVisible(rowControl("lblPortee", j), visible);
  d_.setVisible(channels, visible);
  d_.setVisible(rowControl("lblPorteeCombo", j), visible && combosShown);
  d_.setVisible(combo, visible && combosShown);
  d_.setVisible(rowControl("lblPorteeLatence", j), visible);
  d_.setVisible(rowControl("lblInstrument", j), visible);
  // Only a staff of the left synthesizer can be the piano.
  d_.setVisible(rowControl("chkNpiano", j), visible && !r.right && !overflow);
}

void SynthWindow::layOutPerStaff() {
  auto& s = s_;
  s.screen.screenState = scr::kSynthSetup;
  for (const char* c : {"lblMidiOutFA", "ComboMidiOutFA", "lblMidiOutFM", "ComboMidiOutFM(0)", "lstLatencePortee"}) {
    d_.setVisible(c, false);
  }
  d_.setText("lblNpiano", "Piano");
  d_.setGeometry("lblNpiano", atW(0.92), 0, atW(0.06), 300);
  d_.setVisible("lblNpiano", true);
  // The real staves first, then the overflow rows, which stay hidden unless overflow notes are on.
  for (int j = 1; j <= staffCount_; ++j) showRow(j);
  AfficherDebordantes();
  const char* buttons[] = {"cmdDaccord", "cmdCancel", "cmdComposition", "cmdAideSynth", "cmdFMFACanal"};
  const double lefts[] = {0.05, 0.2, 0.36, 0.52, 0.7};
  for (int i = 0; i < 5; ++i) {
    d_.setGeometry(buttons[i], atW(lefts[i]), atH(0.8), atW(i == 4 ? 0.2 : 0.13), atH(0.08));
    d_.setVisible(buttons[i], true);
    d_.setEnabled(buttons[i], true);
  }
  d_.setText("cmdDaccord", "&OK");
  d_.setText("cmdCancel", s.messages(kMsgCancel));
  d_.setText("cmdAideSynth", s.messages(kMsgHelp));
  d_.setText("cmdFMFACanal", s.messages(kMsgTwoSynthMode));
  d_.setGeometry("lblSynth", atW(0.04), atH(0.9), atW(0.6), atH(0.08));
  d_.setText("lblSynth", s.messages(kMsgRowsHelp));
  d_.setFontSize("lblSynth", 8);
  d_.setVisible("lblSynth", true);
  d_.setText("lblSynth1", s.messages(kMsgOrganRows));
  // The note on the organ rows only shows in organ mode.
  d_.setVisible("lblSynth1", s.settings.organMode);
  d_.setGeometry("lblSynth2", atW(0.7), atH(0.92), atW(0.27), atH(0.06));
  d_.setText("lblSynth2", s.messages(kMsgCurrently) + "\r\n" + s.messages(kMsgPerStaffMode));
  d_.setVisible("lblSynth2", true);
}

bool SynthWindow::overflowRowsShown() const {
  return s_.app.overflowNotesOn;
}

void SynthWindow::AfficherDebordantes() {
  // Each overflow row shows on its own side, like any staff row, so that a
  // row moved to the right synthesizer can be moved back.
  for (int j = staffCount_ + 1; j <= std::min(staffCount_ + 2, rowCount()); ++j) showRow(j);
}

// --- Row editing ---------------------------------------------------------------

int SynthWindow::pianoRow() const {
  // Returns the last ticked real staff, or 0 when none is ticked; the overflow rows never count.
  int piano = 0;
  for (int j = 1; j <= std::min(staffCount_, rowCount()); ++j) {
    if (rows_[static_cast<std::size_t>(j)].piano) piano = j;
  }
  return piano;
}

void SynthWindow::recomputeGroup() { lyravo::synth::pianoGroup(rows_, pianoRow()); }

void SynthWindow::channelClicked(int row, bool byMouse) {
  if (row < 1 || row > rowCount()) return;
  auto& s = s_;
  StaffRow& r = rows_[static_cast<std::size_t>(row)];
  const int chosen = d_.listIndex(rowControl("lstPorteeCanal", row)) + 1;
  // No selection gives 0 here, and the click is ignored.
  if (chosen < 1 || chosen > 16) return;
  const bool overflow = row > staffCount_;
  // A mouse choice of any channel but 8 or 9 on an overflow row, with overflow notes on, asks
  // first; No puts the list back on the row's channel.
  if (overflow && s.app.overflowNotesOn && byMouse && chosen != kOverflowBassChannel &&
      chosen != kOverflowTrebleChannel) {
    const auto answer = s.view().messageBox(
        s.messages(kMsgOverflowChannel) + "\r\n\r\n" + s.messages(kMsgGoOn),
        s.messages(r.right ? kMsgOverflowNotes : kMsgOverflowNote), app::Buttons::YesNo);
    if (answer == app::Answer::No) {
      d_.setListIndex(rowControl("lstPorteeCanal", row), r.channel - 1);
      return;
    }
  }
  const bool changed = chosen != r.channel;
  r.channel = chosen;
  // The piano stays the piano on its new channel: its group follows it.
  if (pianoRow() != 0 && changed) recomputeGroup();
  // A staff that joins another on its channel plays its instrument.
  for (int j = 1; j <= rowCount(); ++j) {
    const StaffRow& o = rows_[static_cast<std::size_t>(j)];
    if (j != row && o.right == r.right && o.channel == r.channel) {
      r.program = o.program;
      break;
    }
  }
  showRow(row);
  // The piano ticks of the real staves are redrawn from rows_ after the group was recomputed.
  for (int j = 1; j <= staffCount_; ++j) d_.setChecked(rowControl("chkNpiano", j), rows_[static_cast<std::size_t>(j)].piano);
}

void SynthWindow::deviceClicked(int row) {
  if (row < 1 || row > rowCount()) return;
  currentRow_ = row;
  StaffRow& r = rows_[static_cast<std::size_t>(row)];
  const int chosen = d_.listIndex(rowControl("ComboMidiOutFM", row));
  // An index outside the device list, including no selection, is ignored.
  if (chosen < 0 || chosen >= deviceCount()) return;
  const bool changed = chosen != r.device;
  r.device = chosen;
  if (pianoRow() != 0 && changed) {
    // Moving the piano row to another device unticks the piano on every row, so a new reference
    // must be chosen; any other device change only regroups.
    if (r.piano) {
      for (std::size_t j = 1; j < rows_.size(); ++j) rows_[j].piano = false;
      d_.setChecked(rowControl("chkNpiano", row), false);
    }
    recomputeGroup();
  }
}

void SynthWindow::pianoClicked(int row) {
  // Only a real staff can be the piano.
  if (row < 1 || row > staffCount_) return;
  const bool samePiano = pianoRow() == row;
  // Ticking one row unticks all the others, so there is at most one piano.
  for (int j = 1; j <= rowCount(); ++j) rows_[static_cast<std::size_t>(j)].piano = j == row;
  recomputeGroup();
  const StaffRow& piano = rows_[static_cast<std::size_t>(row)];
  // The instruments chosen stay. A new reference staff makes the latencies
  // start again from what the devices themselves add, the rows sharing a
  // device alike; the same piano ticked again changes nothing.
  if (!samePiano) {
    for (int j = 1; j <= rowCount(); ++j) {
      StaffRow& r = rows_[static_cast<std::size_t>(j)];
      // Rows in the piano's group get 0, every other row the difference between its device and the
      // piano's device, as given by defaultLatency.
      r.latencyMs = r.pedalGroup == row ? 0 : defaultLatency(r.device, piano.device);
    }
  }
  for (int j = 1; j <= rowCount(); ++j) showRow(j);
}

void SynthWindow::sideToggled(int row) {
  if (row < 1 || row > rowCount()) return;
  StaffRow& r = rows_[static_cast<std::size_t>(row)];
  r.right = !r.right;
  // A row moved to the right loses the piano, and the groups are recomputed without it.
  if (r.right && r.piano) {
    r.piano = false;
    recomputeGroup();
  }
  showRow(row);
}

// --- OK, Cancel, help ----------------------------------------------------------

void SynthWindow::ok() {
  // The screen state says which page is showing; any other state makes OK do nothing.
  switch (s_.screen.screenState) {
    case scr::kSynthSetupTwo: okTwoSynth(); break;
    case scr::kSynthSetup: okPerStaff(); break;
    case scr::kLatencyPhase2: okLatencyTwoSynth(); break;
    case scr::kLatencyMeasure: okLatencyPerStaff(); break;
    default: break;  // the list waits for a value to be tried, or a test is sounding
  }
}

void SynthWindow::keepConfirmedRouting() {
  // The latency list that follows OK is cancelled back to this routing, not
  // to the one the window opened on.
  previousTwoSynth_ = s_.app.twoSynthRouting;
  previousPlayMode_ = s_.settings.playMode;
}

void SynthWindow::closeDialog(const char* result) {
  s_.routing.synthDialogResult = result;
  d_.setVisible("frmSynth", false);
}

void SynthWindow::okTwoSynth() {
  auto& s = s_;
  // With no device at all, OK does nothing and the window stays open.
  if (deviceEntries_.empty()) return;
  const int fa = d_.listIndex("ComboMidiOutFA");
  s.app.deviceFA = fa >= 0 && fa < deviceCount() ? fa : 0;
  if (!meltedMelodyCombo_) {
    const int fm = d_.listIndex("ComboMidiOutFM(0)");
    s.app.staffDevice[0] = fm >= 0 && fm < deviceCount() ? fm : 0;
    s.app.deviceFM = s.app.staffDevice[0];
    // A first choice of a synthesizer that answers later than the other.
    if (s.settings.synthLatencyMs == 0 && s.app.deviceFA != s.app.staffDevice[0]) {
      s.settings.synthLatencyMs = defaultLatency(s.app.staffDevice[0], s.app.deviceFA);
    }
  }
  auto& names = s.routing.deviceNames;
  // An index outside deviceNames gives an empty name.
  auto entryOf = [&names](int i) { return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(i)] : std::string(); };
  s.routing.chosenFAName = entryOf(s.app.deviceFA);
  if (!meltedMelodyCombo_) s.routing.chosenDeviceName(0) = entryOf(s.app.staffDevice[0]);
  s.app.twoSynthRouting = true;
  // A per-staff play mode becomes "Duo"; any other mode stays.
  if (s.settings.playMode == "Portée") s.settings.playMode = "Duo";
  // The staff-by-staff layout a play left behind has no place here: the two
  // synthesizers play the accompaniment on channel 1 and the melody on 2.
  if (s.settings.channelLayout == song::ChannelLayout::PerStaff) s.settings.channelLayout = song::ChannelLayout::Accpt1;
  // The confirmed routing is stored before the dialog closes with "OK", which afterProgramPanel
  // checks later.
  keepConfirmedRouting();
  s.midi().Ouverture();
  closeDialog("OK");
  // A loaded song is reloaded with the new routing; without a file, only the latency shifts are
  // rebuilt.
  if (!s.song.fileName.empty()) song::RechargerSong(s);
  else AppliquerDifferencelatence(s);
  app::restoreMainWindow(s_);
  if (openProgramPanel) openProgramPanel();
}

void SynthWindow::okPerStaff() {
  auto& s = s_;
  const int piano = pianoRow();
  // OK needs a piano row; the window stays open with a message.
  if (piano == 0) {
    s.view().messageBox(s.messages(kMsgCheckPiano), "", app::Buttons::Ok);
    return;
  }
  if (!lyravo::synth::devicesAndChannelsAgree(rows_, staffCount_)) {
    s.view().messageBox(s.messages(kMsgChannelsClash), s.messages(kMsgChannelsClashTitle), app::Buttons::Ok);
    return;
  }
  s.settings.playMode = "Portée";
  s.app.twoSynthRouting = false;
  s.view().setEnabled("mnuDebordantes", true);
  s.app.pedalStaff = piano;
  auto& routing = s.routing;
  const int n = rowCount();
  // Each row's pedal group is the first row with the same device and channel. Example: rows on
  // (device 0, channel 1), (device 1, channel 1) and (device 0, channel 1) get groups 1, 2 and 1.
  std::vector<long> group(static_cast<std::size_t>(n) + 1, 0);
  for (int j = 1; j <= n; ++j) {
    const StaffRow& r = rows_[static_cast<std::size_t>(j)];
    if (group[static_cast<std::size_t>(j)] == 0) group[static_cast<std::size_t>(j)] = j;
    for (int k = j + 1; k <= n; ++k) {
      const StaffRow& o = rows_[static_cast<std::size_t>(k)];
      if (group[static_cast<std::size_t>(k)] == 0 && o.device == r.device && o.channel == r.channel) {
        group[static_cast<std::size_t>(k)] = j;
      }
    }
  }
  for (int j = 1; j <= n; ++j) {
    const StaffRow& r = rows_[static_cast<std::size_t>(j)];
    s.app.staffDevice[j] = r.device;
    if (r.device >= 0 && r.device < static_cast<int>(routing.deviceNames.size())) {
      routing.chosenDeviceName(j) = routing.deviceNames[static_cast<std::size_t>(r.device)];
    }
    lyravo::synth::RoutingRecord rec;
    // A row with no program gets no side, so it plays nothing.
    rec.side = r.program == 0 ? lyravo::synth::kSideNone : (r.right ? lyravo::synth::kSideRight : lyravo::synth::kSideLeft);
    rec.channel = r.channel;
    rec.program = r.program;
    rec.latencyMs = r.latencyMs;
    rec.staff = r.staff;
    rec.pedalGroup = group[static_cast<std::size_t>(j)];
    // The side letter and the saved record are indexed by row, while the other routing fields are
    // indexed by the row's staff number.
    routing.staffSideLetter(j) = r.right ? "d" : "g";
    routing.staffChannel(r.staff) = r.channel;
    routing.staffSide(r.staff) = rec.side;
    routing.staffProgram(r.staff) = r.program;
    routing.staffLatencyMs(r.staff) = r.latencyMs;
    routing.staffLatencyEntered(r.staff) = r.latencyMs;
    routing.pedalGroup(r.staff) = static_cast<int>(rec.pedalGroup);
    s.app.staffRoutingText[j] = lyravo::synth::routingRecordText(rec);
  }
  // Records past the last row are cleared, so a later load cannot pick up stale ones.
  for (int k = n + 1; k <= app::StaffArray<std::string>::kLast; ++k) s.app.staffRoutingText[k].clear();
  lyravo::synth::normaliseLatencies(routing);
  // The per-staff latencies replace the single latency between two synthesizers, which is set to
  // 0.
  s.settings.synthLatencyMs = 0;
  s.settings.songSettingsDirty = true;
  keepConfirmedRouting();
  closeDialog("OK");
  if (!s.song.fileName.empty()) song::RechargerSong(s);
  // The reload keeps the routing; the shifts follow the stored latencies.
  s.app.twoSynthRouting = false;
  s.settings.playMode = "Portée";
  AppliquerDifferencelatence(s);
  app::restoreMainWindow(s_);
  if (openProgramPanel) openProgramPanel();
}

void SynthWindow::cancel() {
  auto& s = s_;
  const int state = s.screen.screenState;
  // From the latency list, Cancel only goes back to the rows and keeps the window open.
  if (state == scr::kLatencyMeasure) {
    closeLatencyListPerStaff();
    return;
  }
  if (state == scr::kLatencyPhase1) return;  // the test notes are sounding
  s.view().setEnabled("mnuDebordantes", true);
  d_.setVisible("lstLatencePortee", false);
  d_.setVisible("lblNpiano", false);
  // Cancel leaves the routing as it was before the window opened.
  s.app.twoSynthRouting = previousTwoSynth_;
  s.settings.playMode = previousPlayMode_;
  // From the two-synthesizer latency pages, Cancel returns to the performance screen; otherwise it
  // returns to the state the window opened on.
  s.screen.screenState = (state == scr::kLatencyNote || state == scr::kLatencyPhase2) ? scr::kPerformance : previousState_;
  closeDialog("Cancel");
  app::restoreMainWindow(s_);
  s.view().setFocus("cmdPlay");
}

void SynthWindow::closeBox() {
  if (!shown()) return;
  auto& s = s_;
  // Closing the box during a test ends the scheduler's measure first. Then the state is changed so
  // that cancel() takes its full path and returns to the performance screen.
  if (s.screen.screenState == scr::kLatencyMeasure || s.screen.screenState == scr::kLatencyPhase1) {
    if (s.screen.screenState == scr::kLatencyPhase1) s.scheduler().endLatencyMeasure();
    previousState_ = scr::kPerformance;
    s.screen.screenState = scr::kSynthSetup;
  }
  cancel();
}

void SynthWindow::help() {
  auto& s = s_;
  auto& v = s.view();
  // The last MIDI page shows only when no earlier MIDI page was cancelled.
  for (int m : kMsgSynthHelpPages) v.messageBox(s.messages(m), s.messages(kMsgSynthHelpTitle), app::Buttons::Ok);
  for (int m : kMsgMidiHelpPages) {
    const auto answer = v.messageBox(s.messages(m), s.messages(kMsgMidiHelpTitle), app::Buttons::OkCancel);
    if (answer == app::Answer::Cancel) return;
  }
  v.messageBox(s.messages(kMsgMidiHelpLast), "", app::Buttons::Ok);
}

void SynthWindow::composition() {
  auto& s = s_;
  const std::string& c = s.song.staffComposition;
  // A composition of three characters or fewer is shown as the default one.
  s.view().messageBox(s.messages(kMsgInstrumentsUsed) + "\r\n\r\n\r\n\r\n" + (c.size() <= 3 ? kDefaultComposition : c),
                      s.messages(kMsgComposition), app::Buttons::Ok);
}

void SynthWindow::switchMode() {
  auto& s = s_;
  // In organ mode the switch only offers to leave organ mode, and reloads the song on Yes; the
  // layout does not change in either case.
  if (s.settings.organMode) {
    if (s.view().messageBox(s.messages(kMsgOrganConnected), s.messages(kMsgConnectOrgan), app::Buttons::YesNo) ==
        app::Answer::Yes) {
      s.settings.organMode = false;
      s.view().setChecked("mnuDecapPrgChg", false);
      if (!s.song.fileName.empty()) song::RechargerSong(s);
    }
    return;
  }
  // The switch is not confirmed until OK; Cancel restores the mode the window opened on.
  s.app.twoSynthRouting = !s.app.twoSynthRouting;
  s.settings.playMode = s.app.twoSynthRouting ? "Duo" : "Portée";
  layOut();
}

// --- Instrument of a row (screen state 223) ---------------------------------------

// The help beside the instrument list and the staff table (both explain the
// staff table's keys), the red title, and the focus on the list.
void SynthWindow::showListHelp(int titleMsg, int helpTitleMsg, std::string_view list) {
  app::View& v = s_.view();
  v.setVisible("lblTempo", true);
  v.setEnabled("lblTempo", true);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setText("lblTempo", s_.messages(kMsgStaffTableHelp));
  v.setText("Frame1", s_.messages(titleMsg));
  v.setForeColor("Frame1", kRed);
  v.setText("Frame2", s_.messages(helpTitleMsg));
  v.setEnabled("mnuLangue", false);
  v.setFocus(list);
}

void SynthWindow::instrumentClicked(int row) {
  auto& s = s_;
  if (row < 1 || row > rowCount()) return;
  currentRow_ = row;
  // In two-synthesizer routing the click only makes the row current.
  if (s.app.twoSynthRouting) return;
  if (pianoRow() == 0) {
    s.view().messageBox(s.messages(kMsgCheckPiano), "", app::Buttons::Ok);
    return;
  }
  recomputeGroup();
  auto& v = s.view();
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  v.setVisible("cmdTriTitre", false);
  d_.setVisible("frmSynth", false);
  modes::ListeInstruments(s);
  v.setGeometry("lstListe", 100, 300, 2750, 5100);
  v.setFontSize("lstListe", 11);
  v.setEnabled("lstListe", true);
  v.setVisible("lstListe", true);
  const int program = rows_[static_cast<std::size_t>(row)].program;
  // Program p is entry p - 1 of the list, so program 0 selects nothing.
  v.setListIndex("lstListe", program - 1);
  v.setGeometry("lblTessiture", 3100, 400, 2700, 800);
  v.setFontSize("lblTessiture", 10);
  v.setText("lblTessiture", "\r\n");
  v.setVisible("lblTessiture", true);
  v.setGeometry("cmdOK", 3000, 4600, 1000, 400);
  v.setText("cmdOK", "&OK");
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  app::Frame2Invisible(s);
  showListHelp(kMsgProgramChoice, kMsgProgramChoiceHelp, "lstListe");
  // This state is the only one in which cmdOK takes the chosen instrument.
  s.screen.screenState = scr::kInstrumentList;
}

void SynthWindow::cmdOK() {
  auto& s = s_;
  if (s.screen.screenState != scr::kInstrumentList) return;
  const int row = currentRow_;
  if (row < 1 || row > rowCount()) return;
  const int index = s.view().listIndex("lstListe");
  // The selected entry gives a program from 1 to kInstrumentCount; no selection gives 0.
  const int p = index >= 0 && index < modes::kInstrumentCount ? index + 1 : 0;
  StaffRow& r = rows_[static_cast<std::size_t>(row)];
  r.program = p;
  // The program also goes to every other row on the same side and channel, and on the left side
  // only when the device is the same too.
  for (int j = 1; j <= rowCount(); ++j) {
    StaffRow& o = rows_[static_cast<std::size_t>(j)];
    if (j == row || o.right != r.right || o.channel != r.channel) continue;
    // The left synthesizer's rows share a device and channel; the right's a channel.
    if (!r.right && o.device != r.device) continue;
    o.program = p;
  }
  app::Cacher(s);
  app::Photo(s);
  app::EnableFrame2(s);
  app::EnableMenu(s);
  app::EnableFrame4(s);
  app::Frame2Visible(s);
  s.screen.screenState = scr::kSynthSetup;
  layOutPerStaff();
  d_.setVisible("frmSynth", true);
}

// --- The latency list and its test --------------------------------------------------

void SynthWindow::afterProgramPanel() {
  auto& s = s_;
  if (s.routing.synthDialogResult != "OK") return;
  // The result is cleared so that the latency list follows only the window's OK, and only once.
  s.routing.synthDialogResult.clear();  // only right after the window's OK
  if (!s.app.twoSynthRouting) return;
  // An imported song gets every part on channel 1 and goes straight back to the performance
  // screen, without a latency list.
  if (s.song.imported()) {
    s.settings.channelLayout = song::ChannelLayout::AllOn1;
    s.screen.screenState = scr::kPerformance;
    app::restoreMainWindow(s_);
    s.view().setFocus("cmdPlay");
    return;
  }
  // The staff count is read again, since the reload after OK may have changed it.
  staffCount_ = static_cast<int>(std::clamp<long>(s.song.staffCount, 0, lyravo::synth::kMaxStaffNumber - 2));
  openLatencyList(false);
  d_.setVisible("frmSynth", true);
}

void SynthWindow::openLatencyList(bool perStaff) {
  auto& s = s_;
  s.screen.savedScreenState = s.screen.screenState;
  s.screen.screenState = perStaff ? scr::kLatencyMeasure : scr::kLatencyNote;
  hideRows();
  for (const char* c : {"ComboMidiOutFA", "ComboMidiOutFM(0)", "cmdFMFACanal", "cmdAideSynth", "lblMidiOutFA",
                        "lblMidiOutFM", "lblSynth1", "cmdComposition", "lblNpiano", "lblSynth2"}) {
    d_.setVisible(c, false);
  }
  // The per-staff list is built as the list of routing without two synthesizers, so its values are
  // never empty or negated.
  latencyValues_ = latencyListValues(!perStaff, s.settings.channelLayout);
  d_.clearList("lstLatencePortee");
  for (long value : latencyValues_) d_.addListItem("lstLatencePortee", std::to_string(value));
  d_.setGeometry("lstLatencePortee", atW(0.1), atH(0.15), atW(0.07), atH(0.6));
  // The selection starts on the measured row's latency, or on the latency between the two
  // synthesizers.
  const long shown = perStaff ? rows_[static_cast<std::size_t>(latencyRow_)].latencyMs : s.settings.synthLatencyMs;
  const int index = latencyListIndex(latencyValues_, shown);
  d_.setListIndex("lstLatencePortee", index);
  // The list is scrolled so that kLatencyListRowsAbove entries show above the selection.
  if (index >= 0) d_.setListTopIndex("lstLatencePortee", std::max(0, index - kLatencyListRowsAbove));
  d_.setVisible("lstLatencePortee", true);
  d_.setGeometry("lblSynth", atW(0.3), atH(0.15), atW(0.65), atH(0.6));
  d_.setFontSize("lblSynth", 11);
  d_.setText("lblSynth", s.messages(kMsgLatencyHelp));
  d_.setVisible("lblSynth", true);
  d_.setVisible("cmdDaccord", true);
  d_.setVisible("cmdCancel", true);
  d_.setEnabled("cmdDaccord", true);
  if (!s.midi().DevicesOpen()) s.midi().Ouverture();
}

void SynthWindow::latencyClicked(int row) {
  auto& s = s_;
  if (row < 1 || row > rowCount()) return;
  currentRow_ = row;
  const int piano = pianoRow();
  if (piano == 0) {
    s.view().messageBox(s.messages(kMsgCheckPiano), "", app::Buttons::Ok);
    return;
  }
  recomputeGroup();
  // A row in the piano's own group is the reference itself and has no latency to measure.
  if (rows_[static_cast<std::size_t>(row)].pedalGroup == piano) {
    s.view().messageBox(s.messages(kMsgPianoReference), "", app::Buttons::Ok);
    return;
  }
  latencyRow_ = row;
  // The test sounds on the devices shown in the rows.
  for (int j = 1; j <= rowCount(); ++j) s.app.staffDevice[j] = rows_[static_cast<std::size_t>(j)].device;
  s.midi().FermerSynthe();
  openLatencyList(true);
}

void SynthWindow::closeLatencyListPerStaff() {
  d_.setVisible("lstLatencePortee", false);
  d_.setVisible("ComboMidiOutFA", false);
  d_.setVisible("cmdComposition", true);
  layOutPerStaff();
}

void SynthWindow::okLatencyTwoSynth() {
  auto& s = s_;
  const int index = d_.listIndex("lstLatencePortee");
  if (index < 0 || index >= static_cast<int>(latencyValues_.size())) return;
  const long v = latencyValues_[static_cast<std::size_t>(index)];
  s.settings.synthLatencyMs = v;
  s.settings.songSettingsDirty = true;
  // A zero latency clears the song's latency data before the shifts are rebuilt.
  if (v == 0) lyravo::synth::clearLatency(s.song);
  AppliquerDifferencelatence(s);
  d_.setVisible("lstLatencePortee", false);
  s.view().setVisible("Frame1", true);
  s.view().setVisible("Frame2", true);
  app::restoreMainWindow(s_);
  closeDialog("OK");
  // Clearing the result stops afterProgramPanel from opening the list again.
  s.routing.synthDialogResult.clear();
  s.screen.screenState = scr::kPerformance;
}

void SynthWindow::okLatencyPerStaff() {
  const int index = d_.listIndex("lstLatencePortee");
  if (index < 0 || index >= static_cast<int>(latencyValues_.size()) || latencyRow_ < 1) return;
  const long v = latencyValues_[static_cast<std::size_t>(index)];
  const int piano = pianoRow();
  const int device = rows_[static_cast<std::size_t>(latencyRow_)].device;
  for (int j = 1; j <= rowCount(); ++j) {
    StaffRow& r = rows_[static_cast<std::size_t>(j)];
    // The value goes to the measured row and to every row that shares its device outside the
    // piano's group.
    if (j == latencyRow_ || (r.pedalGroup != piano && r.device == device)) r.latencyMs = v;
  }
  closeLatencyListPerStaff();
}

void SynthWindow::sendTestNote(int row, long status, long note) {
  auto& out = s_.midi();
  const StaffRow& r = rows_[static_cast<std::size_t>(row)];
  // Row channels are 1 to 16, MIDI channels 0 to 15; program p is sent as p - 1, and no program as
  // 0.
  const long channel = r.channel - 1;
  out.programToStaff(row, channel, std::max(r.program - 1, 0));
  out.sendToStaff(row, status + channel, note, kTestVelocity);
}

void SynthWindow::latencyValueClicked() {
  auto& s = s_;
  const int state = s.screen.screenState;
  const int index = d_.listIndex("lstLatencePortee");
  if (index < 0 || index >= static_cast<int>(latencyValues_.size())) return;
  // No test starts while a song plays or while another test is running.
  if (s.screen.isPlaying || s.scheduler().latencyMeasurePhase() != 0) return;
  const long v = latencyValues_[static_cast<std::size_t>(index)];
  auto& out = s.midi();
  if (!out.DevicesOpen()) out.Ouverture();
  if (state == scr::kLatencyNote || state == scr::kLatencyPhase2) {
    s.screen.screenState = scr::kLatencyPhase2;
    testLatency_ = v;
    // A negative value strikes the first note on output 1, otherwise on output 0; the scheduler
    // then waits |v| milliseconds before phase 2.
    out.playNote(v < 0 ? 1 : 0, kTestNoteFirst, kTestVelocity);
    s.scheduler().startLatencyMeasure(std::labs(v));
    return;
  }
  if (state != scr::kLatencyMeasure) return;
  const int piano = pianoRow();
  const int measured = latencyRow_;
  if (piano == 0 || measured < 1 || measured == piano ||
      rows_[static_cast<std::size_t>(measured)].pedalGroup == piano) {
    s.view().beep();
    return;
  }
  s.screen.screenState = scr::kLatencyPhase1;
  d_.setEnabled("cmdDaccord", false);
  // The sign is turned over, so a negative testLatency_ means the piano sounds first. Example:
  // choosing 30 gives -30, and the measured row's note follows the piano's by 30 ms; choosing -30
  // sounds the measured row first.
  testLatency_ = -v;
  testFirstRow_ = testLatency_ < 0 ? piano : measured;
  testSecondRow_ = testLatency_ < 0 ? measured : piano;
  sendTestNote(testFirstRow_, midi::kNoteOn, kTestNoteFirst);
  s.scheduler().startLatencyMeasure(std::labs(testLatency_));
}

void SynthWindow::latencyMeasureStep() {
  auto& s = s_;
  auto& scheduler = s.scheduler();
  auto& out = s.midi();
  const bool perStaff = s.screen.screenState == scr::kLatencyPhase1;
  const long l = testLatency_;
  // The rest of the test after the second note. Example: l = -30 gives 1070 ms, so the whole test
  // lasts 1100 ms; a latency of 1100 ms or more leaves 0.
  const long second = kTestLengthMs - std::min(std::labs(l), kTestLengthMs);
  // Phase 2 strikes the second note and waits; the next call ends the test and releases both
  // notes.
  if (scheduler.latencyMeasurePhase() == 2) {
    if (perStaff) {
      sendTestNote(testSecondRow_, midi::kNoteOn, kTestNoteSecond);
    } else {
      out.playNote(l < 0 ? 0 : 1, kTestNoteSecond, kTestVelocity);
    }
    scheduler.latencyMeasureWait(second);
    return;
  }
  scheduler.endLatencyMeasure();
  if (perStaff) {
    sendTestNote(testFirstRow_, midi::kNoteOff, kTestNoteFirst);
    sendTestNote(testSecondRow_, midi::kNoteOff, kTestNoteSecond);
    d_.setEnabled("cmdDaccord", true);
    s.screen.screenState = scr::kLatencyMeasure;
    return;
  }
  // Each note is released on the output it was struck on in latencyValueClicked and phase 2.
  const long first = l < 0 ? 1 : 0;
  out.releaseNote(first, kTestNoteFirst, kTestVelocity);
  out.releaseNote(1 - first, kTestNoteSecond, kTestVelocity);
}

// --- The staff table (screen state 12 in per-staff routing) -----------------------------

StaffTable SynthWindow::staffTable() const {
  const auto& s = s_;
  StaffTable t;
  const int staffCount = static_cast<int>(std::clamp<long>(s.song.staffCount, 0, lyravo::synth::kMaxStaffNumber - 2));
  // The overflow rows are listed only while overflow notes are on.
  const int last = staffCount + (s.app.overflowNotesOn ? 2 : 0);
  const std::string muted = std::string(kMutedPad, ' ') + s.messages(kMsgMuted);
  const std::string audible = std::string(kAudiblePad, ' ') + s.messages(kMsgAudible);
  for (int j = 1; j <= last; ++j) {
    const bool overflow = j > staffCount;
    const int staff = overflow ? (j == staffCount + 1 ? lyravo::synth::kOverflowLowStaff : lyravo::synth::kOverflowHighStaff)
                               : static_cast<int>(static_cast<std::size_t>(j) < s.song.staffList.size()
                                                      ? s.song.staffList[static_cast<std::size_t>(j)]
                                                      : j);
    const auto& r = s.routing;
    const int side = r.staffSide(staff);
    // Staves on kSideRight, or on side 4, which is what the 'm' key makes of side 2, are left out
    // of the table.
    if (side == lyravo::synth::kSideRight || side == 4) continue;  // the right synthesizer's staves
    std::string first = overflow ? kD2 : std::to_string(staff) + kD1;
    first += std::to_string(r.staffChannel(staff)) + kSL + std::to_string(r.staffProgram(staff)) + kST;
    // Only kSideLeft reads as audible; every other side still listed reads as muted.
    first += side == lyravo::synth::kSideLeft ? audible : muted;
    std::string second;
    if (side == lyravo::synth::kSideNone) {
      second = s.messages(overflow ? kMsgOverflowNote : kMsgNoInstrument);
    } else if (overflow) {
      second = "  " + s.messages(kMsgOverflowNote);
    } else {
      const int device = s.app.staffDevice[j];
      const auto& names = r.deviceNames;
      second = "  " + (device >= 0 && device < static_cast<int>(names.size())
                           ? names[static_cast<std::size_t>(device)]
                           : lyravo::synth::deviceEntry(device, s.platform.devices.name(device)));
    }
    t.entries.push_back(first);
    // Each staff gives two entries. Only the first carries the staff number, and it carries 0 when
    // the staff has no side, so 'm' on any other entry changes no routing.
    t.staffOfEntry.push_back(side == lyravo::synth::kSideNone ? 0 : staff);
    t.entries.push_back(second);
    t.staffOfEntry.push_back(0);
  }
  return t;
}

void SynthWindow::openStaffTable() {
  auto& s = s_;
  auto& v = s.view();
  // The device names are read when no opening of the window has filled them yet.
  if (s.routing.deviceNames.empty()) listDevices();
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  app::Frame2Invisible(s);
  v.setText("Frame4", "");
  s.screen.screenState = scr::kProgramPanel;
  v.setGeometry("lblTessiture", 400, 300, 4700, 300);
  v.setText("lblTessiture", s.messages(kMsgStaffTableHead));
  v.setVisible("lblTessiture", true);
  table_ = staffTable();
  v.clearList("lstInstrumentSynthe1");
  for (const auto& e : table_.entries) v.addListItem("lstInstrumentSynthe1", e);
  v.setGeometry("lstInstrumentSynthe1", 400, 700, 4950, 3900);
  v.setFontSize("lstInstrumentSynthe1", 8);
  v.setVisible("lstInstrumentSynthe1", true);
  v.setGeometry("cmdOK", 3000, 4600, 1000, 400);
  v.setText("cmdOK", "&OK");
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  showListHelp(kMsgStaffTableTitle, kMsgStaffTableHelpTitle, "lstInstrumentSynthe1");
}

void SynthWindow::staffTableKey(int character) {
  constexpr int kMute = 'm';
  // Only the 'm' key does anything.
  if (character != kMute) return;
  auto& s = s_;
  auto& v = s.view();
  const int index = v.listIndex("lstInstrumentSynthe1");
  const std::string entry = v.listItem("lstInstrumentSynthe1", index);
  const std::string audibleWord = s.messages(kMsgAudible);
  const std::string mutedWord = s.messages(kMsgMuted);
  bool mute;
  // The last audible word in the entry means mute, the last muted word means unmute; an entry with
  // neither, or no selection, sends the selection back to the first entry.
  std::size_t at = entry.rfind(audibleWord);
  if (index >= 0 && at != std::string::npos) {
    mute = true;
  } else if (index >= 0 && (at = entry.rfind(mutedWord)) != std::string::npos) {
    mute = false;
  } else {
    v.setListIndex("lstInstrumentSynthe1", 0);
    return;
  }
  // Everything before the word, with its blanks trimmed, is kept, and one blank plus the padded
  // new word follows it.
  const std::string before(base::trimBlanks(std::string_view(entry).substr(0, at)));
  // The blank that ends the program column is kept, so that the word stays
  // in its column however often it changes.
  const std::string replaced =
      before + " " + (mute ? std::string(kMutedPad, ' ') + mutedWord : std::string(kAudiblePad, ' ') + audibleWord);
  // The entry is replaced at its place; the list keeps its order.
  if (static_cast<std::size_t>(index) < table_.entries.size()) table_.entries[static_cast<std::size_t>(index)] = replaced;
  // The list is refilled from table_ and the same entry selected again.
  v.clearList("lstInstrumentSynthe1");
  for (const auto& e : table_.entries) v.addListItem("lstInstrumentSynthe1", e);
  v.setListIndex("lstInstrumentSynthe1", index);
  const int staff = static_cast<std::size_t>(index) < table_.staffOfEntry.size()
                        ? table_.staffOfEntry[static_cast<std::size_t>(index)]
                        : 0;
  if (staff < 1) return;
  int& side = s.routing.staffSide(staff);
  const int before_side = side;
  // Muting turns side 1 into 3 and 2 into 4, unmuting does the opposite; any other side stays as
  // it is and nothing more happens.
  if (mute) side = side == 1 ? 3 : side == 2 ? 4 : side;
  else side = side == 3 ? 1 : side == 4 ? 2 : side;
  if (side == before_side) return;
  s.settings.songSettingsDirty = true;
  // Kept with the routing records of the interpretation.
  for (int j = 1; j <= s.song.staffCount + 2; ++j) {
    lyravo::synth::RoutingRecord rec;
    if (!lyravo::synth::parseRoutingRecord(s.app.staffRoutingText[j], rec) || rec.staff != staff) continue;
    rec.side = side;
    s.app.staffRoutingText[j] = lyravo::synth::routingRecordText(rec);
  }
  // A staff muted while the song plays falls silent at once.
  if (mute && s.midi().DevicesOpen()) {
    s.midi().allNotesOffToStaff(song::slotOfStaff(s.song, staff), s.routing.staffChannel(staff) - 1);
  }
}

}  // namespace lyravo::control::synth
