#pragma once
// The real main window on a session with in-memory devices, a virtual clock
// and a silent wave player: what every window test stands on. A fixture
// derives from ::testing::Test first and WindowRig second, so the one
// QApplication exists before any widget is made.
#include <QApplication>
#include <string>
#include <utility>
#include <vector>

#include "GuiApplication.h"
#include "app/Session.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "support/SilentWave.h"
#include "support/TempFolder.h"
#include "ui/frmMain.h"

namespace lyravo::test {

// Members in the order they must be built: the session holds references to
// everything above it.
template <class Wave = SilentWave>
struct WindowRig {
  WindowRig() = default;
  explicit WindowRig(std::vector<std::string> deviceNames) : devices(std::move(deviceNames)) {}

  QApplication& app_ = guiApplication();  // before any widget
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  Wave wave;
  ui::frmMain window;
  app::Session session{app::Platform{devices, timer, wave, window}};
};

}  // namespace lyravo::test
