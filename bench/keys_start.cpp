// How long a start takes: from the release of Space to the first note-on
// handed to the device, with the song's real start sequence (devices
// opened, pedals, counters, the first scheduler step). The goal is one
// timer period (4 ms). Prints the median and the worst of many starts.
#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/keys/Keys.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "control/song/LoadPipeline.h"

namespace {

using Clock = std::chrono::steady_clock;

// A device that notes when the first note-on of a start reaches it.
class StampingDevices : public lyravo::midi::MemoryMidiDevices {
 public:
  StampingDevices() : MemoryMidiDevices({"FA", "FM"}) {}
  lyravo::midi::MidiResult send(lyravo::midi::MidiHandle handle, std::uint32_t packed) override {
    const bool noteOn = (packed & 0xF0) == 0x90 && ((packed >> 16) & 0x7F) > 0;
    if (noteOn && !firstNoteOn) firstNoteOn = Clock::now();
    return MemoryMidiDevices::send(handle, packed);
  }
  std::optional<Clock::time_point> firstNoteOn;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string song = argc > 1 ? argv[1] : std::string(LYRAVO_DATA_DIR) + "/songs/Greensleeves.q@n";
  const int rounds = argc > 2 ? std::stoi(argv[2]) : 500;

  StampingDevices devices;
  lyravo::timer::VirtualTimer timer;
  lyravo::audio::NullWavePlayer wave;
  lyravo::app::View view;
  lyravo::app::Session session({devices, timer, wave, view});
  lyravo::i18n::ChargerTaal(session.messages);
  session.app.staffDevice[0] = 1;
  session.midi().setPause([](std::chrono::microseconds) {});
  lyravo::control::keys::registerKeyHandlers(session);
  session.screen.screenState = 4;
  const auto loaded = lyravo::song::loadSongFile(session, song);
  if (!loaded.ok()) {
    std::fprintf(stderr, "cannot load %s: %s\n", song.c_str(), loaded.reason.c_str());
    return 1;
  }

  std::vector<double> startUs, stopUs;
  for (int i = 0; i < rounds; ++i) {
    devices.firstNoteOn.reset();
    devices.clearSent();
    int key = 32;
    const auto released = Clock::now();
    lyravo::control::keys::Form_KeyUp(session, key, 0);
    if (!devices.firstNoteOn) {
      std::fprintf(stderr, "round %d: no note-on at the start\n", i);
      return 1;
    }
    startUs.push_back(std::chrono::duration<double, std::micro>(*devices.firstNoteOn - released).count());
    key = 32;
    const auto stopping = Clock::now();
    lyravo::control::keys::Form_KeyUp(session, key, 0);
    stopUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - stopping).count());
  }
  auto report = [](const char* what, std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    std::printf("%-36s median %8.1f us   p99 %8.1f us   max %8.1f us\n", what, v[v.size() / 2],
                v[v.size() * 99 / 100], v.back());
  };
  std::printf("%s, %ld lines, %d starts and stops\n", song.c_str(), session.song.eventCount, rounds);
  std::printf("%-36s %8.1f us (first start of the run)\n", "Space release to first note-on", startUs.front());
  report("Space release to first note-on", startUs);
  report("Space release to all silent/closed", stopUs);
  std::printf("goal: first note-on within one timer period (4000 us)\n");
  return 0;
}
