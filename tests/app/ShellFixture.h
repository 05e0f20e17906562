#pragma once
// A session over in-memory devices, a virtual timer, a silent wave player
// and a recording view.
#include "app/Session.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "support/RecordingView.h"
#include "support/SilentWave.h"
#include "support/TempFolder.h"

namespace lyravo::test {

struct ShellFixture {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  SilentWave wave;
  RecordingView view;
  app::Session session{app::Platform{devices, timer, wave, view}};
};

}  // namespace lyravo::test
