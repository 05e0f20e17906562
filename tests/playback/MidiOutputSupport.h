#pragma once
// A session over three in-memory MIDI devices, with the MIDI output's
// pauses and clock replaced so that tests never sleep and see exact times.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "app/Session.h"
#include "platform/audio/WavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "support/RecordingView.h"
#include "support/SilentWave.h"

namespace lyravo::test {

struct MidiFixture {
  midi::MemoryMidiDevices devices{{"Synth A", "Synth B", "Synth C"}};
  timer::VirtualTimer timer;
  SilentWave wave{false};
  RecordingView view;
  base::FakeTimeOfDay timeOfDay{1000.0};  // seconds of the day
  app::Session session{app::Platform{devices, timer, wave, view}};
  playback::MidiOutput& out = session.midi();
  std::chrono::microseconds paused{0};
  int pauses = 0;
  double& now = timeOfDay.seconds;

  MidiFixture() {
    view.unscriptedAnswer = app::Answer::Ok;
    out.setPause([this](std::chrono::microseconds d) {
      paused += d;
      ++pauses;
    });
    session.setTimeOfDay(timeOfDay);
    // Distinct maps, so that each velocity formula gives its own figure:
    // melody halves, accompaniment quarters.
    for (int i = 0; i < 128; ++i) {
      session.song.velocityMapFM[static_cast<std::size_t>(i)] = i / 2;
      session.song.velocityMapFA[static_cast<std::size_t>(i)] = i / 4;
    }
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
  }

  // Appends a working line and makes it the current one.
  song::Event& addLine(const std::string& kind, long note, int velocity = 80, int staff = 1) {
    auto& song = session.song;
    song::Event e;
    e.kind = kind;
    e.note = note;
    e.velocity = velocity;
    e.staff = staff;
    song.events.push_back(e);
    song.eventCount = static_cast<long>(song.events.size()) - 1;
    song.currentLine = song.eventCount;
    return song.events.back();
  }

  // Staves 1..n numbered as their slots, all left, on the given devices and channels.
  void perStaff(const std::vector<int>& deviceOfStaff, const std::vector<int>& channelOfStaff) {
    auto& song = session.song;
    session.app.twoSynthRouting = false;
    song.staffCount = static_cast<long>(deviceOfStaff.size());
    song.staffList.assign(1, 0);
    for (long i = 1; i <= song.staffCount + 2; ++i) {
      song.staffList.push_back(i <= song.staffCount ? i : 100 + (i - song.staffCount));
    }
    for (std::size_t i = 0; i < deviceOfStaff.size(); ++i) {
      const int staff = static_cast<int>(i) + 1;
      session.app.staffDevice[staff] = deviceOfStaff[i];
      session.routing.staffChannel(staff) = channelOfStaff[i];
      session.routing.staffSide(staff) = synth::kSideLeft;
      session.routing.pedalGroup(staff) = staff;
    }
  }

  // Sends one message through EnvoyerMidi and returns the note as the caller sees it.
  long send(long status, long data1, long data2) {
    long s = status, d1 = data1, d2 = data2;
    out.EnvoyerMidi(s, d1, d2);
    return d1;
  }

  const std::vector<midi::SentMessage>& sent() const { return devices.sent(); }
};

}  // namespace lyravo::test
