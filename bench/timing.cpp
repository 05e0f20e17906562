// bench_timing [--runs N] [--long SONG.q@n] [--demo SONG.q@n] [--skip-window]
// (--runs 0: the window figures only)
//
// Figures of the timing a musician hears, each beside what it is compared to:
//
// 1. Note-on lateness of `lyravo-tool play --realtime --stats` (p50, p99,
//    max, share later than 1 ms) beside a bare sleep_until loop on the same
//    schedule in the same run, over N runs (5 by default), for a demo song
//    and, when given, the ten-minute song (bench_scheduler writes one).
//    Goal: the scheduler's p99 within the bare loop's p99 + 0.5 ms.
// 2. The real window (offscreen) on the machine's MIDI devices with the
//    built-in synthesizer: Space right after launch to the first note-on,
//    Space again to the return of the stop (how long it holds the window)
//    and to the slow note-offs; the program as it starts, beside a cold
//    synthesizer (not started in the background, no instruments preloaded).
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "app/gui/Program.h"
#include "control/song/LoadPipeline.h"
#include "gui/ProgramRig.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/SystemMidiDevices.h"
#include "platform/midi/fluidsynth/FluidSynthBackend.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "playback/MidiOutput.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lyravo;

// --- 1. Lateness of play, beside the bare loop ------------------------------------

struct Line {
  bool ok = false;
  double p50 = 0, p99 = 0, max = 0, late = 0;
};

// "scheduler    notes  136  p50   0.012 ms  p99   0.100 ms  max ... late >1 ms   0.00 %"
Line parseFigures(const std::string& text, const std::string& name) {
  Line l;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) {
    if (row.rfind(name, 0) != 0) continue;
    const auto number = [&row](const std::string& key) {
      const auto at = row.find(key);
      return at == std::string::npos ? -1.0 : std::atof(row.c_str() + at + key.size());
    };
    l.p50 = number("p50");
    l.p99 = number("p99");
    l.max = number("max");
    l.late = number("late >1 ms");
    l.ok = l.p50 >= 0 && l.p99 >= 0;
  }
  return l;
}

std::string runTool(const std::string& song) {
  const std::string command =
      std::string("'") + LYRAVO_TOOL + "' play --realtime --stats --journal /dev/null '" + song + "' 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
  pclose(pipe);
  return out;
}

void latencyFigures(const std::string& song, int runs) {
  std::printf("\n%s, %d runs of lyravo-tool play --realtime --stats\n", song.c_str(), runs);
  std::printf("  run   scheduler p50/p99/max (ms)   late>1ms   sleep_until p50/p99/max (ms)   late>1ms   p99 goal\n");
  int met = 0;
  for (int r = 1; r <= runs; ++r) {
    const std::string out = runTool(song);
    const Line s = parseFigures(out, "scheduler");
    const Line b = parseFigures(out, "sleep_until");
    if (!s.ok || !b.ok) {
      std::printf("  %3d   no figures:\n%s\n", r, out.c_str());
      continue;
    }
    const bool ok = s.p99 <= b.p99 + 0.5;
    met += ok ? 1 : 0;
    std::printf("  %3d   %6.3f / %6.3f / %6.3f    %6.2f %%   %6.3f / %6.3f / %6.3f      %6.2f %%   %s\n", r, s.p50,
                s.p99, s.max, s.late, b.p50, b.p99, b.max, b.late, ok ? "met" : "MISSED");
  }
  std::printf("  goal (scheduler p99 <= sleep_until p99 + 0.5 ms) met in %d of %d runs\n", met, runs);
}

// --- 2. The real window -----------------------------------------------------------

// The machine's devices, each message stamped; preloading can be cut off to
// show the cold start.
class StampedSystemDevices : public midi::MidiOutDevices {
 public:
  explicit StampedSystemDevices(bool preload) : preload_(preload) {}
  int count() const override { return system.count(); }
  std::string name(int index) const override { return system.name(index); }
  midi::MidiResult open(int index, midi::MidiHandle& handle) override { return system.open(index, handle); }
  midi::MidiResult send(midi::MidiHandle handle, std::uint32_t packed) override {
    sent.push_back({Clock::now(), packed});
    return system.send(handle, packed);
  }
  midi::MidiResult close(midi::MidiHandle handle) override { return system.close(handle); }
  void preloadInstruments(int index, const std::vector<midi::Instrument>& instruments) override {
    if (preload_) system.preloadInstruments(index, instruments);
  }
  struct Sent {
    Clock::time_point at;
    std::uint32_t packed;
  };
  midi::SystemMidiDevices system;
  std::vector<Sent> sent;

 private:
  bool preload_;
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct WindowRun {
  double pressToFirstNote = -1, stopHold = -1, stopToSlowOffs = -1, launch = -1;
};

WindowRun windowRun(bool warm, int waitBeforePressMs) {
  WindowRun r;
  const auto launched = Clock::now();
  StampedSystemDevices devices(warm);
  if (warm) devices.system.synthesizer().startInBackground();
  timer::QtHiTimer timer;
  timer::QtOneShotTimer vb6, vb7, slow;
  audio::NullWavePlayer wave;
  app::Program program({devices, timer, wave, vb6, vb7, slow});
  auto& window = program.window;
  auto& session = program.session;
  test::answerModals(window);
  test::loadFromSourceTree(window);
  window.show();
  QApplication::processEvents();
  r.launch = ms(Clock::now() - launched);
  // The built-in synthesizer plays both parts.
  session.app.deviceFA = 0;
  session.app.staffDevice[0] = 0;
  session.screen.screenState = 4;
  if (!song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n").ok()) return r;
  window.setFocus("cmdPlay");
  QTest::qWait(waitBeforePressMs);
  QWidget* play = window.control("cmdPlay");
  const std::size_t before = devices.sent.size();
  const auto pressed = Clock::now();
  QTest::keyClick(play, Qt::Key_Space);
  QElapsedTimer guard;
  guard.start();
  auto firstNoteOn = [&] {
    for (std::size_t i = before; i < devices.sent.size(); ++i) {
      const auto p = devices.sent[i].packed;
      if ((p & 0xF0) == 0x90 && ((p >> 16) & 0x7F) != 0) return static_cast<long>(i);
    }
    return -1L;
  };
  while (firstNoteOn() < 0 && guard.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  if (firstNoteOn() >= 0) r.pressToFirstNote = ms(devices.sent[static_cast<std::size_t>(firstNoteOn())].at - pressed);
  QTest::qWait(1500);
  const std::size_t atStop = devices.sent.size();
  const auto stopPressed = Clock::now();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  r.stopHold = ms(Clock::now() - stopPressed);
  const std::size_t atReturn = devices.sent.size();
  guard.restart();
  while (session.midi().SlowNoteOffsWaiting() && guard.elapsed() < 3000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  if (devices.sent.size() > atReturn) r.stopToSlowOffs = ms(devices.sent[atReturn].at - stopPressed);
  (void)atStop;
  window.hide();
  return r;
}

void windowFigures() {
  std::printf("\nreal window (offscreen), built-in synthesizer, Frere Jacques\n");
  std::printf("  start                      launch ms   press->first note-on ms   stop holds window ms   stop->slow note-offs ms\n");
  struct Case {
    const char* name;
    bool warm;
    int wait;
  } cases[] = {{"program as built, at once", true, 0},
               {"program as built, after 1 s", true, 1000},
               {"cold synthesizer, at once", false, 0}};
  // Qt's first window pays for fonts and styles once; that is not the
  // synthesizer's doing, so a first window is shown and left out.
  windowRun(false, 0);
  for (const Case& c : cases) {
    const WindowRun r = windowRun(c.warm, c.wait);
    std::printf("  %-26s %8.1f     %10.2f                %10.2f             %10.2f\n", c.name, r.launch,
                r.pressToFirstNote, r.stopHold, r.stopToSlowOffs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string longSong;
  std::string demo = std::string(LYRAVO_DATA_DIR) + "/songs/Amazing Grace.q@n";
  bool window = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(0, std::atoi(argv[++i]));
    else if (a == "--long" && i + 1 < argc) longSong = argv[++i];
    else if (a == "--demo" && i + 1 < argc) demo = argv[++i];
    else if (a == "--skip-window") window = false;
  }
  if (window) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qargc = 1;
    char name[] = "bench_timing";
    char* qargv[] = {name, nullptr};
    QApplication app(qargc, qargv);
    windowFigures();
  }
  if (runs > 0) latencyFigures(demo, runs);
  if (runs > 0 && !longSong.empty()) latencyFigures(longSong, runs);
  return 0;
}
