#pragma once
// The MIDI recorder: a device that plays nothing and keeps every message it
// receives with its time, then writes them into a Standard MIDI File (format
// 0, one track) when it is closed. A musician uses it to capture what Lyravo
// played; tests use it to check timing end to end.
//
// Note-offs of notes that are not sounding are left out.
//
// Several opens share one recording (the accompaniment and the melody may go
// to the same device); the file is written when the last handle is closed.
// Times are milliseconds from the first open, read from a clock the owner may
// replace (tests drive it by hand).
#include <bitset>
#include <functional>
#include <string>
#include <vector>

#include "platform/midi/MidiOutDevices.h"
#include "platform/midi/smf/SmfFile.h"

namespace lyravo::midi {

class MidiRecorderBackend : public MidiOutBackend {
 public:
  using ClockMs = std::function<long()>;

  MidiRecorderBackend();

  int portCount() const override { return 1; }
  std::string portName(int port) const override;
  MidiResult open(int port, MidiHandle& handle) override;
  MidiResult send(MidiHandle handle, std::uint32_t packed) override;
  // The last close writes the file; kMidiWriteFailed when it cannot be written
  // (the messages are kept, and the next close tries again).
  MidiResult close(MidiHandle handle) override;

  // Where the next recording goes. Empty (the default) means a new file
  // ~/Lyravo/recordings/lyravo-YYYYMMDD-HHMMSS.mid, its folder created.
  void setOutputPath(std::string path) { outputPath_ = std::move(path); }
  // Milliseconds on any monotonic scale; the recording starts at the first open.
  void setClock(ClockMs clock) { clock_ = std::move(clock); }

  // Performances only (the program's recorder): a recording is written when
  // a performance started in it, and what was sent before that start (the
  // latency test's notes, a key tried on the keyboards) is not kept. Off by
  // default: every recording is written.
  void setPerformancesOnly(bool on) { performancesOnly_ = on; }
  // A performance starts: the notes recorded so far are dropped, the sound
  // settings sent before (programs, controllers) are kept at its start, and
  // the times count from now.
  void startPerformance();

  // The file written by the last successful close.
  const std::string& lastFile() const { return lastFile_; }
  // Why the last write failed; empty after a successful one.
  const std::string& lastError() const { return lastError_; }
  const std::vector<smf::TimedMessage>& pending() const { return messages_; }

  static std::string defaultRecordingPath();
  // ~/Lyravo/recordings: where recordings and exports go unless told otherwise.
  static std::string recordingsFolder();

 private:
  MidiResult writeFile();

  ClockMs clock_;
  std::string outputPath_;
  std::string lastFile_;
  std::string lastError_;
  std::vector<smf::TimedMessage> messages_;
  std::bitset<16 * 128> sounding_;  // channel * 128 + key
  long startMs_ = 0;
  int openCount_ = 0;
  bool performancesOnly_ = false;
  bool performanceStarted_ = false;
};

}  // namespace lyravo::midi
