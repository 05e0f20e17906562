/*
 * Records outgoing MIDI in memory and writes it as a format 0 file. open starts a recording only
 * when no handle is open and nothing is pending, so messages left by a failed write carry on into
 * the next session. send drops silent note-offs using the sounding_ bitset and stamps the rest
 * relative to startMs_, and startPerformance moves that origin. The last close hands messages_ to
 * writeFile. Every handle is the value 1, and openCount_ tells how many are open.
 */
#include "platform/midi/recorder/MidiRecorderBackend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace lyravo::midi {

namespace {

// Handle of the one shared recording; any other value is not ours.
constexpr MidiHandle kRecorderHandle = 1;
// Enough for a long song without growing the buffer while playing.
constexpr std::size_t kReserveMessages = 1 << 16;

long steadyMs() {
  using namespace std::chrono;
  return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME puts recordings under the current folder.
  return (home != nullptr && *home != '\0') ? home : ".";
}

// Never overwrites an earlier recording: two recordings within one second
// get "-2", "-3"... before the extension.
std::string firstFreePath(const std::filesystem::path& wanted) {
  std::error_code ec;
  if (!std::filesystem::exists(wanted, ec)) return wanted.string();
  const auto stem = wanted.stem().string();
  const auto ext = wanted.extension().string();
  for (int i = 2; i < 1000; ++i) {
    // With take.mid already present this tries take-2.mid, then take-3.mid, and so on.
    auto p = wanted.parent_path() / (stem + "-" + std::to_string(i) + ext);
    if (!std::filesystem::exists(p, ec)) return p.string();
  }
  return wanted.string();
}

}  // namespace

MidiRecorderBackend::MidiRecorderBackend() : clock_(steadyMs) {}

std::string MidiRecorderBackend::portName(int port) const {
  return port == 0 ? "MIDI recorder (file)" : std::string();
}

std::string MidiRecorderBackend::recordingsFolder() {
  return (std::filesystem::path(homeFolder()) / "Lyravo" / "recordings").string();
}

std::string MidiRecorderBackend::defaultRecordingPath() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char name[64];
  // Local time at second resolution, so two recordings in one second share a name until
  // firstFreePath tells them apart.
  std::strftime(name, sizeof name, "lyravo-%Y%m%d-%H%M%S.mid", &local);
  return (std::filesystem::path(recordingsFolder()) / name).string();
}

MidiResult MidiRecorderBackend::open(int port, MidiHandle& handle) {
  handle = 0;
  if (port != 0) return kMidiBadDevice;
  // A later open joins the current recording, and its times keep counting from the first open.
  if (openCount_ == 0 && messages_.empty()) {
    messages_.reserve(kReserveMessages);
    sounding_.reset();
    startMs_ = clock_();
  }
  ++openCount_;
  handle = kRecorderHandle;
  return kMidiOk;
}

MidiResult MidiRecorderBackend::send(MidiHandle handle, std::uint32_t packed) {
  if (handle != kRecorderHandle || openCount_ == 0) return kMidiInvalidHandle;
  // A note-off of a note that is not sounding (the sweep that silences every
  // key when play stops) changes nothing a listener hears: it is not kept.
  const auto status = static_cast<std::uint8_t>(packed & 0xF0);
  // A note-on with velocity 0 counts as a note-off, as in MIDI.
  const auto velocity = static_cast<std::uint8_t>((packed >> 16) & 0x7F);
  if (status == 0x80 || status == 0x90) {
    // Channel 2, key 60 gives 2 * 128 + 60 = 316.
    const std::size_t key = (packed & 0x0F) * 128 + ((packed >> 8) & 0x7F);
    const bool on = status == 0x90 && velocity > 0;
    if (!on && !sounding_[key]) return kMidiOk;
    // A repeated note-on for a key already sounding is kept and leaves its bit set.
    sounding_[key] = on;
  }
  // The bytes are stored as given, unmasked; times are milliseconds since startMs_.
  messages_.push_back(smf::TimedMessage{clock_() - startMs_, static_cast<std::uint8_t>(packed & 0xFF),
                                        static_cast<std::uint8_t>((packed >> 8) & 0xFF),
                                        static_cast<std::uint8_t>((packed >> 16) & 0xFF)});
  return kMidiOk;
}

void MidiRecorderBackend::startPerformance() {
  if (openCount_ == 0) return;
  const auto isNote = [](const smf::TimedMessage& m) {
    const int kind = m.status & 0xF0;
    return kind == 0x80 || kind == 0x90;
  };
  // Programs and controllers stay, moved to time 0, so the file opens with the sound set up before
  // the performance.
  std::erase_if(messages_, isNote);
  for (auto& m : messages_) m.ms = 0;
  sounding_.reset();
  startMs_ = clock_();
  performanceStarted_ = true;
}

MidiResult MidiRecorderBackend::close(MidiHandle handle) {
  if (handle != kRecorderHandle || openCount_ == 0) return kMidiInvalidHandle;
  // Earlier closes only lower the count; the file waits for the last one.
  if (--openCount_ > 0) return kMidiOk;
  if (performancesOnly_ && !performanceStarted_) {
    // Nothing was performed: no file.
    messages_.clear();
    return kMidiOk;
  }
  return writeFile();
}

MidiResult MidiRecorderBackend::writeFile() {
  std::string path = outputPath_.empty() ? defaultRecordingPath() : outputPath_;
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  // An error creating the folder is ignored here; only the write's result decides the outcome.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  // Only generated names are made unique; an explicit output path is used as it stands.
  if (outputPath_.empty()) path = firstFreePath(path);
  lastError_.clear();
  if (smf::writeSmfFormat0(path, messages_, &lastError_) != smf::SmfError::kNone) {
    std::fprintf(stderr, "lyravo: the MIDI recording could not be written to %s (%s)\n", path.c_str(),
                 lastError_.c_str());
    return kMidiWriteFailed;
  }
  // Only success clears the messages and the performance flag, so after a failure they wait for
  // the last close of the next session.
  lastFile_ = path;
  messages_.clear();
  performanceStarted_ = false;
  return kMidiOk;
}

}  // namespace lyravo::midi
