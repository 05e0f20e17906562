// lyravo-tool devices: the MIDI output devices Lyravo can play to, in the
// order the synthesizer dialog numbers them.
#include <cstdio>

#include "Command.h"
#include "platform/midi/SystemMidiDevices.h"

namespace {

int listDevices(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "lyravo-tool devices: takes no arguments\n");
    return 2;
  }
  lyravo::midi::SystemMidiDevices devices;
  const int n = devices.count();
  for (int i = 0; i < n; ++i) std::printf("%d\t%s\n", i, devices.name(i).c_str());
  return 0;
}

const lyravo::tool::RegisterCommand reg("devices", "devices                 list the MIDI output devices (index TAB name)",
                                        listDevices);

}  // namespace
