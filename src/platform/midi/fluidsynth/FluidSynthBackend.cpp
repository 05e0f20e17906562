#include "platform/midi/fluidsynth/FluidSynthBackend.h"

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
  // The audio thread reads the synth: stop it first.
  if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
  if (synth_ != nullptr) delete_fluid_synth(synth_);
  if (settings_ != nullptr) delete_fluid_settings(settings_);
}

std::string FluidSynthBackend::portName(int port) const {
  return port == 0 ? "Built-in synthesizer (FluidSynth)" : std::string();
}

int FluidSynthBackend::start() {
  if (synth_ != nullptr) return kMidiOk;
  if (startFailed_) return kMidiOpenFailed;  // said once already; do not retry at every press
  settings_ = fluid::newSettings(true);
  if (settings_ != nullptr) synth_ = new_fluid_synth(settings_);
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

int FluidSynthBackend::open(int port, MidiHandle& handle) {
  handle = 0;
  if (port != 0) return kMidiBadDevice;
  const int r = start();
  if (r != kMidiOk) return r;
  ++openCount_;
  handle = kSynthHandle;
  return kMidiOk;
}

int FluidSynthBackend::send(MidiHandle handle, std::uint32_t packed) {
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

int FluidSynthBackend::close(MidiHandle handle) {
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
  return synth_ == nullptr ? 0 : fluid_synth_get_active_voice_count(synth_);
}

}  // namespace lyravo::midi
