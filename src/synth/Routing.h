#pragma once
// How the song's staves reach the synthesizers in per-staff routing: per
// staff its channel, side, instrument, latency and pedal group, and the
// device names the MIDI output found when it opened the devices. Edited by
// the synthesizer set-up, read by the MIDI output.
//
// The values that are program preferences kept in Lyravo.lrv live in
// app::AppSettings and are not repeated here, so that each has one copy:
// `twoSynthRouting`, `deviceFA`, `deviceFM`, `staffDevice` (per slot),
// `staffRoutingText`, `pedalStaff`, `overflowNotesOn`, `organBassFeet`,
// `organTrebleFeet`.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace lyravo::synth {

// Staff numbers run 1..100 for the song's staves; 101 and 102 are the two
// overflow rows (notes outside the instruments' range).
constexpr int kMaxStaffNumber = 102;
// Routing slots: slot 0 is the melody device of two-synthesizer routing,
// slots 1..staffCount the song's staves in staffList order, then the two
// overflow rows. Slot arrays start at -1 like the device arrays they mirror.
constexpr int kFirstSlot = -1;
constexpr int kLastSlot = kMaxStaffNumber;

// A fixed array indexed from First to Last. An out-of-range read gives a
// default value and an out-of-range write goes to a scratch cell, so a bad
// index never corrupts a neighbour.
template <typename T, int First, int Last>
class IndexedArray {
 public:
  T& operator()(long i) {
    if (!inRange(i)) return scratch_ = T{};
    return cells_[static_cast<std::size_t>(i - First)];
  }
  const T& operator()(long i) const {
    if (!inRange(i)) return empty_;
    return cells_[static_cast<std::size_t>(i - First)];
  }
  static constexpr bool inRange(long i) { return i >= First && i <= Last; }
  void fill(const T& value) { cells_.fill(value); }

 private:
  std::array<T, Last - First + 1> cells_{};
  T scratch_{};
  T empty_{};
};

template <typename T>
using SlotArray = IndexedArray<T, kFirstSlot, kLastSlot>;
template <typename T>
using StaffNumberArray = IndexedArray<T, 0, kMaxStaffNumber>;

// Staff sides.
constexpr int kSideNone = 0;
constexpr int kSideLeft = 1;   // "g"
constexpr int kSideRight = 2;  // "d"

struct Routing {
  // Device list as the set-up shows it ("01    -    name"), indexes 0..deviceCount-1.
  int deviceCount = 0;
  std::vector<std::string> deviceNames;

  // Trimmed device-list entry of each slot and of the accompaniment device,
  // filled when the devices are opened; equal entries share one device.
  SlotArray<std::string> staffDeviceName;
  std::string deviceFAName;
  // The entry each slot's device had when the musician chose it in the
  // set-up (empty: not chosen in this run). A device list that changed
  // since (a keyboard unplugged or plugged in) is matched by these names.
  SlotArray<std::string> chosenDeviceName;
  std::string chosenFAName;

  // Per staff number 1..102.
  StaffNumberArray<int> staffChannel;  // 1..16
  StaffNumberArray<int> staffSide;     // kSideLeft, kSideRight; 0 (or 3, 4) not played
  StaffNumberArray<int> staffProgram;  // program + 1; 0 = none
  StaffNumberArray<int> pedalGroup;    // staff row whose pedal this staff shares
  StaffNumberArray<long> staffLatencyMs;
  StaffNumberArray<long> staffLatencyEntered;

  // Per staff row, as the set-up dialog shows it: "g" (left) or "d" (right).
  SlotArray<std::string> staffSideLetter;
  // "OK" or "Cancel" after the set-up dialog closes.
  std::string synthDialogResult;
};

}  // namespace lyravo::synth
