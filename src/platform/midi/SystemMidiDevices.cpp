/*
 * Presents three backends as one flat device list in the fixed order built here (synthesizer,
 * ALSA, recorder) and hands out handles of its own for opened ports. Each open takes the first
 * free slot of kMaxOpen and records the backend with that backend's inner handle; the handle given
 * back is the slot number plus one. send and close turn a handle back into its slot, and the
 * destructor closes every slot still in use.
 */
#include "platform/midi/SystemMidiDevices.h"

#include "platform/midi/fluidsynth/FluidSynthBackend.h"
#include "platform/midi/recorder/MidiRecorderBackend.h"
#include "platform/midi/rtmidi/RtMidiBackend.h"

namespace lyravo::midi {

SystemMidiDevices::SystemMidiDevices()
    : synth_(std::make_unique<FluidSynthBackend>()),
      alsa_(std::make_unique<RtMidiBackend>()),
      recorder_(std::make_unique<MidiRecorderBackend>()) {
  // The order locate and count walk; moving an entry renumbers every device after it.
  order_ = {synth_.get(), alsa_.get(), recorder_.get()};
}

SystemMidiDevices::~SystemMidiDevices() {
  // Closing what is still open writes a pending recording and releases
  // ports. Nothing is left to do with a failure here: a recording that
  // cannot be written says so itself.
  for (auto& s : slots_)
    if (s.backend != nullptr) static_cast<void>(s.backend->close(s.handle));
}

int SystemMidiDevices::count() const {
  int n = 0;
  for (auto* b : order_) n += b->portCount();
  return n;
}

// Port counts are asked at every call, so the numbering follows backends whose port lists change.
// Example with one synthesizer port and three ALSA ports: index 2 skips the synthesizer (2 - 1 =
// 1) and lands on ALSA port 1; index 5 runs past the recorder and gives null.
MidiOutBackend* SystemMidiDevices::locate(int index, int& port) const {
  if (index < 0) return nullptr;
  for (auto* b : order_) {
    const int n = b->portCount();
    if (index < n) {
      port = index;
      return b;
    }
    index -= n;
  }
  return nullptr;
}

std::string SystemMidiDevices::name(int index) const {
  int port = 0;
  auto* b = locate(index, port);
  return b != nullptr ? b->portName(port) : std::string();
}

MidiResult SystemMidiDevices::open(int index, MidiHandle& handle) {
  handle = 0;
  int port = 0;
  auto* b = locate(index, port);
  if (b == nullptr) return kMidiBadDevice;
  // The first free slot is found before the backend opens anything, so a full table returns
  // kMidiNoMemory without opening a port.
  int slot = 0;
  while (slot < kMaxOpen && slots_[static_cast<std::size_t>(slot)].backend != nullptr) ++slot;
  if (slot == kMaxOpen) return kMidiNoMemory;
  MidiHandle inner = 0;
  const MidiResult r = b->open(port, inner);
  if (r != kMidiOk) return r;
  slots_[static_cast<std::size_t>(slot)] = Slot{b, inner};
  // Plus one so that 0, the value set on every failure, never names a slot.
  handle = slot + 1;
  return kMidiOk;
}

MidiResult SystemMidiDevices::send(MidiHandle handle, std::uint32_t packed) {
  if (handle < 1 || handle > kMaxOpen) return kMidiInvalidHandle;
  const Slot& s = slots_[static_cast<std::size_t>(handle - 1)];
  if (s.backend == nullptr) return kMidiInvalidHandle;
  return s.backend->send(s.handle, packed);
}

MidiResult SystemMidiDevices::close(MidiHandle handle) {
  if (handle < 1 || handle > kMaxOpen) return kMidiInvalidHandle;
  Slot& s = slots_[static_cast<std::size_t>(handle - 1)];
  if (s.backend == nullptr) return kMidiInvalidHandle;
  const MidiResult r = s.backend->close(s.handle);
  // The slot is freed even when the backend's close fails, so the handle cannot be closed twice.
  s = Slot{};
  return r;
}

int SystemMidiDevices::outputLatencyMs(int index) const {
  int port = 0;
  // Only the synthesizer reports a latency; every other device and any bad index gives -1.
  return locate(index, port) == synth_.get() ? FluidSynthBackend::outputLatencyMs() : -1;
}

void SystemMidiDevices::preloadInstruments(int index, const std::vector<Instrument>& instruments) {
  int port = 0;
  if (locate(index, port) == synth_.get()) synth_->preloadInstruments(instruments);
}

void SystemMidiDevices::performanceStarts() { recorder_->startPerformance(); }

}  // namespace lyravo::midi
