#pragma once
// The whole program as main() builds it, on in-memory devices, the virtual
// clock (play timer and both one-shot window timers) and a silent wave
// player, started as main() starts it with the modal parts answered.
#include <QDialog>
#include <QPushButton>
#include <chrono>
#include <string>
#include <vector>

#include "GuiApplication.h"
#include "app/Shell.h"
#include "app/gui/Program.h"
#include "platform/audio/AudioInput.h"
#include "platform/midi/MidiInDevices.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "platform/timer/virtual/VirtualOneShotTimer.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"
#include "support/FakeProcessRunner.h"
#include "support/SilentWave.h"
#include "support/TempFolder.h"

namespace lyravo::test {

// The modal parts answered as a musician in a hurry would: every message box
// OK (its text kept in `boxes` when given), every input box its proposed
// value, the language window French.
inline void answerModals(ui::frmMain& window, std::vector<std::string>* boxes = nullptr) {
  window.messageBoxHook = [boxes](const ui::frmMain::Box& box) {
    if (boxes) boxes->push_back(box.text);
    return app::Answer::Ok;
  };
  window.inputBoxHook = [](const std::string&, const std::string&, const std::string& initial) { return initial; };
  window.modalHook = [](QDialog& dialog) {
    if (auto* b = dialog.findChild<QPushButton*>("cmdLangue1")) b->click();
  };
}

// The start-up of main() on the data of the source tree, leaving the working
// folder where it is.
inline void loadFromSourceTree(ui::frmMain& window) {
  app::ShellOptions options;
  options.programFolder = LYRAVO_DATA_DIR;
  options.changeCurrentFolder = false;
  window.load(options);
}

// Members in the order they must be built: the program holds references to
// everything above it.
struct ProgramRig {
  // With realPrograms, LilyPond engraves MusicXML scores as in the program
  // (when it is installed); else no program is installed.
  explicit ProgramRig(bool realPrograms = false) : runner(realPrograms ? nullptr : &noPrograms) {
    answerModals(program.window, &boxes);
    // Notices (the one-line hints) are kept, not shown: a box of its own
    // would take the keys the test sends.
    program.window.noticeHook = [this](const std::string& text) { notices.push_back(text); };
  }

  // The start-up of main(), then the devices of a musician who plays the
  // accompaniment on device 0 and the melody on device 1. Each tick of the
  // virtual clock stamps the devices with its time before the scheduler runs.
  void start() {
    loadFromSourceTree(program.window);
    session.app.deviceFA = 0;
    session.app.staffDevice[0] = 1;
    session.midi().setPause([](std::chrono::microseconds) {});
    clock.setTickHandler([this](int extra) {
      devices.setNowMs(clock.nowMs());
      session.scheduler().tick(extra);
    });
    clock.setWakeHandler([this] {
      devices.setNowMs(clock.nowMs());
      session.scheduler().wake();
    });
  }

  // The window on screen at a musician's size, painted once.
  void showAt(int width, int height) {
    program.window.resize(width, height);
    program.window.show();
    QApplication::processEvents();
  }

  QApplication& app_ = guiApplication();  // before any widget
  midi::MemoryMidiDevices devices{{"Synth FA", "Synth FM"}};
  timer::VirtualTimer clock;
  timer::VirtualOneShotTimer timerVB6{clock};
  timer::VirtualOneShotTimer timerVB7{clock};
  timer::VirtualOneShotTimer slowNoteOffs{clock};
  SilentWave wave;
  FakeProcessRunner noPrograms;
  process::ProcessRunner* runner;
  TempFolder scoreCache{"lyravo-scores"};  // never the user's cache
  app::Program program{{devices, clock, wave, timerVB6, timerVB7, slowNoteOffs, nullptr, nullptr, runner, scoreCache.path().string()}};
  app::Session& session = program.session;
  std::vector<std::string> boxes;
  std::vector<std::string> notices;
};

// The whole program on real time (Qt's play timer and one-shot timers, the
// steady clock) and in-memory synthesizers, with the soloist's MIDI input
// and microphone it is given (either may be null), started as main()
// starts it. A test that owns the input puts it in a base class listed
// before this one, so that it is built first.
struct RealTimeProgram {
  RealTimeProgram(midi::MidiInBackend* soloist, audio::AudioInput* microphone)
      : program{{devices, timer, wave, timerVB6, timerVB7, slowNoteOffs, soloist, microphone}} {
    answerModals(program.window, &boxes);
    program.window.noticeHook = [this](const std::string& text) { boxes.push_back(text); };
    loadFromSourceTree(program.window);
  }
  ~RealTimeProgram() { program.window.hide(); }
  RealTimeProgram(const RealTimeProgram&) = delete;
  RealTimeProgram& operator=(const RealTimeProgram&) = delete;

  QApplication& app = guiApplication();  // before any widget
  midi::MemoryMidiDevices devices{{"Synth FA", "Synth FM"}};
  timer::QtHiTimer timer;
  timer::QtOneShotTimer timerVB6;
  timer::QtOneShotTimer timerVB7;
  timer::QtOneShotTimer slowNoteOffs;
  SilentWave wave;
  app::Program program;
  app::Session& session = program.session;
  std::vector<std::string> boxes;
};

}  // namespace lyravo::test
