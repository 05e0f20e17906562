#pragma once
// The built-in synthesizer: FluidSynth with the system's General MIDI
// soundfont, playing to the default audio output. The program starts it in
// the background as soon as it runs (startInBackground), so that the first
// press of play finds it ready; without that it starts on first open (so
// that listing devices costs nothing). It is kept warm afterwards: play
// opens and closes the devices at every start and stop.
//
// The soundfont's samples are read preset by preset when a program first
// asks for them. preloadInstruments reads a song's presets on the
// background thread and keeps them loaded by selecting them on extra
// channels that no MIDI message reaches (16 and up), so that the program
// changes at the start of play find them in memory.
//
// With no audio output (no sound card, no sound server) it still accepts
// every message and says once on standard error that it is silent. It never
// starts a JACK server and never blocks waiting for one.
#include <fluidsynth.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/midi/MidiOutDevices.h"

namespace lyravo::midi {

class FluidSynthBackend : public MidiOutBackend {
 public:
  struct Options {
    std::string soundFont;  // empty: the system's GM soundfont
    bool audioOutput = true;  // false: never try an audio driver (tests, tools)
  };

  FluidSynthBackend();
  explicit FluidSynthBackend(Options options);
  ~FluidSynthBackend() override;
  FluidSynthBackend(const FluidSynthBackend&) = delete;
  FluidSynthBackend& operator=(const FluidSynthBackend&) = delete;

  int portCount() const override { return 1; }
  std::string portName(int port) const override;
  MidiResult open(int port, MidiHandle& handle) override;
  MidiResult send(MidiHandle handle, std::uint32_t packed) override;
  MidiResult close(MidiHandle handle) override;

  // Starts the synthesizer, its soundfont and its audio output on the
  // background thread; returns at once. An open meanwhile waits for it.
  void startInBackground();
  // Reads the presets of these instruments on the background thread (after
  // the start) and keeps them loaded until the next call.
  void preloadInstruments(const std::vector<Instrument>& instruments);
  // Waits until the background thread has done what it was asked.
  void waitUntilIdle();
  // The presets kept loaded, as (bank, program), after the last preload.
  std::vector<std::pair<int, int>> preloadedPresets() const;

  bool started() const;
  bool silent() const;
  std::string audioDriverName() const;
  std::string soundFontLoaded() const;
  int activeVoices() const;
  // The audio output's buffering, from a note to its sound: the small
  // buffers it asks for (what the audio server grants may be more).
  static int outputLatencyMs();
  // Audio buffers: kept small so that the built-in synthesizer answers about
  // as fast as an external one; two periods are the least an audio driver
  // plays without gaps.
  static constexpr int kPeriodSize = 256;
  static constexpr int kPeriods = 2;

  // The extra channels that keep the preloaded presets, after the 16 of MIDI.
  static constexpr int kMidiChannels = 16;
  static constexpr int kPreloadChannels = 16;
  // The drum channel of General MIDI (channel 10), whose programs are kits.
  static constexpr int kDrumChannel = 9;
  static constexpr int kDrumBank = 128;

 private:
  MidiResult start();
  MidiResult startLocked();
  void startAudio();
  void releaseNotes();
  void runInBackground(std::function<void()> job);
  void workerLoop();
  void preloadNow(const std::vector<Instrument>& instruments);

  Options options_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_audio_driver_t* driver_ = nullptr;
  std::string driverName_;
  std::string soundFont_;
  bool startFailed_ = false;
  int openCount_ = 0;

  // The start runs under this lock, whichever thread runs it, so an open
  // during a background start waits for it and never sees half a synthesizer.
  mutable std::mutex startMutex_;
  std::vector<std::pair<int, int>> preloaded_;  // under startMutex_

  // The background thread and its jobs.
  std::thread worker_;
  std::mutex jobsMutex_;
  std::condition_variable jobsChanged_;
  std::deque<std::function<void()>> jobs_;
  bool jobRunning_ = false;
  bool stopping_ = false;
};

}  // namespace lyravo::midi
