#pragma once
// What reached the in-memory devices, seen as a musician would hear it:
// the notes struck, and the notes still sounding.
#include <map>
#include <tuple>
#include <vector>

#include "platform/midi/memory/MemoryMidiDevices.h"

namespace lyravo::test {

inline bool isNoteOn(const midi::SentMessage& m) { return (m.status & 0xF0) == 0x90 && m.data2 > 0; }

inline std::vector<midi::SentMessage> noteOnsOf(const midi::MemoryMidiDevices& devices) {
  std::vector<midi::SentMessage> out;
  for (const auto& m : devices.sent()) {
    if (isNoteOn(m)) out.push_back(m);
  }
  return out;
}

// Notes switched on and never switched off afterwards, per device/channel.
inline int soundingNotesOf(const midi::MemoryMidiDevices& devices) {
  std::map<std::tuple<int, int, int>, int> on;
  for (const auto& m : devices.sent()) {
    const auto key = std::make_tuple(m.device, m.status & 0x0F, m.data1);
    if (isNoteOn(m)) ++on[key];
    if ((m.status & 0xF0) == 0x80 || ((m.status & 0xF0) == 0x90 && m.data2 == 0)) on[key] = 0;
  }
  int n = 0;
  for (const auto& [k, v] : on) n += v > 0 ? 1 : 0;
  return n;
}

}  // namespace lyravo::test
