#pragma once
// A performance played on a virtual clock instead of heard: the song goes
// through the real scheduler, MIDI output and stop, as fast as the CPU
// allows, and what reached each device is kept with its time. lyravo-tool
// play and the window's File, Export share it.
//
//   render::RecordingDevices devices(names);
//   timer::VirtualTimer clock;  ...  app::Session s({devices, clock, wave, view});
//   render::Performance p(s, clock, devices);
//   p.prepare();          // screen, start position, devices opened
//   p.run(options);       // to the end of the song (or a cancel)
//   p.performed();        // every message, timed from the first step
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::app {
class Session;
}
namespace lyravo::timer {
class VirtualTimer;
}

namespace lyravo::control::render {

// One message that reached a device.
struct Performed {
  long long us = 0;  // since the first step (the opening's programs come at 0)
  int device = 0;    // index in the device list
  int status = 0, data1 = 0, data2 = 0;
  long line = 0;     // the song line being played when it left
};

// Output devices that sound nothing and keep what they receive. They carry
// the names of the devices they stand for, so that the routing finds each
// by its index as the live program does.
class RecordingDevices : public midi::MidiOutDevices {
 public:
  explicit RecordingDevices(std::vector<std::string> names);

  int count() const override { return static_cast<int>(names_.size()); }
  std::string name(int index) const override;
  midi::MidiResult open(int index, midi::MidiHandle& handle) override;
  midi::MidiResult send(midi::MidiHandle handle, std::uint32_t packed) override;
  midi::MidiResult close(midi::MidiHandle handle) override;

  // Time stamp of each message, in microseconds; 0 when empty.
  std::function<long long()> nowUs;
  std::function<long()> currentLine;
  // Also told of every message (lyravo-tool: the MIDI recorder).
  std::function<void(int device, std::uint32_t packed)> also;

  const std::vector<std::string>& names() const { return names_; }
  std::vector<Performed>& performed() { return performed_; }
  const std::vector<Performed>& performed() const { return performed_; }

 private:
  std::vector<std::string> names_;
  std::vector<Performed> performed_;
};

struct RenderOptions {
  // A passage that waits for the musician's press is held this long; below
  // 0, for its written length.
  long pressAfterMs = -1;
  // Told the milliseconds played so far, now and then; false cancels.
  std::function<bool(long playedMs)> progress;
};

// A whole virtual day is far more than any song: a performance that has
// not ended by then (or a song written longer) is stuck, and what it sent
// is no complete performance.
constexpr long kLongestPerformanceMs = 24L * 3600 * 1000;

enum class RenderEnd { kEnded, kCancelled, kStuck };

class Performance {
 public:
  // `clockUs`: the session's clock in microseconds, on any scale.
  Performance(app::Session& session, RecordingDevices& devices, std::function<long long()> clockUs);

  // The performance screen at the start of the song's first phrase, the
  // end-of-song press answered as the window would, the devices opened. Time
  // counts from the end of the opening: its programs come at 0 or before.
  void prepare();
  // The first step of play.
  void start();
  // The musician's press while a Long passage holds the song.
  void press();
  // The stop, as the musician's last press would; the devices close.
  void stop();
  // On a virtual clock: start, then play to the end of the song, pressing
  // for the musician where the song waits, then stop. kStuck when the song
  // did not end within kLongestPerformanceMs (play stops there).
  RenderEnd runVirtual(timer::VirtualTimer& clock, const RenderOptions& options);

  // The start and the musician's presses, as times from the first step and
  // the line then current.
  struct Press {
    long long us;
    long line;
  };
  const std::vector<Press>& presses() const { return presses_; }
  const std::vector<Performed>& performed() const { return devices_.performed(); }
  // Microseconds since the first step.
  long long nowUs() const { return clockUs_() - originUs_; }

 private:
  app::Session& s_;
  RecordingDevices& devices_;
  std::function<long long()> clockUs_;
  long long originUs_ = 0;
  std::vector<Press> presses_;
};

// The written length of the passage a waiting fermata skipped: the delays of
// its lines, from its start mark up to the line before `endLine`.
long heldPassageMs(const app::Session& session, long endLine);

// The length of the song as written, from `fromLine` to its end, in
// milliseconds (what a progress bar measures against).
long songLengthMs(const app::Session& session, long fromLine);

}  // namespace lyravo::control::render
