#pragma once
// A session on the virtual clock with two in-memory devices ("FA" is device
// 0, "FM" device 1), a view that remembers what was shown and when, and a
// small builder for songs written directly in code.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "support/RecordingView.h"

namespace lyravo::test {

// One line of a test song.
struct L {
  std::string kind;
  long note = 0;
  int velocity = 64;
  long delayMs = 0;
};

class SchedulerRig {
 public:
  SchedulerRig() : session({devices, clock, wave, view}) {
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    session.screen.screenState = 14;
    session.setTimeOfDay(timeOfDay);
    view.clockMs = [this] { return clock.nowMs(); };
    auto& midi = session.midi();
    midi.setPause([](std::chrono::microseconds) {});
    // Every message is stamped with the virtual time of the tick that sent it.
    clock.setTickHandler([this](int extra) {
      devices.setNowMs(clock.nowMs());
      session.scheduler().tick(extra);
    });
    clock.setWakeHandler([this] {
      devices.setNowMs(clock.nowMs());
      session.scheduler().wake();
    });
    for (int i = 1; i < 128; ++i) {
      session.song.velocityMapFM[static_cast<std::size_t>(i)] = i;
      session.song.velocityMapFA[static_cast<std::size_t>(i)] = i;
    }
    session.settings.velocityOffset = 0;
    auto& m = session.messages;
    m.at(213) = "Mesure = ";
    m.at(221) = "Chef d'Orchestre";
    m.at(222) = "Long";
    m.at(223) = "Passage long ou point d'orgue.";
    m.at(228) = "Début";
    m.at(231) = "Phrase ";
    m.at(244) = "End";
    m.at(1268) = "Point ";
  }

  // Lays out a song: line 1 "FR" (the preamble's marker), then `preamble`,
  // then an "FR" marker that starts the playable song, then `body`. Returns
  // the line number of the first body line.
  long setSong(const std::vector<L>& body, const std::vector<L>& preamble = {}) {
    auto& song = session.song;
    song.events.assign(1, song::Event{});
    song.sectionStart.assign(1, 0);
    song.sectionOrdinal.assign(1, 0);
    auto add = [&](const L& l) {
      song::Event e;
      e.kind = l.kind;
      e.staff = 1;
      e.note = l.note;
      e.velocity = l.velocity;
      e.delay = l.delayMs;
      e.delayMs = l.delayMs;
      e.redirect = static_cast<long>(song.events.size());
      song.events.push_back(e);
    };
    add({"FR", 0, 0, 0});
    for (const auto& l : preamble) add(l);
    add({"FR", 0, 1, 0});
    const long first = static_cast<long>(song.events.size());
    for (const auto& l : body) add(l);
    song.eventCount = static_cast<long>(song.events.size()) - 1;
    song.sectionStart = {0, 1, first - 1};
    song.sectionOrdinal = {0, 0, 1};
    song.sectionOrdinalA = {0, 0, 1};
    song.sectionCount = 2;
    song.currentSection = 2;
    song.currentLine = first - 1;
    song.songSource = song::SongSource::Own;
    song.staffList = {0, 1, 101, 102};
    song.staffCount = 1;
    return first;
  }
  song::Event& line(long i) { return session.song.at(i); }

  // Opens the devices, forgets the opening messages, starts play at t = 0.
  void start() {
    session.midi().Ouverture();
    devices.clearSent();
    clock.setPeriodMs(4);
    devices.setNowMs(clock.nowMs());
    session.screen.isPlaying = true;
    session.scheduler().startPlay();
  }
  void advance(long ms) { clock.advance(ms); }
  // The musician's press during a Long pause, at the current virtual time.
  bool pressLong() {
    devices.setNowMs(clock.nowMs());
    return session.scheduler().pressLong();
  }

  // Messages that reached the devices, as (time, status, data1, data2).
  std::vector<midi::SentMessage> sent(std::function<bool(const midi::SentMessage&)> keep) const {
    std::vector<midi::SentMessage> out;
    for (const auto& m : devices.sent()) {
      if (keep(m)) out.push_back(m);
    }
    return out;
  }
  std::vector<midi::SentMessage> noteOns() const {
    return sent([](const midi::SentMessage& m) { return (m.status & 0xF0) == 0x90 && m.data2 > 0; });
  }
  // Time of the first note-on of `note`; -1 when it never left.
  long noteOnTime(int note) const {
    for (const auto& m : noteOns()) {
      if (m.data1 == note) return m.timeMs;
    }
    return -1;
  }
  std::vector<midi::SentMessage> controllers(int controller) const {
    return sent([controller](const midi::SentMessage& m) { return (m.status & 0xF0) == 0xB0 && m.data1 == controller; });
  }

  midi::MemoryMidiDevices devices{{"Synth FA", "Synth FM"}};
  timer::VirtualTimer clock;
  audio::NullWavePlayer wave;
  RecordingView view;
  base::FakeTimeOfDay timeOfDay;
  app::Session session;
  playback::Scheduler& scheduler() { return session.scheduler(); }
};

}  // namespace lyravo::test
