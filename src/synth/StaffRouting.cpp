/*
 * Converts per-staff routing between saved text records and the Routing tables, and holds the
 * checks of the synthesizer set-up. routingRecordText and midiPartRecords write records, and
 * parseRoutingRecord reads them back. loadRoutingRecords stores them by staff number and then
 * calls normaliseLatencies. pianoGroup and devicesAndChannelsAgree work on the dialog's 1-based
 * rows.
 */
#include "synth/StaffRouting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Text.h"

namespace lyravo::synth {

namespace {

constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 16;

// The number after separator `sep`, or `absent` when the record lacks it.
long numberAfter(const std::string& text, char sep, long absent) {
  const std::size_t at = text.find(sep);
  // Without the separator the caller's default applies; otherwise the number is read from the text
  // just after it.
  if (at == std::string::npos) return absent;
  return base::leadingNumber(std::string_view(text).substr(at + 1));
}

}  // namespace

std::string routingRecordText(const RoutingRecord& r) {
  // For example, side 1, channel 10, program 1, latency 0, staff 3 and group 3 give
  // "1*10/1=0+3;0#3".
  return std::to_string(r.side) + "*" + std::to_string(r.channel) + "/" + std::to_string(r.program) + "=" +
         std::to_string(r.latencyMs) + "+" + std::to_string(r.staff) + ";" + std::to_string(r.latencyMs) + "#" +
         std::to_string(r.pedalGroup);
}

bool parseRoutingRecord(const std::string& text, RoutingRecord& out) {
  if (text.find('+') == std::string::npos) return false;
  out = RoutingRecord{};
  // Each field is the number before its separator, i.e. after the one before.
  out.side = text.find('*') == std::string::npos ? 0 : static_cast<int>(base::leadingNumber(text));
  out.channel = text.find('/') == std::string::npos ? 0 : static_cast<int>(numberAfter(text, '*', 0));
  out.program = text.find('=') == std::string::npos ? 0 : static_cast<int>(numberAfter(text, '/', 0));
  out.latencyMs = numberAfter(text, '=', 0);
  out.staff = text.find(';') == std::string::npos ? 0 : static_cast<int>(numberAfter(text, '+', 0));
  out.pedalGroup = numberAfter(text, '#', kNoGroup);
  return true;
}

std::vector<std::string> midiPartRecords(const song::Song& song) {
  std::vector<std::string> records;
  const long rows = song.staffCount + 2;
  for (long row = 1; row <= rows; ++row) {
    RoutingRecord r;
    r.channel = kLowestChannel;
    r.pedalGroup = row;
    // Each row starts on channel 1 with side 0 (unplayed) and its own row as pedal group; the two
    // rows after the staves take the overflow staff numbers.
    if (row <= song.staffCount && row < static_cast<long>(song.staffList.size())) {
      r.staff = static_cast<int>(song.staffList[static_cast<std::size_t>(row)]);
      if (const int part = song::partOfStaff(song, r.staff); part != song::kNoPart) {
        const song::MidiPart& p = song.midiParts[static_cast<std::size_t>(part - 1)];
        r.side = kSideLeft;
        r.channel = p.channel;
        // A negative program becomes 0, so the stored program + 1 is at least 1.
        r.program = std::max(p.program, 0) + 1;
      }
    } else {
      r.staff = row == song.staffCount + 1 ? kOverflowLowStaff : kOverflowHighStaff;
    }
    records.push_back(routingRecordText(r));
  }
  return records;
}

const char* sideLetter(int side) { return side == 0 || side == 1 || side == 3 ? "g" : "d"; }

int loadRoutingRecords(const std::vector<std::string>& records, Routing& routing) {
  int read = 0;
  for (std::size_t k = 0; k < records.size(); ++k) {
    RoutingRecord r;
    // Reading stops at the first non-record, and the returned count covers only the records before
    // it.
    if (!parseRoutingRecord(records[k], r)) break;
    ++read;
    const long row = static_cast<long>(k) + 1;
    routing.staffSideLetter(row) = sideLetter(r.side);
    if (r.staff < 1 || r.staff > kMaxStaffNumber) continue;  // no such staff: nothing to route
    const bool channelOk = r.channel >= kLowestChannel && r.channel <= kHighestChannel;
    routing.staffChannel(r.staff) = channelOk ? r.channel : kLowestChannel;
    // A channel outside 1..16 stores channel 1 and side none, so the staff stays unplayed.
    routing.staffSide(r.staff) = channelOk ? r.side : kSideNone;
    routing.staffProgram(r.staff) = std::clamp(r.program, 0, 128);
    routing.staffLatencyMs(r.staff) = r.latencyMs;
    routing.staffLatencyEntered(r.staff) = r.latencyMs;
    routing.pedalGroup(r.staff) = static_cast<int>(r.pedalGroup);
  }
  normaliseLatencies(routing);
  return read;
}

void normaliseLatencies(Routing& routing) {
  long smallest = 0;
  // smallest starts at 0, so only negative latencies change anything. For example, -30, 0 and 20
  // become 0, 30 and 50 on staves with side 1 or more; other staves keep their values.
  for (int staff = 1; staff <= kMaxStaffNumber; ++staff) smallest = std::min(smallest, routing.staffLatencyMs(staff));
  if (smallest == 0) return;
  for (int staff = 1; staff <= kMaxStaffNumber; ++staff) {
    if (routing.staffSide(staff) >= kSideLeft) routing.staffLatencyMs(staff) += -smallest;
  }
}

void pianoGroup(std::vector<StaffRow>& rows, int pianoRow) {
  const int n = static_cast<int>(rows.size()) - 1;
  const bool hasPiano = pianoRow >= 1 && pianoRow <= n;
  for (int j = 1; j <= n; ++j) {
    StaffRow& r = rows[static_cast<std::size_t>(j)];
    r.piano = j == pianoRow;
    r.pedalGroup = j;
    if (!hasPiano) continue;
    const StaffRow& p = rows[static_cast<std::size_t>(pianoRow)];
    // The piano row matches itself and so stays in its own group. With pianoRow 0 or out of range,
    // every row keeps its own number.
    if (r.channel == p.channel && r.device == p.device) r.pedalGroup = pianoRow;
  }
}

bool devicesAndChannelsAgree(const std::vector<StaffRow>& rows, int staffCount) {
  const int n = std::min(staffCount, static_cast<int>(rows.size()) - 1);
  for (int a = 1; a <= n; ++a) {
    const StaffRow& x = rows[static_cast<std::size_t>(a)];
    if (x.channel < kLowestChannel) continue;
    for (int b = a + 1; b <= n; ++b) {
      const StaffRow& y = rows[static_cast<std::size_t>(b)];
      if (y.channel < kLowestChannel) continue;
      // Rows on a channel below 1 are skipped. For example, two rows on device 0 with channels 1
      // and 2 fail, and so do two rows on channel 1 with devices 0 and 1.
      if ((x.device == y.device) != (x.channel == y.channel)) return false;
    }
  }
  return true;
}

std::string deviceEntry(int index, const std::string& name) {
  char number[16];
  // The list numbers from 1, so index 0 gives "01".
  std::snprintf(number, sizeof number, "%02d", index + 1);
  // The product name ends at its first NUL, as device names are reported.
  const std::string cut = name.substr(0, name.find('\0'));
  return std::string(number) + "    -    " + cut;
}

}  // namespace lyravo::synth
