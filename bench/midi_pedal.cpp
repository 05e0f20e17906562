// How long a start led by a MIDI foot switch takes, beside the Space key:
// a controller-64 press sent by a JACK MIDI output of ours into Lyravo's
// input port (a dummy JACK server with 0.7 ms periods), through RtMidi's
// thread, the lock-free hand-over, the event-loop wake-up and the foot
// mouse's handlers, to the first note-on handed to the output device. The
// Space figure runs the window's key handler from a queued event of the
// same loop. The goal is one timer period (4 ms). Prints figures only.
#include <rtmidi/RtMidi.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/keys/Keys.h"
#include "control/keys/MidiPedal.h"
#include "control/song/LoadPipeline.h"
#include "i18n/Language.h"
#include "support/DummyJackServer.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/midi/qt/EventLoopWaker.h"
#include "platform/midi/rtmidi/RtMidiInBackend.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "playback/MidiOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kJackFramesPerPeriod = 32;
constexpr int kTimerPeriodUs = 4000;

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

void report(const char* what, std::vector<double> us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  std::printf("%-40s p50 %8.1f us   p99 %8.1f us   max %8.1f us\n", what, us[us.size() / 2],
              us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back());
}

// Runs the event loop as the program's own does (asleep until something
// wakes it) until `done` or a second has passed.
template <class Done>
bool runUntil(Done done) {
  QTimer guard;
  guard.setSingleShot(true);
  guard.start(1000);
  while (!done() && guard.isActive()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string song = argc > 1 ? argv[1] : std::string(LYRAVO_DATA_DIR) + "/songs/Greensleeves.q@n";
  const int presses = argc > 2 ? std::stoi(argv[2]) : 200;

  lyravo::testing::DummyJackServer jack(kJackFramesPerPeriod);
  if (!jack.waitReady()) {
    std::printf("jackd cannot start here: no MIDI pedal figures\n");
    return 0;
  }

  StampingDevices devices;
  lyravo::timer::QtHiTimer timer;
  lyravo::audio::NullWavePlayer wave;
  lyravo::app::View view;
  lyravo::app::Session session({devices, timer, wave, view});
  lyravo::i18n::ChargerTaal(session.messages);
  session.app.staffDevice[0] = 1;
  session.midi().setPause([](std::chrono::microseconds) {});
  lyravo::control::keys::registerKeyHandlers(session);
  session.screen.screenState = 4;
  if (!lyravo::song::loadSongFile(session, song).ok()) {
    std::fprintf(stderr, "cannot load %s\n", song.c_str());
    return 1;
  }

  RtMidiOut footSwitch(RtMidi::UNIX_JACK, "footswitch");
  footSwitch.openVirtualPort("out");
  lyravo::midi::RtMidiInBackend input({RtMidi::UNIX_JACK, "Lyravo"});
  lyravo::midi::EventLoopWaker waker;
  lyravo::control::keys::MidiPedal pedal(session, input);
  std::atomic<long long> arrivedNs{0};
  waker.setHandler([&pedal] { pedal.drain(); });
  std::atomic<int> wakes{0};
  pedal.wake = [&] {
    wakes.fetch_add(1);
    arrivedNs.store(Clock::now().time_since_epoch().count());
    waker.wake();
  };
  std::string port;
  for (const std::string& name : pedal.ports()) {
    if (name.find("footswitch") != std::string::npos) port = name;
  }
  if (port.empty() || !pedal.choose({port})) {
    std::fprintf(stderr, "the foot switch's JACK port cannot be opened\n");
    return 1;
  }

  // JACK connects asynchronously: a controller the pedal ignores is sent
  // until something arrives.
  const unsigned char modulation[3] = {0xB0, 1, 0};
  for (int i = 0; i < 300 && arrivedNs.load() == 0; ++i) {
    footSwitch.sendMessage(modulation, sizeof modulation);
    runUntil([&] { return arrivedNs.load() != 0; });
  }
  auto sendPedal = [&](int value) {
    const unsigned char bytes[3] = {0xB0, 64, static_cast<unsigned char>(value)};
    footSwitch.sendMessage(bytes, sizeof bytes);
  };
  std::vector<double> sentToNote, arrivedToNote, spaceToNote;
  // A message JACK or RtMidi loses now and then is counted, not timed.
  int lost = 0;
  int expected = wakes.load();
  for (int i = 0; i < presses; ++i) {
    devices.firstNoteOn.reset();
    const auto sent = Clock::now();
    sendPedal(127);
    ++expected;
    if (!runUntil([&] { return devices.firstNoteOn.has_value(); })) {
      ++lost;
      expected = wakes.load();
      sendPedal(0);
      runUntil([&] { return wakes.load() > expected; });
      expected = wakes.load();
      continue;
    }
    const Clock::time_point arrived{Clock::duration(arrivedNs.load())};
    sentToNote.push_back(std::chrono::duration<double, std::micro>(*devices.firstNoteOn - sent).count());
    arrivedToNote.push_back(std::chrono::duration<double, std::micro>(*devices.firstNoteOn - arrived).count());
    // Up, down (the stop), up: every message waited for, so that none
    // overtakes the next start.
    for (int value : {0, 127, 0}) {
      sendPedal(value);
      ++expected;
      if (!runUntil([&] { return wakes.load() >= expected; })) ++lost;
      expected = wakes.load();
    }
    if (session.screen.isPlaying) {  // the stop press was lost
      int key = lyravo::control::keys::kKeySpace;
      lyravo::control::keys::Form_KeyUp(session, key, 0);
    }
  }
  for (int i = 0; i < presses; ++i) {
    devices.firstNoteOn.reset();
    const auto queued = Clock::now();
    QTimer::singleShot(0, [&] {
      int key = lyravo::control::keys::kKeySpace;
      lyravo::control::keys::Form_KeyUp(session, key, 0);
    });
    if (!runUntil([&] { return devices.firstNoteOn.has_value(); })) return 1;
    spaceToNote.push_back(std::chrono::duration<double, std::micro>(*devices.firstNoteOn - queued).count());
    int key = lyravo::control::keys::kKeySpace;
    lyravo::control::keys::Form_KeyUp(session, key, 0);
  }
  std::printf("%s, %d presses, JACK period %.2f ms\n", song.c_str(), presses, kJackFramesPerPeriod * 1000.0 / 44100);
  report("MIDI pedal sent to first note-on", sentToNote);
  report("MIDI pedal arrived to first note-on", arrivedToNote);
  report("Space key event to first note-on", spaceToNote);
  std::printf("MIDI messages lost between JACK and RtMidi: %d\n", lost);
  std::printf("goal: from arrival, within one timer period (%d us); %s\n", kTimerPeriodUs,
              "on a machine busy with other work the p99 shows the waits for a CPU");
  return 0;
}
