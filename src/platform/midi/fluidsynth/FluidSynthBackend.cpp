#include "platform/midi/fluidsynth/FluidSynthBackend.h"

#include <algorithm>
#include <cstdio>

#include "platform/midi/SoundSystem.h"
#include "platform/midi/fluidsynth/FluidSynthCommon.h"

namespace lyravo::midi {

namespace {
constexpr MidiHandle kSynthHandle = 1;
}  // namespace

FluidSynthBackend::FluidSynthBackend() : FluidSynthBackend(Options{}) {}

FluidSynthBackend::FluidSynthBackend(Options options) : options_(std::move(options)) {}

FluidSynthBackend::~FluidSynthBackend() {
  // The background thread works on the synth: let it finish first.
  if (worker_.joinable()) {
    {
      std::lock_guard lock(jobsMutex_);
      stopping_ = true;
      jobs_.clear();
    }
    jobsChanged_.notify_all();
    worker_.join();
  }
  // The audio thread reads the synth: stop it next.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::string FluidSynthBackend::portName(int port) const {
  return port == 0 ? "Built-in synthesizer (FluidSynth)" : std::string();
}

MidiResult FluidSynthBackend::start() {
  std::lock_guard lock(startMutex_);
  return startLocked();
}

MidiResult FluidSynthBackend::startLocked() {
  if (synth_ != nullptr) return kMidiOk;
  if (startFailed_) return kMidiOpenFailed;  // said once already; do not retry at every press
  settings_ = fluid::newSettings(true);
  if (settings_ != nullptr) {
    // Extra channels past the 16 of MIDI hold the preloaded presets.
    fluid_settings_setint(settings_, "synth.midi-channels", kMidiChannels + kPreloadChannels);
    synth_ = new_fluid_synth(settings_);
  }
  std::string why = "FluidSynth could not be started";
  if (synth_ != nullptr) soundFont_ = fluid::loadSoundFont(synth_, options_.soundFont, why);
  if (synth_ == nullptr || soundFont_.empty()) {
    std::fprintf(stderr, "lyravo: built-in synthesizer unavailable: %s\n", why.c_str());
    if (synth_ != nullptr) delete_fluid_synth(synth_);
    synth_ = nullptr;
    startFailed_ = true;
    return kMidiOpenFailed;
  }
  startAudio();
  return kMidiOk;
}

void FluidSynthBackend::startAudio() {
  if (!options_.audioOutput) return;
  // Already done on the calling thread by a background start (the
  // environment must not change while other threads read it).
  sound::forbidJackAutostart();
  // Each candidate is asked only when its service is there, so a machine
  // without sound prints nothing but our one line below.
  const char* candidates[3];
  int n = 0;
  if (sound::jackServerRunning()) candidates[n++] = "jack";
  candidates[n++] = "pulseaudio";
  if (sound::alsaCardPresent()) candidates[n++] = "alsa";
  fluid_settings_setint(settings_, "audio.period-size", kPeriodSize);
  fluid_settings_setint(settings_, "audio.periods", kPeriods);
  // Under JACK our ports are useless unless they reach the speakers.
  fluid_settings_setint(settings_, "audio.jack.autoconnect", 1);
  {
    sound::QuietLibraries quiet;
    for (int i = 0; i < n && driver_ == nullptr; ++i) {
      fluid_settings_setstr(settings_, "audio.driver", candidates[i]);
      driver_ = new_fluid_audio_driver(settings_, synth_);
      if (driver_ != nullptr) driverName_ = candidates[i];
    }
  }
  if (driver_ == nullptr)
    std::fprintf(stderr, "lyravo: no audio output could be opened; the built-in synthesizer is silent\n");
}

MidiResult FluidSynthBackend::open(int port, MidiHandle& handle) {
  handle = 0;
  if (port != 0) return kMidiBadDevice;
  const MidiResult r = start();
  if (r != kMidiOk) return r;
  ++openCount_;
  handle = kSynthHandle;
  return kMidiOk;
}

MidiResult FluidSynthBackend::send(MidiHandle handle, std::uint32_t packed) {
  if (handle != kSynthHandle || openCount_ == 0) return kMidiInvalidHandle;
  // Without an audio output nothing renders the voices, so they would never
  // end: a silent synthesizer starts none (every other message still sets
  // the channels, so that what it reports stays true).
  const bool noteOn = (packed & 0xF0) == 0x90 && ((packed >> 16) & 0x7F) != 0;
  if (noteOn && driver_ == nullptr) return kMidiOk;
  fluid::applyShortMessage(synth_, static_cast<int>(packed & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                           static_cast<int>((packed >> 16) & 0xFF));
  return kMidiOk;
}

MidiResult FluidSynthBackend::close(MidiHandle handle) {
  if (handle != kSynthHandle || openCount_ == 0) return kMidiInvalidHandle;
  // Once closed nobody can send the note offs: release what still sounds.
  if (--openCount_ == 0) releaseNotes();
  return kMidiOk;
}

void FluidSynthBackend::releaseNotes() {
  for (int chan = 0; chan < 16; ++chan) {
    fluid_synth_cc(synth_, chan, 64, 0);  // sustain pedal up
    fluid_synth_all_notes_off(synth_, chan);
  }
}

int FluidSynthBackend::outputLatencyMs() {
  return static_cast<int>((1000L * kPeriodSize * kPeriods + fluid::kSampleRate / 2) / fluid::kSampleRate);
}

int FluidSynthBackend::activeVoices() const {
  std::lock_guard lock(startMutex_);
  return synth_ == nullptr ? 0 : fluid_synth_get_active_voice_count(synth_);
}

bool FluidSynthBackend::started() const {
  std::lock_guard lock(startMutex_);
  return synth_ != nullptr;
}

bool FluidSynthBackend::silent() const {
  std::lock_guard lock(startMutex_);
  return driver_ == nullptr;
}

std::string FluidSynthBackend::audioDriverName() const {
  std::lock_guard lock(startMutex_);
  return driverName_;
}

std::string FluidSynthBackend::soundFontLoaded() const {
  std::lock_guard lock(startMutex_);
  return soundFont_;
}

// --- The background thread ---------------------------------------------------

void FluidSynthBackend::runInBackground(std::function<void()> job) {
  {
    std::lock_guard lock(jobsMutex_);
    if (stopping_) return;
    jobs_.push_back(std::move(job));
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
  }
  jobsChanged_.notify_all();
}

void FluidSynthBackend::workerLoop() {
  std::unique_lock lock(jobsMutex_);
  for (;;) {
    jobsChanged_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    jobRunning_ = true;
    lock.unlock();
    job();
    lock.lock();
    jobRunning_ = false;
    jobsChanged_.notify_all();
  }
}

void FluidSynthBackend::waitUntilIdle() {
  std::unique_lock lock(jobsMutex_);
  jobsChanged_.wait(lock, [this] { return stopping_ || (jobs_.empty() && !jobRunning_); });
}

void FluidSynthBackend::startInBackground() {
  if (options_.audioOutput) sound::forbidJackAutostart();
  runInBackground([this] { start(); });
}

void FluidSynthBackend::preloadInstruments(const std::vector<Instrument>& instruments) {
  runInBackground([this, instruments] { preloadNow(instruments); });
}

void FluidSynthBackend::preloadNow(const std::vector<Instrument>& instruments) {
  if (start() != kMidiOk) return;
  std::vector<std::pair<int, int>> presets;
  for (const Instrument& i : instruments) {
    if (i.program < 0 || i.program > 127) continue;
    const std::pair<int, int> preset{i.channel == kDrumChannel ? kDrumBank : 0, i.program};
    if (std::find(presets.begin(), presets.end(), preset) == presets.end()) presets.push_back(preset);
  }
  if (presets.size() > static_cast<std::size_t>(kPreloadChannels)) presets.resize(kPreloadChannels);
  // Selecting a preset on a channel reads its samples now; the preset that
  // channel held before is let go (and freed when no other channel uses it).
  // FluidSynth's own lock keeps the window's messages apart meanwhile.
  for (std::size_t k = 0; k < presets.size(); ++k) {
    const int chan = kMidiChannels + static_cast<int>(k);
    fluid_synth_bank_select(synth_, chan, presets[k].first);
    fluid_synth_program_change(synth_, chan, presets[k].second);
  }
  for (int k = static_cast<int>(presets.size()); k < kPreloadChannels; ++k) {
    fluid_synth_unset_program(synth_, kMidiChannels + k);
  }
  std::lock_guard lock(startMutex_);
  preloaded_ = std::move(presets);
}

std::vector<std::pair<int, int>> FluidSynthBackend::preloadedPresets() const {
  std::lock_guard lock(startMutex_);
  return preloaded_;
}

}  // namespace lyravo::midi
