#pragma once
// The synthesizer set-up window (frmSynth, opened by the menu item
// mnuCarte): which devices the song plays on, in two-synthesizer routing
// (accompaniment and melody) or staff by staff (device, channel, side,
// instrument and latency per staff, one staff declared the piano); the
// latency list and its test notes; the instrument choice of one staff on
// the main window; and the staff table that the program-change button
// shows in per-staff routing, where "m" mutes or un-mutes a staff at once.
//
// The window's controls are reached by name through their own View and
// heard through their own events, so that the logic runs headless in tests
// and the Qt dialog only paints (ui/SynthDialog).
#include <functional>
#include <string>
#include <vector>

#include "app/ControlEvents.h"
#include "app/Screens.h"
#include "app/View.h"
#include "song/SongSettings.h"
#include "synth/StaffRouting.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::synth {

// "lblPortee(3)": the control of staff row 3.
std::string rowControl(const char* base, int row);

// The latency list: -1000 to 1000 ms by 5; entry 200 is 0.
constexpr int kLatencyListMin = -1000;
constexpr int kLatencyListStep = 5;
constexpr int kLatencyListCount = 401;
// The values of the list in the order a channel layout shows them: from
// 1000 down for layout 23, from -1000 up for 1143 and for a staff; empty for
// the one-channel layouts in two-synthesizer routing.
std::vector<long> latencyListValues(bool twoSynthRouting, song::ChannelLayout channelLayout);
// The entry that shows `latencyMs` (rounded to the step, halves to even),
// and the top entry that shows it twelve entries down.
int latencyListIndex(const std::vector<long>& values, long latencyMs);
constexpr int kLatencyListRowsAbove = 12;

// The staff table entries (two per listed staff) and the staff of each entry.
struct StaffTable {
  std::vector<std::string> entries;
  std::vector<int> staffOfEntry;  // the staff number an entry toggles; 0 none
};

class SynthWindow : public app::ScreenHandler {
 public:
  SynthWindow(app::Session& session, app::View& dialog);
  ~SynthWindow() override;
  SynthWindow(const SynthWindow&) = delete;
  SynthWindow& operator=(const SynthWindow&) = delete;

  // The dialog's own controls raise their events here.
  app::ControlEvents events;

  // Parts of the program the window opens after it closes.
  std::function<void()> openProgramPanel;

  // mnuCarte: the window opens.
  void open();
  bool shown() const;

  // The window's buttons.
  void ok();
  void cancel();
  void closeBox();
  void help();
  void composition();
  void switchMode();

  // Per-staff rows.
  void channelClicked(int row, bool byMouse = true);
  void deviceClicked(int row);
  void pianoClicked(int row);
  void sideToggled(int row);
  void latencyClicked(int row);
  void instrumentClicked(int row);
  // A value of the latency list: the test notes.
  void latencyValueClicked();
  // Scheduler: a phase of the latency test is over.
  void latencyMeasureStep();

  // AfficherDebordantes ("show the overflow rows"): the two rows of the notes
  // the organ's pipes cannot play (staves 101 and 102) are shown while the
  // organ menu's overflow notes are ticked, and hidden otherwise.
  void AfficherDebordantes();

  // After the program-change panel closes: the two-synthesizer latency list
  // right after the window was confirmed.
  void afterProgramPanel();

  // The staff table (screen state 12 in per-staff routing) and its "m" key.
  void openStaffTable();
  void staffTableKey(int character);
  StaffTable staffTable() const;

  // cmdOK on the main window: the instrument chosen (screen state 223).
  void cmdOK() override;

  // The rows as edited (1-based; rows staffCount+1, +2 the overflow rows).
  const std::vector<lyravo::synth::StaffRow>& rows() const { return rows_; }
  int rowCount() const { return static_cast<int>(rows_.size()) - 1; }

 private:
  void showListHelp(int titleMsg, int helpTitleMsg, std::string_view list);
  void listDevices();
  void layOut();
  void layOutTwoSynth();
  void layOutPerStaff();
  void showRow(int row);
  bool overflowRowsShown() const;
  void hideRows();
  void loadRows();
  void recomputeGroup();
  int pianoRow() const;
  void closeDialog(const char* result);
  void keepConfirmedRouting();
  void openLatencyList(bool perStaff);
  void closeLatencyListPerStaff();
  void okTwoSynth();
  void okPerStaff();
  void okLatencyTwoSynth();
  void okLatencyPerStaff();
  void sendTestNote(int row, long status, long note);
  int deviceCount() const { return static_cast<int>(deviceEntries_.size()); }
  long defaultLatency(int device, int reference) const;
  void registerEvents();

  app::Session& s_;
  app::View& d_;  // the dialog's controls
  std::vector<std::string> deviceEntries_;
  std::vector<lyravo::synth::StaffRow> rows_{1};
  int staffCount_ = 0;
  int previousState_ = 0;
  bool previousTwoSynth_ = true;
  std::string previousPlayMode_;
  int currentRow_ = 0;
  int latencyRow_ = 0;
  std::vector<long> latencyValues_;
  long testLatency_ = 0;
  int testFirstRow_ = 0, testSecondRow_ = 0;
  bool meltedMelodyCombo_ = false;  // the melody combo shows "Non disponible"
  StaffTable table_;
};

}  // namespace lyravo::control::synth
