/*
 * Output through RtMidi. The constructor probes the chosen service and, when it answers, keeps one
 * RtMidiOut just for listing ports. Each open creates another RtMidiOut in one of sixteen slots,
 * and the slot index plus one is the handle. Exceptions are caught and RtMidi's error callback
 * stores its text in lastError_, while errorSeen_ lets send notice a failure reported during its
 * own call.
 */
#include "platform/midi/rtmidi/RtMidiBackend.h"

#include "platform/midi/SoundSystem.h"
#include "platform/midi/smf/SmfFile.h"

namespace lyravo::midi {

// Services without a probe of their own are taken as present.
bool rtMidiServiceReachable(RtMidi::Api api) {
  switch (api) {
    case RtMidi::LINUX_ALSA:
      return sound::alsaSequencerPresent();
    case RtMidi::UNIX_JACK:
      return sound::jackServerRunning();
    default:
      return true;
  }
}

RtMidiBackend::RtMidiBackend() : RtMidiBackend(Options{}) {}

RtMidiBackend::RtMidiBackend(Options options) : options_(std::move(options)) {
  if (options_.api == RtMidi::UNIX_JACK) sound::forbidJackAutostart();
  // When the probe fails, lister_ stays null: portCount() is 0, every open returns kMidiBadDevice
  // and available() is false.
  if (!options_.skipProbe && !rtMidiServiceReachable(options_.api)) return;
  lister_ = makeOut();
}

RtMidiBackend::~RtMidiBackend() = default;

void RtMidiBackend::onError(RtMidiError::Type type, const std::string& text, void* self) {
  // Kept for diagnostics instead of printed (or thrown, for errors after
  // construction): the caller gets an error value.
  auto* me = static_cast<RtMidiBackend*>(self);
  // Set while the failing RtMidi call is still running, so send sees errorSeen_ as soon as
  // sendMessage returns.
  me->lastError_ = text;
  me->errorSeen_ = true;
}

std::unique_ptr<RtMidiOut> RtMidiBackend::makeOut() const {
  try {
    sound::QuietLibraries quiet;
    auto out = std::make_unique<RtMidiOut>(options_.api, options_.clientName);
    // The callback's user data is this object, so it must outlive every RtMidiOut it makes; they
    // all live in its own members.
    out->setErrorCallback(&RtMidiBackend::onError, const_cast<RtMidiBackend*>(this));
    return out;
  } catch (const RtMidiError& e) {
    lastError_ = e.getMessage();
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  return nullptr;
}

int rtMidiPortCount(RtMidi* lister, std::string& error) {
  if (!lister) return 0;
  try {
    // RtMidiError derives from std::exception, so this handler covers RtMidi's errors too.
    return static_cast<int>(lister->getPortCount());
  } catch (const std::exception& e) {
    error = e.what();
    return 0;
  }
}

std::string rtMidiPortName(RtMidi* lister, int port, std::string& error) {
  if (!lister || port < 0) return {};
  try {
    return lister->getPortName(static_cast<unsigned>(port));
  } catch (const std::exception& e) {
    error = e.what();
    return {};
  }
}

int RtMidiBackend::portCount() const { return rtMidiPortCount(lister_.get(), lastError_); }

std::string RtMidiBackend::portName(int port) const { return rtMidiPortName(lister_.get(), port, lastError_); }

MidiResult RtMidiBackend::open(int port, MidiHandle& handle) {
  handle = 0;
  if (port < 0 || port >= portCount()) return kMidiBadDevice;
  int slot = 0;
  while (slot < kMaxOpen && open_[static_cast<std::size_t>(slot)]) ++slot;
  if (slot == kMaxOpen) return kMidiNoMemory;
  auto out = makeOut();
  if (!out) return kMidiOpenFailed;
  try {
    lastError_.clear();
    out->openPort(static_cast<unsigned>(port), options_.clientName + " out");
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return kMidiOpenFailed;
  }
  // openPort can fail without throwing by reporting through the callback; this check catches that
  // case, and the unused RtMidiOut is destroyed on return.
  if (!out->isPortOpen()) return kMidiOpenFailed;
  open_[static_cast<std::size_t>(slot)] = std::move(out);
  handle = slot + 1;
  return kMidiOk;
}

MidiResult RtMidiBackend::send(MidiHandle handle, std::uint32_t packed) {
  const auto slot = static_cast<std::size_t>(handle - 1);
  // Handle 0 and handles above 16 are rejected before slot is read, so the value slot takes for
  // handle 0 is never used.
  if (handle < 1 || handle > kMaxOpen || !open_[slot]) return kMidiInvalidHandle;
  const auto status = static_cast<unsigned char>(packed & 0xFF);
  // 0xFF is "system reset" on a wire (only in files is it a meta event);
  // system exclusive cannot travel as a short message.
  const int n = status == 0xFF ? 0 : smf::shortMessageDataBytes(status);
  if (n < 0) return kMidiOk;
  // Data bytes are cut to 7 bits, and only 1 + n bytes go out, so unused trailing bytes are not
  // sent.
  const unsigned char bytes[3] = {status, static_cast<unsigned char>((packed >> 8) & 0x7F),
                                  static_cast<unsigned char>((packed >> 16) & 0x7F)};
  errorSeen_ = false;
  try {
    open_[slot]->sendMessage(bytes, static_cast<std::size_t>(1 + n));
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return kMidiNotReady;
  }
  // RtMidi reports a failed send through the error callback, not by throwing.
  return errorSeen_ ? kMidiNotReady : kMidiOk;
}

MidiResult RtMidiBackend::close(MidiHandle handle) {
  const auto slot = static_cast<std::size_t>(handle - 1);
  if (handle < 1 || handle > kMaxOpen || !open_[slot]) return kMidiInvalidHandle;
  open_[slot].reset();  // closes the port
  return kMidiOk;
}

}  // namespace lyravo::midi
