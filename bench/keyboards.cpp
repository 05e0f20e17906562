// bench_keyboards [SECONDS_PER_BLOCK]: the play timer's tick lateness with
// the keyboard display hidden and shown, in the same run. The whole program
// plays a demo song in real time on the real play timer, in alternate blocks
// (hidden, shown, hidden, shown), into in-memory MIDI devices; the window
// paints as it does for a musician (run it under a display, e.g. xvfb-run,
// or with QT_QPA_PLATFORM=offscreen). Figures only: lateness p50, p99 and
// max, the cost of a tick, the notes sent and the keyboard paints.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Shell.h"
#include "app/gui/Program.h"
#include "control/song/LoadPipeline.h"
#include "gui/ProgramRig.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "playback/MidiOutput.h"
#include "ui/KeyboardsPicture.h"

namespace {

using namespace lyravo;
using Clock = std::chrono::steady_clock;
using std::chrono::duration;

struct Figures {
  std::vector<double> latenessMs, tickUs;
};

// The program's timer, measuring every tick: how late it came after the
// deadline it stands for, and how long the scheduler took.
class MeasuredTimer : public timer::HiTimer {
 public:
  void setPeriodMs(int ms) override { inner_.setPeriodMs(ms); }
  int periodMs() const override { return inner_.periodMs(); }
  void setEnabled(bool enabled) override { inner_.setEnabled(enabled); }
  bool enabled() const override { return inner_.enabled(); }
  void setTickHandler(TickHandler handler) override {
    if (!handler) return inner_.setTickHandler(nullptr);
    inner_.setTickHandler([this, handler](int extra) {
      const auto start = Clock::now();
      const auto& c = inner_.counter();
      if (sink) sink->latenessMs.push_back(duration<double, std::milli>(start - (c.lastDeadline() - extra * c.period())).count());
      handler(extra);
      if (sink) sink->tickUs.push_back(duration<double, std::micro>(Clock::now() - start).count());
    });
  }
  // The wake-ups between ticks carry notes due then; they are passed on
  // unmeasured, as the figures are those of the ticks.
  void wakeAfterLastTick(int offsetMs) override { inner_.wakeAfterLastTick(offsetMs); }
  void setWakeHandler(WakeHandler handler) override { inner_.setWakeHandler(std::move(handler)); }
  Figures* sink = nullptr;

 private:
  timer::QtHiTimer inner_;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void print(const char* label, const Figures& f, long notes, unsigned long long paints, double seconds) {
  std::printf("keyboards %-7s ticks %6zu  lateness ms: p50 %.3f  p99 %.3f  max %.3f   tick us: p50 %.1f  p99 %.1f  max %.1f"
              "   notes sent %ld  paints %llu (%.1f/s)\n",
              label, f.latenessMs.size(), percentile(f.latenessMs, 0.5), percentile(f.latenessMs, 0.99),
              f.latenessMs.empty() ? 0.0 : *std::max_element(f.latenessMs.begin(), f.latenessMs.end()),
              percentile(f.tickUs, 0.5), percentile(f.tickUs, 0.99),
              f.tickUs.empty() ? 0.0 : *std::max_element(f.tickUs.begin(), f.tickUs.end()), notes, paints,
              static_cast<double>(paints) / seconds);
}

void key(app::Session& s, app::ControlEvent e, int code) {
  app::EventArgs a;
  a.keyCode = code;
  s.events.raise("frmMain", e, a);
  if (!a.handled) s.events.raise("cmdPlay", e, a);
}

void runFor(double seconds) {
  QEventLoop loop;
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

long noteOns(const midi::MemoryMidiDevices& devices) {
  long n = 0;
  for (const auto& m : devices.sent()) n += (m.status & 0xF0) == 0x90 && m.data2 > 0 ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const double block = argc > 1 ? std::atof(argv[1]) : 5.0;
  QApplication application(argc, argv);

  midi::MemoryMidiDevices devices({"Synth FA", "Synth FM"});
  MeasuredTimer timer;
  audio::NullWavePlayer wave;
  timer::QtOneShotTimer timerVB6, timerVB7, slowNoteOffs;
  app::Program program({devices, timer, wave, timerVB6, timerVB7, slowNoteOffs});
  auto& session = program.session;
  auto& window = program.window;
  test::answerModals(window);
  test::loadFromSourceTree(window);
  window.resize(1280, 800);
  session.app.deviceFA = 0;
  session.app.staffDevice[0] = 1;
  if (!song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Amazing Grace.q@n").ok()) {
    std::fprintf(stderr, "the demo song could not be opened\n");
    return 1;
  }
  session.events.raise("mnuAfficherClaviers", app::ControlEvent::Click);  // builds them
  auto* picture = qobject_cast<ui::KeyboardsPicture*>(window.control("picClaviers"));

  Figures hidden, shown;
  long hiddenNotes = 0, shownNotes = 0;
  unsigned long long shownPaints = 0;
  std::printf("play timer %d ms, %.1f s per block, 4 blocks alternating, platform %s\n", 4, block,
              QApplication::platformName().toUtf8().constData());
  for (int round = 0; round < 4; ++round) {
    const bool showing = round % 2 == 1;
    auto& k = session.shell.keyboards;
    if (showing) k.AfficherClaviers(); else k.CacherClaviers();
    runFor(0.2);  // the display settles before the measure
    devices.clearSent();
    const unsigned long long paintsBefore = picture ? picture->paints() : 0;
    timer.sink = showing ? &shown : &hidden;
    key(session, app::ControlEvent::KeyDown, 32);
    key(session, app::ControlEvent::KeyUp, 32);
    runFor(block);
    key(session, app::ControlEvent::KeyDown, 32);
    key(session, app::ControlEvent::KeyUp, 32);
    timer.sink = nullptr;
    (showing ? shownNotes : hiddenNotes) += noteOns(devices);
    if (showing && picture) shownPaints += picture->paints() - paintsBefore;
  }
  print("hidden", hidden, hiddenNotes, 0, 2 * block);
  print("shown", shown, shownNotes, shownPaints, 2 * block);
  return 0;
}
