#pragma once
// Per-staff routing as the synthesizer set-up edits it: one row per staff
// of the song (then the two overflow rows), each with its device, channel,
// side, instrument, latency and piano group; the routing record each row is
// saved as; and the rules OK applies before anything is stored.
#include <string>
#include <vector>

#include "song/Song.h"
#include "synth/Routing.h"

namespace lyravo::synth {

// Staff numbers of the two overflow rows (notes outside the instruments' range).
constexpr int kOverflowLowStaff = 101;
constexpr int kOverflowHighStaff = 102;

// Latencies are entered relative to the piano staff and may be negative;
// stored, they are raised so that the smallest is 0 (a note can be sent
// later, never earlier than written).
constexpr long kNoGroup = -1;

struct StaffRow {
  int staff = 0;         // staff number; 101, 102 the overflow rows
  bool right = false;    // shown and played on the right synthesizer ("d")
  int channel = 1;       // 1..16
  int device = 0;        // index in the device list
  int program = 0;       // 1..128, 0 = none chosen (the staff is silent)
  long latencyMs = 0;    // as entered, relative to the piano staff
  long pedalGroup = 0;   // the row whose pedal it shares; 0 none
  bool piano = false;    // the piano check
};

// The fields of one routing record, as read back.
struct RoutingRecord {
  int side = 0;  // 1 left, 2 right; 3 and 4 muted; 0 not played
  int channel = 0;
  int program = 0;
  long latencyMs = 0;
  int staff = 0;
  long pedalGroup = kNoGroup;
};

// "1*1/1=0+1;0#1": side, channel, program, latency, staff, latency again, group.
std::string routingRecordText(const RoutingRecord& r);
// False for a record that is no record (no "+"): the reading stops there.
bool parseRoutingRecord(const std::string& text, RoutingRecord& out);

// The side letter shown for a side number: 0, 1 and 3 left ("g"), else right ("d").
const char* sideLetter(int side);

// Charger_PorteeCanalInstrumentLatence ("load staff, channel, instrument,
// latency"): the saved records of rows 1.. into the routing. A record that
// names a staff outside 1..102 or a channel outside 1..16 leaves that staff
// unplayed instead of sending to a channel that does not exist. Returns
// the number of records read.
int loadRoutingRecords(const std::vector<std::string>& records, Routing& routing);

// Raises every played staff's latency by the magnitude of the smallest one,
// so that the smallest becomes 0.
void normaliseLatencies(Routing& routing);

// Voir_N_MultipistePiano ("see the multi-track piano"): the rows on the
// piano row's device and channel join its pedal group; every other row is
// its own group. Rows are 1-based (rows[0] unused); `pianoRow` 0 = none.
void pianoGroup(std::vector<StaffRow>& rows, int pianoRow);

// OK's check: two staves (rows 1..staffCount) on one device must share a
// channel, and two on one channel must share a device.
bool devicesAndChannelsAgree(const std::vector<StaffRow>& rows, int staffCount);

// The routing records of an imported MIDI file's rows, in staffList order
// and then the two overflow rows: each part's staff on the part's own
// channel with its first program (program 0, the synthesizer's default,
// when the file names none), played on the left side, in a pedal group of
// its own; staves that hold no part and the overflow rows stay unplayed.
// loadRoutingRecords puts them into a routing.
std::vector<std::string> midiPartRecords(const song::Song& song);

// The device list entry of device `index`: "01    -    name".
std::string deviceEntry(int index, const std::string& name);

}  // namespace lyravo::synth
