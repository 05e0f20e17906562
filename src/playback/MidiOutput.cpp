#include "playback/MidiOutput.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

#include "state/AppSettings.h"
#include "state/ScreenState.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "base/TimeOfDay.h"
#include "song/Pitch.h"
#include "song/Song.h"
#include "song/SongSettings.h"
#include "song/SongTable.h"
#include "synth/Latency.h"

namespace lyravo::playback {

namespace {

using song::EventKind;
using song::ChannelLayout;

constexpr long kSustain = midi::kSustainPedal;
constexpr long kSostenuto = midi::kSostenutoPedal;
constexpr long kSoft = midi::kSoftPedal;

// The silent placeholder note of the song format.
constexpr long kPlaceholderNote = 1;
// Bank select: its two controllers, and the weight of the first.
constexpr long kBankSelectMsb = 0, kBankSelectLsb = 32, kBankMsbWeight = 128;
// The main volume of a channel the file never set.
constexpr long kGeneralMidiVolume = 100;

// Colours of the pedal indicators and of the drawn keys.
using namespace base::colours;
// Two strikes of one key closer than this alternate magenta and blue.
constexpr double kRestrikeSeconds = 0.4;

using midi::isNote;
using midi::isNoteOff;
using midi::isNoteOn;

bool isMelodyKind(EventKind k) { return song::isMelodyOn(k) || song::isMelodyOff(k); }
bool isAccompKind(EventKind k) { return song::isAccompOn(k) || song::isAccompOff(k); }
// Everything on one channel: the accompaniment lines marked as melody
// ("FA-m", "FA-") are played with the melody's velocity.
bool isOneChannelMelodyKind(EventKind k) {
  return isMelodyKind(k) || k == EventKind::AccompAsMelodyOn || k == EventKind::AccompWithMelodyOn ||
         k == EventKind::AccompAsMelodyOff || k == EventKind::AccompWithMelodyOff;
}
// The accompaniment notes counted in soundingAccomp: "FA", "FA+", "FA-".
bool isCountedAccompOn(EventKind k) { return song::isAccompOn(k) || k == EventKind::AccompWithMelodyOn; }
bool isCountedAccompOff(EventKind k) { return song::isAccompOff(k) || k == EventKind::AccompWithMelodyOff; }

}  // namespace

MidiOutput::MidiOutput(MidiOutputParts parts)
    : pause_([](std::chrono::microseconds d) { std::this_thread::sleep_for(d); }),
      song_(parts.song),
      settings_(parts.settings),
      app_(parts.app),
      routing_(parts.routing),
      screen_(parts.screen),
      devices_(parts.devices),
      display_(parts.display),
      clock_(&parts.clock) {
  for (auto& line : sentLog_) line.reserve(96);
  ResetNoteCounts();
}

// ---------------------------------------------------------------------------
// Opening and closing

std::string MidiOutput::DeviceEntry(int index) const {
  // The same text the set-up dialog lists, so that names compare alike.
  auto& devices = devices_;
  if (index < 0 || index >= devices.count()) return {};
  char number[16];
  std::snprintf(number, sizeof number, "%02d", index + 1);
  const std::string entry = std::string(number) + "    -    " + devices.name(index);
  return std::string(base::trimBlanks(entry));
}

// The device a slot plays on now: the one chosen, found again by its entry
// when the list changed since; a device that is gone leaves its notes to the
// first device (the built-in synthesizer) and is named in `gone`.
int MidiOutput::AvailableDevice(int index, const std::string& chosen, std::vector<std::string>& gone) const {
  const int count = devices_.count();
  const bool inList = index >= 0 && index < count;
  if (chosen.empty()) {
    if (inList || count < 1) return inList ? index : 0;
  } else {
    if (inList && DeviceEntry(index).substr(4) == chosen.substr(std::min<std::size_t>(4, chosen.size()))) return index;
    for (int i = 0; i < count; ++i) {
      if (DeviceEntry(i).substr(4) == chosen.substr(std::min<std::size_t>(4, chosen.size()))) return i;
    }
  }
  const std::string name = chosen.empty() ? DeviceEntry(index) : chosen;
  const std::string shown = name.empty() ? std::to_string(index + 1) : name;
  if (std::find(gone.begin(), gone.end(), shown) == gone.end()) gone.push_back(shown);
  return 0;
}

void MidiOutput::CloseAll() {
  auto& devices = devices_;
  // A device that does not close is given up all the same: its handle is
  // forgotten below, and the next start of play opens it afresh.
  if (outFAOpen_ == 1 && outFA_ != 0) static_cast<void>(devices.close(outFA_));
  outFA_ = 0;
  outFAOpen_ = 0;
  for (long slot = synth::kFirstSlot; slot <= synth::kLastSlot; ++slot) {
    if (staffOutOpen_(slot) == 1 && staffOut_(slot) != 0) static_cast<void>(devices.close(staffOut_(slot)));
  }
  // Shared slots hold copies of closed handles: clear them all, so that no
  // message goes to a handle that is no longer open.
  staffOut_.fill(0);
  staffOutOpen_.fill(0);
  currentOut_ = 0;
  lostHandle_ = 0;
}

void MidiOutput::Ouverture() {
  auto& app = app_;
  auto& routing = routing_;
  auto& devices = devices_;
  const long staffCount = song_.staffCount;

  // A stop that is still waiting to send its slow note-offs sends them now,
  // to the devices that played the notes, before they are closed.
  FinishSlowNoteOffs();
  // Whatever is open is closed, whichever routing opened it.
  CloseAll();
  routing.deviceCount = devices.count();
  std::vector<std::string> gone;

  if (app.twoSynthRouting) {
    if (routing.deviceCount < 1) {
      display_.noDevice();
    } else {
      if (app.deviceFA == -1) app.deviceFA = 0;
      app.deviceFA = AvailableDevice(app.deviceFA, routing.chosenFAName, gone);
      routing.deviceFAName = DeviceEntry(app.deviceFA);
      midi::MidiHandle h = 0;
      lastResult_ = devices.open(app.deviceFA, h);
      if (lastResult_ == midi::kMidiOk && h != 0) {
        outFA_ = h;
        outFAOpen_ = 1;
      }
      if (app.staffDevice[0] == -1) app.staffDevice[0] = 0;
      app.staffDevice[0] = AvailableDevice(app.staffDevice[0], routing.chosenDeviceName(0), gone);
      routing.staffDeviceName(0) = DeviceEntry(app.staffDevice[0]);
      if (routing.staffDeviceName(0) == routing.deviceFAName) {
        // One synthesizer plays both parts: there is no latency between them.
        // The notes the compensation moved for the latency in force go back
        // to their own lines with it: the scheduler now sends the melody at
        // its place, and a sub-event left over would play it a second time.
        staffOut_(0) = outFA_;
        if (settings_.synthLatencyMs != 0) synth::clearLatency(song_);
        settings_.synthLatencyMs = 0;
      } else {
        h = 0;
        lastResult_ = devices.open(app.staffDevice[0], h);
        if (lastResult_ == midi::kMidiOk && h != 0) {
          staffOut_(0) = h;
          staffOutOpen_(0) = 1;
        }
      }
    }
  } else {
    const long last = std::min<long>(staffCount, synth::kLastSlot);
    for (long i = 1; i <= last; ++i) {
      const int device = AvailableDevice(app.staffDevice[static_cast<int>(i)], routing.chosenDeviceName(i), gone);
      app.staffDevice[static_cast<int>(i)] = device;
      routing.staffDeviceName(i) = DeviceEntry(device);
      if (staffOut_(i) != 0) continue;  // shares a device opened by an earlier slot
      midi::MidiHandle h = 0;
      lastResult_ = devices.open(device, h);
      if (lastResult_ != midi::kMidiOk || h == 0) continue;
      staffOut_(i) = h;
      staffOutOpen_(i) = 1;
      for (long j = i + 1; j <= std::min<long>(staffCount + 2, synth::kLastSlot); ++j) {
        if (staffOut_(j) == 0 && app.staffDevice[static_cast<int>(j)] == device) staffOut_(j) = h;
      }
    }
  }

  // Said once per opening, whatever the number of staves on the missing device.
  for (const auto& entry : gone) display_.deviceGone(entry);
  JournalDeviceLines();
  ResetNoteCounts();

  // Initial programs.
  if (settings_.organMode) {
    // The Decap organ's fixed registers: Pan Flute and Recorder.
    long s = midi::programChange(2), p = 75, z = 0;
    EnvoyerMidi(s, p, z);
    s = midi::programChange(3), p = 74, z = 0;
    EnvoyerMidi(s, p, z);
  }
  filePrograms_.clear();
  filePedalsDown_.clear();
  std::fill(fileNoteCounts_.begin(), fileNoteCounts_.end(), 0);
  if (app.twoSynthRouting) {
    // The organ refuses program changes: its registers were just chosen.
    if (!settings_.organMode) SendLayoutPrograms();
    // An imported file's volumes are its own, scaled: SendFileState sends them.
    if (settings_.volumesSet && song_.midiParts.empty()) SendLayoutVolumes();
  } else {
    const auto& r = routing;
    const long savedStaff = currentStaff_;
    const int lastStaff = app.overflowNotesOn ? synth::kMaxStaffNumber : 100;
    for (int j = 1; j <= lastStaff; ++j) {
      if (r.staffSide(j) < 1) continue;
      // One program per pedal group: the staves of a group share a channel.
      bool groupSeen = false;
      for (int k = 1; k < j && !groupSeen; ++k) {
        groupSeen = r.staffSide(k) >= 1 && r.pedalGroup(k) == r.pedalGroup(j);
      }
      if (groupSeen) continue;
      const long slot = song::slotOfStaff(song_, j);
      const int channel = r.staffChannel(j);
      const long program = r.staffProgram(j) - 1;
      if (slot == song::kNoSlot || channel < 1 || channel > 16 || program < 0 || program > 127) continue;
      programToStaff(slot, channel - 1, program);
    }
    currentStaff_ = savedStaff;
  }
  SendFileState();
}

void MidiOutput::PreloadInstruments() {
  const auto& app = app_;
  const auto& st = settings_;
  std::vector<std::pair<int, std::vector<midi::Instrument>>> perDevice;
  auto add = [&perDevice](int device, midi::Instrument instrument) {
    if (device < 0 || instrument.program < 0 || instrument.program > 127) return;
    auto it = std::find_if(perDevice.begin(), perDevice.end(), [device](const auto& d) { return d.first == device; });
    if (it == perDevice.end()) it = perDevice.insert(perDevice.end(), {device, {}});
    if (std::find(it->second.begin(), it->second.end(), instrument) == it->second.end()) it->second.push_back(instrument);
  };
  if (app.twoSynthRouting) {
    // Both devices may get either channel, depending on the layout.
    const midi::Instrument layouts[] = {{0, st.programAllOn1},  {1, st.programAllOn2},  {0, st.programAccpt1},
                                        {1, st.programMelody2}, {0, st.programMelody1}, {1, st.programAccpt2}};
    const int devices[] = {app.deviceFA == -1 ? 0 : app.deviceFA, app.staffDevice[0] == -1 ? 0 : app.staffDevice[0]};
    for (const int device : devices) {
      if (st.organMode) continue;  // the organ keeps its own registers
      for (const auto& instrument : layouts) add(device, instrument);
    }
  } else {
    const auto& r = routing_;
    const int lastStaff = app.overflowNotesOn ? synth::kMaxStaffNumber : 100;
    for (int j = 1; j <= lastStaff; ++j) {
      if (r.staffSide(j) < 1) continue;
      const long slot = song::slotOfStaff(song_, j);
      if (slot < synth::kFirstSlot || slot > synth::kLastSlot) continue;
      add(app.staffDevice[static_cast<int>(slot)], {r.staffChannel(j) - 1, r.staffProgram(j) - 1});
    }
  }
  for (const auto& [device, instruments] : perDevice) devices_.preloadInstruments(device, instruments);
}

void MidiOutput::FermerSynthe() {
  AfterSlowNoteOffs([this] { CloseAll(); });
}

bool MidiOutput::DevicesOpen() const {
  if (outFAOpen_ == 1) return true;
  for (long slot = synth::kFirstSlot; slot <= synth::kLastSlot; ++slot) {
    if (staffOutOpen_(slot) == 1) return true;
  }
  return false;
}

void MidiOutput::SendLayoutPrograms() {
  const auto& st = settings_;
  // An imported file's channels play the file's own programs (SendFileState).
  if (!song_.midiParts.empty()) return;
  auto program = [this](long status, int value) {
    if (value < 0 || value > 127) return;
    long s = status, p = value, z = 0;
    EnvoyerMidi(s, p, z);
  };
  switch (st.channelLayout) {
    case ChannelLayout::AllOn1: program(midi::programChange(0), st.programAllOn1); break;
    case ChannelLayout::AllOn2: program(midi::programChange(1), st.programAllOn2); break;
    case ChannelLayout::Accpt1:
      program(midi::programChange(0), st.programAccpt1);
      program(midi::programChange(1), st.programMelody2);
      break;
    case ChannelLayout::Accpt2:
      program(midi::programChange(0), st.programMelody1);
      program(midi::programChange(1), st.programAccpt2);
      break;
    default: break;
  }
}

void MidiOutput::SendLayoutVolumes() {
  const auto& st = settings_;
  if (!song_.midiParts.empty()) {
    // The main volume scales what the file set on each of its channels.
    SendFileVolumes(true);
    return;
  }
  auto volume = [this](long status, const std::string& text) {
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || value < 1 || value > 127) return;
    long s = status, c = kMainVolume, v = value;
    EnvoyerMidi(s, c, v);
  };
  switch (st.channelLayout) {
    case ChannelLayout::AllOn1: volume(midi::controlChange(0), st.volumeSingleText); break;
    case ChannelLayout::AllOn2: volume(midi::controlChange(1), st.volumeSingleText); break;
    case ChannelLayout::Accpt1:
    case ChannelLayout::Accpt2:
      volume(midi::controlChange(0), st.volumeChannel1Text);
      volume(midi::controlChange(1), st.volumeChannel2Text);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Note counts

void MidiOutput::ResetNoteCounts() {
  // Per-staff routing counts per slot 0..staffCount; two-synthesizer routing
  // uses slot 0 alone (channels 1 and 2, and the overflow notes' 8 and 9).
  countSlots_ = app_.twoSynthRouting
                    ? 1
                    : static_cast<int>(std::clamp<long>(song_.staffCount, 0, synth::kLastSlot)) + 1;
  const std::size_t size = static_cast<std::size_t>(countSlots_) * 16 * 128;
  noteOnCount_.assign(size, 0);
  noteOnFlag_.assign(size, 0);
}

bool MidiOutput::Counted(long channel) const {
  // Two synthesizers play channels 1 and 2, and the overflow notes on the
  // electronic organ's channels, which must be released at a stop as well.
  if (!app_.twoSynthRouting) return channel >= 0 && channel < 16;
  return channel == 0 || channel == 1 || channel == kOverflowLowChannel || channel == kOverflowHighChannel;
}

void MidiOutput::clearSounding() {
  soundingChannel1_.fill(0);
  soundingChannel2_.fill(0);
  soundingAccomp_.fill(0);
}

void MidiOutput::ClearNoteCounts() {
  std::fill(noteOnCount_.begin(), noteOnCount_.end(), 0);
  std::fill(noteOnFlag_.begin(), noteOnFlag_.end(), 0);
}

std::size_t MidiOutput::CountIndex(long slot, long channel, long note) const {
  return (static_cast<std::size_t>(slot) * 16 + static_cast<std::size_t>(channel)) * 128 +
         static_cast<std::size_t>(note);
}

int MidiOutput::noteOnCount(int slot, int channel, int note) const {
  if (slot < 0 || slot >= countSlots_ || channel < 0 || channel > 15 || note < 0 || note > 127) return 0;
  return noteOnCount_[CountIndex(slot, channel, note)];
}

bool MidiOutput::noteOnFlag(int slot, int channel, int note) const {
  if (slot < 0 || slot >= countSlots_ || channel < 0 || channel > 15 || note < 0 || note > 127) return false;
  return noteOnFlag_[CountIndex(slot, channel, note)] != 0;
}

void MidiOutput::CountSent(long status, long note) {
  if (countingOff_ || note <= 1 || note > 127) return;
  const long channel = status & 15;
  long slot = 0;
  if (app_.twoSynthRouting) {
    if (!Counted(channel)) return;
  } else {
    slot = currentStaff_;
    if (slot < 0 || slot >= countSlots_) return;
  }
  const std::size_t i = CountIndex(slot, channel, note);
  if (isNoteOn(status)) {
    if (noteOnCount_[i] < 0xFFFF) ++noteOnCount_[i];
    noteOnFlag_[i] = 1;
  } else if (noteOnCount_[i] >= 1) {
    --noteOnCount_[i];
  }
}

void MidiOutput::UpdateSounding(long status, long note) {
  if (note < 1 || note > 127) return;
  const auto n = static_cast<std::size_t>(note);
  EventKind kind = EventKind::None;
  const auto& song = song_;
  if (song.currentLine >= 1 && song.currentLine < static_cast<long>(song.events.size())) {
    kind = song.at(song.currentLine).kind.code();
  }
  switch (status) {
    case midi::noteOn(0):
      ++soundingChannel1_[n];
      if (isCountedAccompOn(kind)) ++soundingAccomp_[n];
      break;
    case midi::noteOn(1): ++soundingChannel2_[n]; break;
    case midi::noteOff(0):
      if (soundingChannel1_[n] >= 1) --soundingChannel1_[n];
      if (isCountedAccompOff(kind) && soundingAccomp_[n] >= 1) --soundingAccomp_[n];
      break;
    case midi::noteOff(1):
      if (soundingChannel2_[n] >= 1) --soundingChannel2_[n];
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Sending

void MidiOutput::UpdatePedalIndicators(long controller, long value) {
  const bool down = value >= midi::kPedalDownFrom;
  switch (controller) {
    case kSustain: sustainDown_ = down; break;
    case kSostenuto: sostenutoDown_ = down; break;
    case kSoft: softDown_ = down; break;
    default: return;
  }
  showAfterNotes([this, controller, down] { display_.pedalShown(controller, down); });
}

void MidiOutput::showAfterNotes(std::function<void()> show) {
  if (holdDisplays_) {
    heldDisplays_.push_back(std::move(show));
  } else if (show) {
    show();
  }
}

void MidiOutput::showHeldDisplays() {
  holdDisplays_ = false;
  // A display may ask for another (shown at once now): the list is taken first.
  std::vector<std::function<void()>> held;
  held.swap(heldDisplays_);
  for (auto& show : held) {
    if (show) show();
  }
}

// The octave shifts belong to the parts, melody and accompaniment: the
// layout says which channel carries which part, and with everything on one
// channel the line being sent tells (its accompaniment kinds follow the
// accompaniment; the melody, the accompaniment played with it and whatever
// is not a song note follow the melody). Choosing by channel alone would give
// the accompaniment the melody's shift when the layout puts it on channel 2.
int MidiOutput::OctaveOf(long status) const {
  const auto& settings = settings_;
  const bool channel1 = status == midi::noteOn(0) || status == midi::noteOff(0);
  switch (settings.channelLayout) {
    case ChannelLayout::Accpt2: return channel1 ? settings.melodyOctave : settings.accompOctave;
    case ChannelLayout::AllOn1:
    case ChannelLayout::AllOn2: {
      const auto& song = song_;
      const bool accompLine = song.currentLine >= 1 && song.currentLine < static_cast<long>(song.events.size()) &&
                              isAccompKind(song.at(song.currentLine).kind.code());
      return accompLine ? settings.accompOctave : settings.melodyOctave;
    }
    default: return channel1 ? settings.accompOctave : settings.melodyOctave;
  }
}

void MidiOutput::LightKey(long status, long note, long velocity) {
  if (!display_.keyboardsShown()) return;
  const bool organ = settings_.organMode;
  int keyboard = 0;
  // Channel 1 lights the first keyboard, channel 2 the second; the organ
  // plays them on channels 3 and 4.
  if (status == midi::noteOn(0) || status == midi::noteOff(0) ||
      (organ && (status == midi::noteOn(2) || status == midi::noteOff(2)))) {
    keyboard = 1;
  } else if (status == midi::noteOn(1) || status == midi::noteOff(1) ||
             (organ && (status == midi::noteOn(3) || status == midi::noteOff(3)))) {
    keyboard = 2;
  } else {
    return;
  }
  const long key = song::CalculerNoteClaviers(note);
  if (key == 0) return;
  // A note-on of velocity 0 ends the note on every synthesizer: the key is
  // put out, not lit for a note that does not sound.
  const bool strike = isNoteOn(status) && velocity > 0;
  const bool white = key > 0;
  const auto index = static_cast<std::size_t>(white ? key : -key);
  double& stamp = keyStrikeTime_[static_cast<std::size_t>(keyboard - 1)][white ? 0 : 1][index];
  const double t = clock_->secondsSinceMidnight();
  unsigned colour;
  if (strike) {
    // A quick second strike shows in blue, so that repeated notes are seen.
    if (t - std::abs(stamp) < kRestrikeSeconds && stamp < 0) {
      colour = kBlue;
      stamp = t;
    } else {
      colour = kMagenta;
      stamp = -t;
    }
  } else {
    stamp = stamp < 0 ? -t : t;
    const bool reference = white && song::isReferenceNote(keyboard, note);
    colour = reference ? kCyan : (white ? kWhite : kBlack);
  }
  showAfterNotes([this, keyboard, key, colour] { display_.paintKey(keyboard, static_cast<int>(key), colour); });
}

int MidiOutput::SendWithRetry(midi::MidiHandle handle, std::uint32_t packed) {
  auto& devices = devices_;
  auto attempt = [&] {
    const int r = devices.send(handle, packed);
    // The recorder kept the message even though its file could not be
    // written: sending it again would record it twice.
    return r == midi::kMidiWriteFailed ? static_cast<int>(midi::kMidiOk) : r;
  };
  // A device that lost the previous message gets one try without waiting.
  const bool lostBefore = handle == lostHandle_;
  int result;
  try {
    result = attempt();
    if (result != midi::kMidiOk && result != midi::kMidiNotReady && !lostBefore) {
      pause_(kErrorPause);
      result = attempt();
    }
    for (int sends = 1; result == midi::kMidiNotReady && sends < kNotReadySends && !lostBefore; ++sends) {
      pause_(kNotReadyPause);
      result = attempt();
    }
  } catch (...) {
    // A device that throws is not asked again for this message.
    if (!lostBefore) pause_(kErrorPause);
    result = midi::kMidiInvalidHandle;
  }
  if (result != midi::kMidiOk) {
    lostHandle_ = handle;
  } else if (lostBefore) {
    lostHandle_ = 0;
  }
  return result;
}

void MidiOutput::EnvoyerMidi(long& message, long& data1, long& data2) {
  const auto& app = app_;
  const auto& settings = settings_;
  long status = message;

  // The placeholder note of the song format is never released.
  if (isNoteOff(status) && data1 == kPlaceholderNote) return;

  if (midi::isControlChange(status)) {
    UpdatePedalIndicators(data1, data2);
    if (data1 == kSustain && settings.pseudoPedalOn) return;
  }

  // AllNoteOff releases the notes exactly as they were counted, which is
  // after the octave shift and overflow transposition: shifting them again
  // would release the wrong keys.
  const bool transform = !countingOff_;

  // Overflow class: notes the organ's pipes cannot play.
  enum class Overflow { None, A1, A2, B1, B2 } overflow = Overflow::None;
  bool overflowOff = false;
  if (transform && app.overflowNotesOn) {
    const bool channel1 = status == midi::noteOn(0) || status == midi::noteOff(0);
    const bool channel2 = status == midi::noteOn(1) || status == midi::noteOff(1);
    if (channel1 && data1 < 36) overflow = Overflow::A1;
    if (channel1 && data1 > 96) overflow = Overflow::B1;
    if (channel2 && data1 < 48) overflow = Overflow::A2;
    if (channel2 && data1 > 96) overflow = Overflow::B2;
    overflowOff = status == midi::noteOff(0) || status == midi::noteOff(1);
  }

  if (isNote(status) && data1 > 127) return;

  if (transform && !keepPitch_ &&
      (status == midi::noteOn(0) || status == midi::noteOff(0) || status == midi::noteOn(1) ||
       status == midi::noteOff(1))) {
    data1 += 12L * OctaveOf(status);
  }

  LightKey(status, data1, data2);

  if (overflow != Overflow::None) {
    const bool low = overflow == Overflow::A1 || overflow == Overflow::A2;
    if (low) {
      status = overflowOff ? midi::noteOff(kOverflowLowChannel) : midi::noteOn(kOverflowLowChannel);
      const long extra = app.organBassFeet == 32 ? 12 : 0;
      data1 += (overflow == Overflow::A1 ? 12 : 24) + extra;
    } else {
      status = overflowOff ? midi::noteOff(kOverflowHighChannel) : midi::noteOn(kOverflowHighChannel);
      data1 -= app.organTrebleFeet == 2 ? 24 : 12;
    }
  }

  // A shifted note that left the MIDI range cannot be played.
  if (isNote(status) && (data1 < 0 || data1 > 127)) return;

  // Device choice.
  const long counted = status;  // counts are kept before the organ move
  midi::MidiHandle out;
  if (!app.twoSynthRouting) {
    out = staffOut_(currentStaff_);
  } else if (!settings.organMode) {
    // Channel 2 and channel 10 go to the melody device, everything else to
    // the accompaniment device.
    switch (status) {
      case midi::noteOff(1): case midi::noteOn(1): case midi::controlChange(1): case midi::programChange(1):
      case midi::noteOff(9): case midi::noteOn(9):
        out = staffOut_(0);
        break;
      default: out = outFA_; break;
    }
  } else {
    // The organ: channels 1 and 2 move to 3 and 4 of the accompaniment
    // device. The electronic organ on the melody device plays the overflow
    // notes on the channels its labels name, 8 and 9: both leave there as
    // they are, the note-offs of a silencing alike, so that no overflow
    // note ends up on the pipes or on the drum channel. Other notes of
    // channels 9 and 10 move up one channel on the melody device.
    switch (status) {
      case midi::noteOff(0): case midi::noteOn(0): case midi::controlChange(0): case midi::programChange(0):
      case midi::noteOff(1): case midi::noteOn(1): case midi::controlChange(1): case midi::programChange(1):
        status += 2;
        out = outFA_;
        break;
      case midi::noteOff(kOverflowLowChannel): case midi::noteOn(kOverflowLowChannel):
        out = staffOut_(0);
        break;
      case midi::noteOff(kOverflowHighChannel): case midi::noteOn(kOverflowHighChannel):
        if (overflow == Overflow::None && !countingOff_) status += 1;
        out = staffOut_(0);
        break;
      case midi::noteOff(9): case midi::noteOn(9):
        status += 1;
        out = staffOut_(0);
        break;
      default: out = outFA_; break;
    }
  }
  currentOut_ = out;

  if (out != 0) {
    lastResult_ = SendWithRetry(out, midi::packShortMessage(static_cast<int>(status), static_cast<int>(data1),
                                                           static_cast<int>(data2)));
    if (lastResult_ == midi::kMidiOk && isNote(counted)) CountSent(counted, data1);
  }
  UpdateSounding(counted, data1);
  WriteJournal(status, data1, data2, out);
}

void MidiOutput::sendToStaff(long slot, long status, long data1, long data2) {
  currentStaff_ = slot;
  EnvoyerMidi(status, data1, data2);
}

void MidiOutput::playNote(long channel, long note, long velocity) {
  long status = midi::noteOn(channel);
  EnvoyerMidi(status, note, velocity);
}

void MidiOutput::releaseNote(long channel, long note, long velocity) {
  long status = midi::noteOff(channel);
  EnvoyerMidi(status, note, velocity);
}

void MidiOutput::programToStaff(long slot, long channel, long program) {
  sendToStaff(slot, midi::programChange(channel), program, 0);
}

void MidiOutput::allNotesOffToStaff(long slot, long channel) {
  const long saved = currentStaff_;
  sendToStaff(slot, midi::controlChange(channel), midi::kAllNotesOff, 0);
  currentStaff_ = saved;
}

// ---------------------------------------------------------------------------
// The note of the current line

const song::Event* MidiOutput::CurrentLine() const {
  const auto& song = song_;
  const long line = song.currentLine;
  if (line < 1 || line > song.eventCount || line >= static_cast<long>(song.events.size())) return nullptr;
  return &song.at(line);
}

void MidiOutput::PassSection(EventKind kind) {
  auto& song = song_;
  if (song.currentSection < song.sectionCount) ++song.currentSection;
  if (kind == EventKind::Phrase) {
    song.shownSection = song.currentSection;
    // Several markers passed in one step refresh the position once.
    if (!positionDisplayPending_) {
      positionDisplayPending_ = true;
      showAfterNotes([this] {
        positionDisplayPending_ = false;
        if (PointAJour_) PointAJour_();
      });
    }
  }
}

void MidiOutput::passSectionMarker() {
  const song::Event* line = CurrentLine();
  if (line == nullptr || !song::isSectionMarker(line->kind.code())) return;
  PassSection(line->kind.code());
}

void MidiOutput::EmettreMidi(long noteStatus) {
  const auto& song = song_;
  const auto& settings = settings_;
  const auto& app = app_;
  const song::Event* line = CurrentLine();
  if (line == nullptr) return;
  const song::Event& e = *line;
  const EventKind kind = e.kind.code();
  const bool audio = settings.playMode.code() == song::PlayMode::Audio;

  // In audio play the recording sings the melody.
  if (audio && song::isMelodyOn(kind)) return;

  if (song::isSectionMarker(kind)) {
    PassSection(kind);
    return;
  }
  if (song::isChannelMessage(kind)) {
    EmitChannelMessage(e);
    return;
  }
  // A file's note keeps its channel and program whatever the layout.
  if (e.channel > 0 && app.twoSynthRouting && !referenceTone_) {
    EmitFileNote(e, kind, noteStatus);
    return;
  }
  // The drums are never transposed: their note numbers name drums.
  const bool drums = e.channel == song::kDrumChannel;

  long note = e.note + (drums ? 0 : settings.transposition);
  // While the transposition panel sounds its reference tone (step state 11),
  // the note is the one chosen in its list: middle C for the value 0.
  if (referenceTone_) note = display_.referenceToneNote();

  if (note >= 1) {
    const bool silent = e.velocity < 1 || e.note == kPlaceholderNote || note == kPlaceholderNote;
    auto mapFM = [&](long i) { return song.velocityMapFM[static_cast<std::size_t>(std::clamp<long>(i, 1, 127))]; };
    auto mapFA = [&](long i) { return song.velocityMapFA[static_cast<std::size_t>(std::clamp<long>(i, 1, 127))]; };
    auto melodyTwoChannels = [&]() -> long { return silent ? 0 : mapFM(std::min<long>(e.velocity + settings.velocityOffset, 127)); };
    auto melodyOneChannel = [&]() -> long { return silent ? 0 : std::max<long>(0, mapFM(e.velocity) + settings.velocityOffset); };
    auto accompaniment = [&]() -> long { return silent ? 0 : mapFA(e.velocity); };

    long c = 0;
    long v = 0;
    long status = noteStatus;
    const ChannelLayout layout = settings.channelLayout;
    const bool accompOnly = song::accompanimentOnly(settings.playMode.code());
    if (!app.twoSynthRouting) {
      v = accompaniment();
      currentStaff_ = song::slotOfStaff(song, e.staff);
    } else if (song::oneChannel(layout)) {
      const long cOne = layout == ChannelLayout::AllOn2 ? 1 : 0;
      if (!accompOnly && screen_.screenState != state::screen::kListening) {
        if (isOneChannelMelodyKind(kind)) {
          c = cOne;
          v = melodyOneChannel();
        } else if (isAccompKind(kind)) {
          c = cOne;
          v = accompaniment();
        }
      } else {
        // A plain fixed velocity; the placeholder stays silent. The channel
        // is the layout's one channel, where its program was sent.
        c = cOne;
        v = silent ? 0 : 65;
      }
    } else {
      // Two channels; a layout that is none of the four plays everything on channel 1.
      const long cMelody = layout == ChannelLayout::Accpt1 ? 1 : 0;
      const long cAccomp = layout == ChannelLayout::Accpt2 ? 1 : 0;
      if (!accompOnly) {
        if (isMelodyKind(kind)) {
          c = cMelody;
          v = melodyTwoChannels();
        } else if (isAccompKind(kind)) {
          c = cAccomp;
          v = accompaniment();
        }
      } else {
        c = cAccomp;
        v = accompaniment();
      }
    }
    // The trill accent strengthens notes that a soft touch would lose; a
    // silent note stays silent.
    if (app.accentTrillsOn && v > 0 && (e.extras().trillMark == "D" || e.extras().trillMark == "F" || e.extras().trillMark == "A")) v += e.extras().trillValue;
    if (v > 127) v = 50;
    status += c;
    long n = note;
    keepPitch_ = drums;
    EnvoyerMidi(status, n, v);
    keepPitch_ = false;
  }

  if (app.accentTrillsOn) {
    if (e.extras().softMark == "P") {
      EnvoyerPedale(kSoft, 127);
      trillSoftDown_ = true;
    } else if (e.extras().trillMark == "F") {
      EnvoyerPedale(kSoft, 0);
      trillSoftDown_ = false;
    }
  }
}

// ---------------------------------------------------------------------------
// The lines of an imported MIDI file

int MidiOutput::MelodyStaff() const {
  const auto& song = song_;
  if (song.musicianPart < 1 || song.musicianPart > static_cast<int>(song.midiParts.size())) return -1;
  return song.midiParts[static_cast<std::size_t>(song.musicianPart - 1)].staff;
}

midi::MidiHandle MidiOutput::FileHandle(long staff) const {
  if (!app_.twoSynthRouting) return staffOut_(song::slotOfStaff(song_, staff));
  return staff == MelodyStaff() ? staffOut_(0) : outFA_;
}

long MidiOutput::ScaledFileVolume(long value) const {
  const ChannelLayout layout = settings_.channelLayout;
  const bool oneChannel = song::oneChannel(layout);
  long master = base::leadingNumber(oneChannel ? settings_.volumeSingleText : settings_.volumeChannel1Text);
  if (master < 1 || master > 127) master = 127;
  return std::clamp<long>((value * master + 63) / 127, 0, 127);
}

void MidiOutput::SendFileMessage(midi::MidiHandle handle, long status, long data1, long data2) {
  if (handle != 0) {
    lastResult_ = SendWithRetry(handle, midi::packShortMessage(static_cast<int>(status), static_cast<int>(data1),
                                                              static_cast<int>(data2)));
  }
  currentOut_ = handle;
  const bool sent = handle != 0 && lastResult_ == midi::kMidiOk;
  if (sent && midi::isControlChange(status) && (data1 == kSustain || data1 == kSostenuto || data1 == kSoft)) {
    // The file's own pedals are released by a silencing too.
    auto same = [&](const HeldPedal& p) { return p.handle == handle && p.status == status && p.controller == data1; };
    std::erase_if(filePedalsDown_, same);
    if (data2 >= midi::kPedalDownFrom) filePedalsDown_.push_back({handle, status, data1});
  }
  WriteJournal(status, data1, data2, handle);
}

void MidiOutput::SendFileProgram(midi::MidiHandle handle, int channel, int program, int bank) {
  if (handle == 0 || program < 0 || program > 127 || channel < 1 || channel > 16) return;
  for (const ChannelProgram& p : filePrograms_) {
    if (p.handle == handle && p.channel == channel) {
      if (p.program == program && p.bank == bank) return;
    }
  }
  std::erase_if(filePrograms_, [&](const ChannelProgram& p) { return p.handle == handle && p.channel == channel; });
  filePrograms_.push_back({handle, channel, program, bank});
  const long c = channel - 1;
  if (bank >= 0) {
    SendFileMessage(handle, midi::controlChange(c), kBankSelectMsb, bank / kBankMsbWeight);
    SendFileMessage(handle, midi::controlChange(c), kBankSelectLsb, bank % kBankMsbWeight);
  }
  SendFileMessage(handle, midi::programChange(c), program, 0);
}

void MidiOutput::EmitFileNote(const song::Event& e, EventKind kind, long noteStatus) {
  const auto& settings = settings_;
  const auto& song = song_;
  const bool on = isNoteOn(noteStatus);
  const bool melody = isMelodyKind(kind);
  const bool drums = e.channel == song::kDrumChannel;
  long note = e.note;
  // The drums stay where the file has them: their note numbers name drums.
  if (!drums) note += settings.transposition + 12L * (melody ? settings.melodyOctave : settings.accompOctave);
  if (note < 0 || note > 127) return;
  long v = 0;
  if (on && e.velocity >= 1) {
    v = song.velocityMapFA[static_cast<std::size_t>(std::clamp<long>(e.velocity, 1, 127))];
    v = std::clamp<long>(v, 1, 127);
  }
  const long channel = e.channel - 1;
  const midi::MidiHandle handle = melody ? staffOut_(0) : outFA_;
  if (on) SendFileProgram(handle, e.channel, e.program, e.bank);
  const long status = on ? midi::noteOn(channel) : midi::noteOff(channel);
  // The keyboards show the accompaniment on the first, the melody on the second.
  if (!drums) LightKey(on ? midi::noteOn(melody ? 1 : 0) : midi::noteOff(melody ? 1 : 0), note, v);
  SendFileMessage(handle, status, note, v);
  if (handle == 0 || lastResult_ != midi::kMidiOk || countingOff_) return;
  auto& count = fileNoteCounts_[(static_cast<std::size_t>(melody ? 1 : 0) * 16 + static_cast<std::size_t>(channel)) * 128 +
                                static_cast<std::size_t>(note)];
  if (on && v > 0) {
    if (count < 0xFFFF) ++count;
  } else if (count > 0) {
    --count;
  }
}

void MidiOutput::EmitChannelMessage(const song::Event& e) {
  if (e.channel < 1 || e.channel > 16) return;
  const auto& routing = routing_;
  const bool perStaff = !app_.twoSynthRouting;
  long channel = e.channel - 1;
  if (perStaff) {
    currentStaff_ = song::slotOfStaff(song_, e.staff);
    channel = routing.staffChannel(e.staff) - 1;
    if (channel < 0 || channel > 15) return;
  }
  const midi::MidiHandle handle = FileHandle(e.staff);
  switch (e.kind.code()) {
    case EventKind::ProgramChange: {
      if (perStaff) {
        // A staff the musician gave another instrument keeps it.
        const int part = song::partOfStaff(song_, static_cast<int>(e.staff));
        if (part == song::kNoPart) return;
        const int first = song_.midiParts[static_cast<std::size_t>(part - 1)].program;
        if (routing.staffProgram(e.staff) != std::max(first, 0) + 1) return;
      }
      SendFileProgram(handle, static_cast<int>(channel) + 1, e.program, e.bank);
      break;
    }
    case EventKind::ControlChange: {
      const long value = e.note == kMainVolume ? ScaledFileVolume(e.velocity) : e.velocity;
      SendFileMessage(handle, midi::controlChange(channel), e.note, value);
      break;
    }
    case EventKind::PitchBend:
      SendFileMessage(handle, midi::pitchBend(channel), e.velocity & 0x7F, (e.velocity >> 7) & 0x7F);
      break;
    default: break;
  }
}

// The file's channel state before the current line: the last program and
// main volume line of each channel.
namespace {
struct ChannelLines {
  std::array<const song::Event*, 17> program{}, volume{};
};
ChannelLines channelLinesBefore(const song::Song& song) {
  ChannelLines lines;
  const long upTo = std::clamp<long>(song.currentLine, 0, song.eventCount);
  for (long i = 1; i < upTo; ++i) {
    const song::Event& e = song.at(i);
    if (e.channel < 1 || e.channel > 16) continue;
    const EventKind k = e.kind.code();
    if (k == EventKind::ProgramChange) lines.program[static_cast<std::size_t>(e.channel)] = &e;
    else if (k == EventKind::ControlChange && e.note == MidiOutput::kMainVolume) lines.volume[static_cast<std::size_t>(e.channel)] = &e;
  }
  return lines;
}
}  // namespace

bool MidiOutput::FilePartRoute(const song::MidiPart& part, long& channel) {
  channel = part.channel;
  if (app_.twoSynthRouting) return true;
  const long slot = song::slotOfStaff(song_, part.staff);
  if (slot == song::kNoSlot || routing_.staffSide(part.staff) < 1) return false;
  currentStaff_ = slot;
  channel = routing_.staffChannel(part.staff);
  return channel >= 1 && channel <= 16;
}

void MidiOutput::SendFileState() {
  const auto& song = song_;
  if (song.midiParts.empty()) return;
  const ChannelLines before = channelLinesBefore(song);
  const long savedStaff = currentStaff_;
  for (const song::MidiPart& part : song.midiParts) {
    long channel = 0;
    if (!FilePartRoute(part, channel)) continue;
    // Per-staff routing sent each staff's own program at the opening; a
    // program the file changed since still applies where the musician
    // kept the file's instrument.
    if (!app_.twoSynthRouting && routing_.staffProgram(part.staff) != std::max(part.program, 0) + 1) continue;
    const song::Event* p = before.program[static_cast<std::size_t>(part.channel)];
    int program = p != nullptr ? p->program : part.program;
    // A melodic part the file gives no program plays the General MIDI
    // default, not what an earlier song left; the drums keep their kit.
    if (program < 0 && !part.drums()) program = 0;
    SendFileProgram(FileHandle(part.staff), static_cast<int>(channel), program, p != nullptr ? p->bank : part.bank);
  }
  currentStaff_ = savedStaff;
  SendFileVolumes(false);
}

void MidiOutput::SendFileVolumes(bool always) {
  const auto& song = song_;
  const ChannelLines before = channelLinesBefore(song);
  const long savedStaff = currentStaff_;
  for (const song::MidiPart& part : song.midiParts) {
    long channel = 0;
    if (!FilePartRoute(part, channel)) continue;
    const song::Event* v = before.volume[static_cast<std::size_t>(part.channel)];
    // A channel the file never set plays at the General MIDI volume.
    const long value = v != nullptr ? v->velocity : kGeneralMidiVolume;
    if (v == nullptr && !always && ScaledFileVolume(value) == value) continue;
    SendFileMessage(FileHandle(part.staff), midi::controlChange(channel - 1), kMainVolume, ScaledFileVolume(value));
  }
  currentStaff_ = savedStaff;
}

void MidiOutput::EnvoyerPedale(long controller, long value) {
  const auto& app = app_;
  long channel;
  if (!app.twoSynthRouting) {
    const auto& song = song_;
    const long slot = app.pedalStaff;
    if (slot < 1 || slot >= static_cast<long>(song.staffList.size())) return;
    const long staff = song.staffList[static_cast<std::size_t>(slot)];
    const int side = routing_.staffSide(staff);
    if (side != synth::kSideLeft && side != synth::kSideRight) return;
    channel = routing_.staffChannel(staff) - 1;
    if (channel < 0 || channel > 15) return;
    currentStaff_ = slot;
  } else {
    const ChannelLayout layout = settings_.channelLayout;
    channel = (layout == ChannelLayout::Accpt2 || layout == ChannelLayout::AllOn2) ? 1 : 0;
  }
  long status = midi::controlChange(channel), c = controller, v = value;
  EnvoyerMidi(status, c, v);
}

bool MidiOutput::pedalDown(long controller) const {
  switch (controller) {
    case kSustain: return sustainDown_;
    case kSostenuto: return sostenutoDown_;
    case kSoft: return softDown_;
    default: return false;
  }
}

void MidiOutput::pressPedal(long controller) {
  if (!pedalDown(controller)) EnvoyerPedale(controller, midi::kPedalDown);
}

void MidiOutput::releasePedal(long controller) {
  if (pedalDown(controller)) EnvoyerPedale(controller, midi::kPedalUp);
}

void MidiOutput::holdTrillSoftPedal() {
  pressPedal(kSoft);
  trillSoftDown_ = true;
}

void MidiOutput::filePedal(long controller, long value) {
  if (controller == 0 || (controller == kSoft && trillSoftDown_)) return;
  long status = midi::kControlChange, c = controller, v = value;
  EnvoyerMidi(status, c, v);
}

void MidiOutput::filePedalToStaff(long slot, long controller, long value) {
  currentStaff_ = slot;
  filePedal(controller, value);
}

// ---------------------------------------------------------------------------
// Silencing

void MidiOutput::AllNoteOff() {
  // A silencing whose slow note-offs still wait is finished first, with
  // what waits after it, so that silencings never overlap.
  FinishSlowNoteOffs();
  const bool perStaff = !app_.twoSynthRouting;
  const long savedStaff = currentStaff_;
  countingOff_ = true;

  // Every counted note-on gets its note-off.
  for (int slot = 0; slot < countSlots_; ++slot) {
    if (perStaff) currentStaff_ = slot;
    for (int channel = 0; channel < 16; ++channel) {
      if (!Counted(channel)) continue;
      for (int note = 2; note <= 127; ++note) {
        auto& count = noteOnCount_[CountIndex(slot, channel, note)];
        for (; count > 0; --count) {
          long s = midi::noteOff(channel), n = note, z = 0;
          EnvoyerMidi(s, n, z);
        }
      }
    }
  }

  // The file notes that went to their own channels, and the file's pedals.
  for (std::size_t side = 0; side < 2; ++side) {
    const midi::MidiHandle handle = side == 1 ? staffOut_(0) : outFA_;
    for (long channel = 0; channel < 16; ++channel) {
      for (long note = 0; note < 128; ++note) {
        auto& count = fileNoteCounts_[(side * 16 + static_cast<std::size_t>(channel)) * 128 + static_cast<std::size_t>(note)];
        for (; count > 0; --count) SendFileMessage(handle, midi::noteOff(channel), note, 0);
      }
    }
  }
  const std::vector<HeldPedal> pedals = filePedalsDown_;
  for (const HeldPedal& p : pedals) SendFileMessage(p.handle, p.status, p.controller, 0);
  filePedalsDown_.clear();

  countingOff_ = false;
  currentStaff_ = savedStaff;

  // Every note ever switched on is released once more after a pause, for
  // synthesizers that missed a note-off. One pause for the whole batch: a
  // pause per note would freeze the window for seconds after a long song.
  // The flags are cleared now, so that a note struck during the pause shows
  // as struck again.
  std::vector<SlowNoteOff> batch;
  for (int slot = 0; slot < countSlots_; ++slot) {
    for (int channel = 0; channel < 16; ++channel) {
      if (!Counted(channel)) continue;
      for (int note = 2; note <= 127; ++note) {
        auto& flag = noteOnFlag_[CountIndex(slot, channel, note)];
        if (flag == 0) continue;
        batch.push_back({slot, channel, note});
        flag = 0;
      }
    }
  }
  if (batch.empty()) {
    ReleasePedals();
    return;
  }
  slowNoteOffs_ = std::move(batch);
  slowWaiting_ = true;
  const unsigned generation = ++slowGeneration_;
  if (later_) {
    later_(kSlowNoteOffPause, [this, generation] {
      if (generation == slowGeneration_) FinishSlowNoteOffs();
    });
  } else {
    pause_(kSlowNoteOffPause);
    FinishSlowNoteOffs();
  }
}

void MidiOutput::FinishSlowNoteOffs() {
  if (!slowWaiting_) return;
  slowWaiting_ = false;
  const long savedStaff = currentStaff_;
  countingOff_ = true;
  for (const SlowNoteOff& off : slowNoteOffs_) {
    // Struck again since the silencing: that note sounds on purpose now.
    if (noteOnFlag(off.slot, off.channel, off.note)) continue;
    if (!app_.twoSynthRouting) currentStaff_ = off.slot;
    long s = midi::noteOff(off.channel), n = off.note, z = 0;
    EnvoyerMidi(s, n, z);
  }
  slowNoteOffs_.clear();
  countingOff_ = false;
  currentStaff_ = savedStaff;
  ReleasePedals();
  // What waited may silence again (a new batch): take the list first.
  auto waiting = std::move(afterSlow_);
  afterSlow_.clear();
  for (auto& action : waiting) {
    if (action) action();
  }
}

void MidiOutput::AfterSlowNoteOffs(std::function<void()> action) {
  if (!action) return;
  if (slowWaiting_) {
    afterSlow_.push_back(std::move(action));
  } else {
    action();
  }
}

void MidiOutput::ReleasePedals() {
  const bool perStaff = !app_.twoSynthRouting;
  const long savedStaff = currentStaff_;
  countingOff_ = true;
  // Pedals: released on channel 1 of the pedal staff's device, and on the
  // pedal target too when that is another channel, so that no pedal stays
  // down whichever channel pressed it.
  const auto& song = song_;
  long targetStatus = midi::controlChange(0);
  if (perStaff) {
    const long slot = app_.pedalStaff;
    if (slot >= 1 && slot < static_cast<long>(song.staffList.size())) {
      targetStatus = midi::controlChange(routing_.staffChannel(song.staffList[static_cast<std::size_t>(slot)]) - 1);
    }
  } else {
    const ChannelLayout layout = settings_.channelLayout;
    if (layout == ChannelLayout::Accpt2 || layout == ChannelLayout::AllOn2) targetStatus = midi::controlChange(1);
  }
  const struct {
    bool down;
    long controller;
  } pedals[] = {{sustainDown_, kSustain}, {sostenutoDown_, kSostenuto}, {softDown_, kSoft}};
  for (const auto& pedal : pedals) {
    if (!pedal.down) continue;
    if (perStaff) currentStaff_ = app_.pedalStaff;
    long s = midi::controlChange(0), c = pedal.controller, z = 0;
    EnvoyerMidi(s, c, z);
    if (targetStatus != midi::controlChange(0)) EnvoyerPedale(pedal.controller, 0);
  }
  countingOff_ = false;
  currentStaff_ = savedStaff;
}

// ---------------------------------------------------------------------------
// Journal

void MidiOutput::AppendJournal(const char* text, std::size_t length) {
  if (++sentLogIndex_ > kJournalSize) {
    sentLogWrapped_ = true;
    sentLogIndex_ = std::min(journalHeader_, kJournalSize - 1) + 1;
  }
  sentLog_[static_cast<std::size_t>(sentLogIndex_)].assign(text, length);
}

namespace {

// Numbers of journal lines carry a leading blank when not negative, like the
// listings musicians already read. to_chars instead of printf: this runs for
// every message sent.
char* putNumber(char* p, char* end, long long value) {
  if (value >= 0 && p < end) *p++ = ' ';
  return std::to_chars(p, end, value).ptr;
}

char* putText(char* p, char* end, std::string_view text) {
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(end - p));
  std::memcpy(p, text.data(), n);
  return p + n;
}

}  // namespace

void MidiOutput::WriteJournal(long status, long data1, long data2, midi::MidiHandle handle) {
  char line[128];
  char* const end = line + sizeof line;
  char* p = putNumber(line, end, song_.currentLine);
  p = putText(p, end, "  ");
  p = putNumber(p, end, status);
  p = putText(p, end, "  ");
  p = putNumber(p, end, data1);
  p = putText(p, end, "  ");
  p = putNumber(p, end, data2);
  p = putText(p, end, "  ");
  p = putNumber(p, end, static_cast<long long>(handle));
  p = putText(p, end, " T=");
  const double t = clock_->secondsSinceMidnight();
  if (t >= 0 && p < end) *p++ = ' ';
  p = std::to_chars(p, end, t, std::chars_format::general, 7).ptr;
  AppendJournal(line, static_cast<std::size_t>(p - line));
}

void MidiOutput::Journal(std::string_view text) { AppendJournal(text.data(), text.size()); }

void MidiOutput::JournalDeviceLines() {
  sentLogIndex_ = 0;
  sentLogWrapped_ = false;
  journalHeader_ = 0;
  char line[128];
  int n = std::snprintf(line, sizeof line, "Descripteur FA = %lld", static_cast<long long>(outFA_));
  AppendJournal(line, static_cast<std::size_t>(n));
  const long last = std::min<long>(song_.staffCount, synth::kLastSlot);
  for (long i = 0; i <= last; ++i) {
    n = std::snprintf(line, sizeof line, "N_MultiPiste = %ld  DescripteurFM() =  %lld", i,
                      static_cast<long long>(staffOut_(i)));
    AppendJournal(line, static_cast<std::size_t>(n));
  }
  journalHeader_ = sentLogIndex_;
}

void MidiOutput::ClearJournal() {
  for (auto& line : sentLog_) line.clear();
  sentLogIndex_ = 0;
  sentLogWrapped_ = false;
  journalHeader_ = 0;
}

const std::string& MidiOutput::sentLog(int index) const {
  static const std::string empty;
  if (index < 1 || index > kJournalSize) return empty;
  return sentLog_[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------
// Note names

void MidiOutput::NoteString(long note, std::string& klank) {
  if (note >= 128 || note < 0) return;
  klank = NoteString(note);
}

std::string MidiOutput::NoteString(long note) {
  if (note >= 128) return {};
  static const char* const kNames[12] = {"C/Do", "C/Do", "D/Re", "D/Re", "E/Mi", "F/Fa",
                                         "F/Fa", "G/Sol", "G/Sol", "A/La", "A/La", "B/Si"};
  if (note < 0) return {};
  const long p = note % 12;
  std::string name = kNames[p];
  if (p == 1 || p == 3 || p == 6 || p == 8 || p == 10) name += '#';
  name += std::to_string(note / 12);
  return name;
}

}  // namespace lyravo::playback
