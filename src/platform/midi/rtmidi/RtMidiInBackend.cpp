/*
 * Input through RtMidi, one port at a time. As on the output side, a lister made after the service
 * probe answers port queries. open makes a fresh RtMidiIn whose callback checks each short message
 * on RtMidi's thread and passes it straight to receiver_. The destructor closes any open port.
 */
#include "platform/midi/rtmidi/RtMidiInBackend.h"

#include "platform/midi/MidiOutDevices.h"
#include "platform/midi/SoundSystem.h"
#include "platform/midi/rtmidi/RtMidiBackend.h"
#include "platform/midi/smf/SmfFile.h"

namespace lyravo::midi {

RtMidiInBackend::RtMidiInBackend() : RtMidiInBackend(Options{}) {}

RtMidiInBackend::RtMidiInBackend(Options options) : options_(std::move(options)) {
  if (options_.api == RtMidi::UNIX_JACK) sound::forbidJackAutostart();
  if (!options_.skipProbe && !rtMidiServiceReachable(options_.api)) return;
  lister_ = makeIn();
}

RtMidiInBackend::~RtMidiInBackend() { close(); }

// Only the text is kept; unlike the output side there is no per-call flag.
void RtMidiInBackend::onError(RtMidiError::Type, const std::string& text, void* self) {
  static_cast<RtMidiInBackend*>(self)->lastError_ = text;
}

std::unique_ptr<RtMidiIn> RtMidiInBackend::makeIn() const {
  try {
    sound::QuietLibraries quiet;
    auto in = std::make_unique<RtMidiIn>(options_.api, options_.clientName);
    in->setErrorCallback(&RtMidiInBackend::onError, const_cast<RtMidiInBackend*>(this));
    return in;
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  return nullptr;
}

int RtMidiInBackend::portCount() const { return rtMidiPortCount(lister_.get(), lastError_); }

std::string RtMidiInBackend::portName(int port) const { return rtMidiPortName(lister_.get(), port, lastError_); }

// RtMidi's thread: short messages only, handed on at once.
void RtMidiInBackend::onMessage(double, std::vector<unsigned char>* bytes, void* self) {
  auto* me = static_cast<RtMidiInBackend*>(self);
  if (!bytes || bytes->empty()) return;
  const int n = smf::shortMessageDataBytes((*bytes)[0]);
  // Dropped: data bytes without a status, system exclusive and other messages with no short form,
  // and messages shorter than their status needs. Fields past n keep MidiInMessage's defaults.
  if ((*bytes)[0] < 0x80 || n < 0 || bytes->size() < static_cast<std::size_t>(1 + n)) return;
  MidiInMessage m;
  m.status = (*bytes)[0];
  if (n > 0) m.data1 = (*bytes)[1];
  if (n > 1) m.data2 = (*bytes)[2];
  me->receiver_(m);
}

MidiResult RtMidiInBackend::open(int port, Receiver receiver) {
  // Any port already open is closed first, so a failed open leaves none open.
  close();
  if (port < 0 || port >= portCount()) return kMidiBadDevice;
  auto in = makeIn();
  if (!in) return kMidiOpenFailed;
  // The receiver is in place before the callback is installed and the port opened, since messages
  // may arrive as soon as the port opens.
  receiver_ = std::move(receiver);
  try {
    in->setCallback(&RtMidiInBackend::onMessage, this);
    in->openPort(static_cast<unsigned>(port), options_.clientName + " pedal in");
  } catch (const std::exception& e) {
    lastError_ = e.what();
    receiver_ = nullptr;
    return kMidiOpenFailed;
  }
  // openPort may fail through the error callback without throwing.
  if (!in->isPortOpen()) {
    receiver_ = nullptr;
    return kMidiOpenFailed;
  }
  in_ = std::move(in);
  return kMidiOk;
}

void RtMidiInBackend::close() {
  if (!in_) return;
  try {
    // A failure to close is recorded, and the object is destroyed regardless.
    in_->closePort();
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  // Destroying the RtMidiIn stops its thread (ALSA) or its client (JACK):
  // only then may the receiver go.
  in_.reset();
  receiver_ = nullptr;
}

}  // namespace lyravo::midi
