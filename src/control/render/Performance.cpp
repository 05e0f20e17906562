#include "control/render/Performance.h"

#include "app/Session.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "app/Stop.h"

namespace lyravo::control::render {

namespace {

// How much virtual time passes between two progress reports.
constexpr long kProgressStepMs = 1000;
// Marks of a waiting fermata (song's own and the musician's own).
constexpr long kWaitStart = 221, kUserWaitStart = 321;

}  // namespace

RecordingDevices::RecordingDevices(std::vector<std::string> names) : names_(std::move(names)) {}

std::string RecordingDevices::name(int index) const {
  return index >= 0 && index < count() ? names_[static_cast<std::size_t>(index)] : std::string();
}

// The handle is the device index plus one.
midi::MidiResult RecordingDevices::open(int index, midi::MidiHandle& handle) {
  if (index < 0 || index >= count()) return midi::kMidiBadDevice;
  handle = index + 1;
  return midi::kMidiOk;
}

midi::MidiResult RecordingDevices::send(midi::MidiHandle handle, std::uint32_t packed) {
  if (handle < 1 || handle > count()) return midi::kMidiInvalidHandle;
  Performed p;
  p.us = nowUs ? nowUs() : 0;
  p.device = static_cast<int>(handle - 1);
  p.status = static_cast<int>(packed & 0xFF);
  p.data1 = static_cast<int>((packed >> 8) & 0xFF);
  p.data2 = static_cast<int>((packed >> 16) & 0xFF);
  p.line = currentLine ? currentLine() : 0;
  performed_.push_back(p);
  if (also) also(p.device, packed);
  return midi::kMidiOk;
}

midi::MidiResult RecordingDevices::close(midi::MidiHandle handle) {
  return handle >= 1 && handle <= count() ? midi::kMidiOk : midi::kMidiInvalidHandle;
}

Performance::Performance(app::Session& session, RecordingDevices& devices, std::function<long long()> clockUs)
    : s_(session), devices_(devices), clockUs_(std::move(clockUs)) {}

void Performance::prepare() {
  auto& midi = s_.midi();
  devices_.nowUs = [this] { return nowUs(); };
  devices_.currentLine = [this] { return s_.song.currentLine; };
  s_.screen.screenState = app::screen::kPerformance;
  // Play starts at the song's start position, in its first phrase.
  auto& song = s_.song;
  if (song.sectionCount >= 2) song.currentSection = 2;
  song.shownSection = song.currentSection;
  // The key handler that answers the end-of-song pedal press is the
  // window's; here the press stops play, as it would there.
  s_.events.on("frmMain", app::ControlEvent::KeyUp, [this](app::EventArgs& a) {
    if (a.keyCode == app::kPedalKey && s_.screen.isPlaying) stop();
  });
  originUs_ = clockUs_();
  const std::size_t before = devices_.performed().size();
  midi.Ouverture();
  // Times count from the first step; what the opening sent comes just before.
  const long long opening = nowUs();
  originUs_ += opening;
  for (std::size_t i = before; i < devices_.performed().size(); ++i) devices_.performed()[i].us -= opening;
}

void Performance::start() {
  presses_.push_back({nowUs(), s_.song.currentLine});
  s_.screen.isPlaying = true;
  s_.scheduler().startPlay();
}

void Performance::stop() {
  app::Interrompre(s_);
  s_.screen.isPlaying = false;
  s_.scheduler().stopPlay();
}

void Performance::press() {
  presses_.push_back({nowUs(), s_.song.currentLine});
  s_.scheduler().pressLong();
}

RenderEnd Performance::runVirtual(timer::VirtualTimer& clock, const RenderOptions& o) {
  // The slow extra note-offs of the stop would only make the render wait.
  s_.midi().setPause([](std::chrono::microseconds) {});
  // A song written longer than that would only be played to the limit and
  // cut there: it is stuck before it starts.
  if (songLengthMs(s_, s_.song.currentLine) >= kLongestPerformanceMs) return RenderEnd::kStuck;
  start();
  const long begin = clock.nowMs();
  long reported = begin - kProgressStepMs;
  RenderEnd end = RenderEnd::kEnded;
  while (s_.screen.isPlaying) {
    const long now = clock.nowMs();
    if (now - begin >= kLongestPerformanceMs) {
      end = RenderEnd::kStuck;
      break;
    }
    if (o.progress && now - reported >= kProgressStepMs) {
      reported = now;
      if (!o.progress(now - begin)) {
        end = RenderEnd::kCancelled;
        break;
      }
    }
    if (clock.enabled()) {
      // One period at a time, so that a wait starts at the tick that began it.
      clock.advance(clock.periodMs());
    } else if (s_.scheduler().longPause() == playback::LongPause::Waiting) {
      // The musician holds the passage, then presses.
      clock.advance(o.pressAfterMs >= 0 ? o.pressAfterMs : heldPassageMs(s_, s_.song.currentLine));
      press();
    } else {
      break;
    }
  }
  if (s_.screen.isPlaying) stop();  // stuck or cancelled: stop as the musician would
  return end;
}

long heldPassageMs(const app::Session& s, long endLine) {
  const auto& song = s.song;
  long held = 0;
  for (long l = std::min(endLine - 1, song.eventCount); l >= 1; --l) {
    const song::Event& e = song.at(l);
    held += e.delayMs;
    if (e.longStartMark == kWaitStart || e.longStartMark == kUserWaitStart) break;
  }
  return held;
}

long songLengthMs(const app::Session& s, long fromLine) {
  long total = 0;
  for (long l = std::max(1L, fromLine); l <= s.song.eventCount; ++l) total += s.song.at(l).delayMs;
  return total;
}

}  // namespace lyravo::control::render
