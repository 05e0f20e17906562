// bench_score: what the score pages cost the music, in the whole program
// (offscreen window). Prints:
//  - the lateness of the play ticks, in real time, while a song plays with
//    its score shown, then with it hidden, in the same run: each 4 ms tick
//    is due at its deadline, and the window handles its pending events
//    (repaints of the score among them) between ticks, as in the program;
//    a tick that starts late was held up by what ran before it;
//  - the time to open a score of 10 pages (read, decode and scale them).
//
// The song is "Ode an die Freude" at tempo 240, with a description of one
// band a measure, so that a band changes every second.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_score
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gui/ProgramRig.h"
#include "control/song/LoadPipeline.h"
#include "control/tempo/Tempo.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kPages = 10;
constexpr int kPlayMs = 8000;
const char* const kSong = "Ode an die Freude";

struct Figures {
  double meanUs = 0, p99Us = 0, worstUs = 0;
  int bandPaints = 0;
};

// The song and its page picture copied into `folder`, with a description
// of kPages pages and one band a measure (16 measures over the pages).
void prepare(const test::TempFolder& folder) {
  const fs::path songs = fs::path(LYRAVO_DATA_DIR) / "songs";
  fs::copy_file(songs / (std::string(kSong) + ".q@n"), folder / (std::string(kSong) + ".q@n"));
  std::ofstream sco(folder.file(std::string(kSong) + "$z.sco"));
  sco << "\"" << kSong << "\"\n" << kPages << "\n";
  for (int p = 1; p <= kPages; ++p) {
    const std::string name = std::string(kSong) + "$z" + std::to_string(p) + ".png";
    fs::copy_file(songs / (std::string(kSong) + "$z1.png"), folder / name);
    sco << "\"" << name << "\",0\n";
  }
  const int measures = 16;
  sco << measures + 1 << "\n";
  for (int m = 1; m <= measures + 1; ++m) {
    const int page = 1 + (m - 1) * kPages / (measures + 1);
    const double top = 0.05 * ((m - 1) % 4) + 0.05;
    sco << m << "," << page << ",\"" << m << (m > measures ? "%" : "") << "\",0.05," << top << ",0,0\n";
  }
}

Figures play(test::ProgramRig& rig) {
  auto& s = rig.session;
  s.song.currentLine = s.song.sectionStart[2];
  std::vector<double> late;
  int paints = 0;
  // Space on Play starts the song; each deadline then ticks the clock.
  QTest::keyClick(rig.program.window.control("cmdPlay"), Qt::Key_Space);
  const auto start = Clock::now();
  auto due = start;
  std::string lastCaption = rig.program.window.text("lblMontreHaut") + rig.program.window.text("lblMontreBas");
  while (s.screen.isPlaying && Clock::now() - start < std::chrono::milliseconds(kPlayMs)) {
    due += std::chrono::milliseconds(playback::Scheduler::kPeriodMs);
    std::this_thread::sleep_until(due);
    late.push_back(std::chrono::duration<double, std::micro>(Clock::now() - due).count());
    rig.clock.advance(playback::Scheduler::kPeriodMs);
    QApplication::processEvents();
    const std::string caption = rig.program.window.text("lblMontreHaut") + rig.program.window.text("lblMontreBas");
    if (caption != lastCaption) {
      ++paints;
      lastCaption = caption;
    }
  }
  if (s.screen.isPlaying) QTest::keyClick(rig.program.window.control("cmdPlay"), Qt::Key_Space);
  QApplication::processEvents();
  Figures f;
  if (late.empty()) return f;
  std::sort(late.begin(), late.end());
  double sum = 0;
  for (double v : late) sum += v;
  f.meanUs = sum / static_cast<double>(late.size());
  f.p99Us = late[late.size() * 99 / 100];
  f.worstUs = late.back();
  f.bandPaints = paints;
  return f;
}

}  // namespace

int main() {
  test::TempFolder folder("lyravo-bench-score");
  prepare(folder);
  test::ProgramRig rig;
  rig.start();
  rig.showAt(1280, 800);
  auto& s = rig.session;
  s.screen.screenState = app::screen::kSongLists;
  song::loadSongFile(s, folder.file(std::string(kSong) + ".q@n"));
  s.settings.songTempo = 240;
  control::tempo::DureeReelle(s);
  QApplication::processEvents();

  // Opening the score of 10 pages, as the menu does.
  const auto t0 = Clock::now();
  s.events.raise("mnuOuvrirSco", app::ControlEvent::Click);
  const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  QApplication::processEvents();
  if (!rig.program.score.scoreShown()) {
    std::fprintf(stderr, "bench_score: the score did not open\n");
    return 1;
  }

  const Figures shown = play(rig);
  s.events.raise("cmdJpeg", app::ControlEvent::Click);
  QApplication::processEvents();
  const Figures hidden = play(rig);

  std::printf("score of %d pages opened in %.1f ms (%d page pictures of %s read and scaled)\n", kPages, openMs,
              kPages, kSong);
  std::printf("tick lateness over %d s of play, tempo 240, one band a measure:\n", kPlayMs / 1000);
  std::printf("  score shown : mean %7.1f us  p99 %7.1f us  worst %7.1f us  (%d band changes)\n", shown.meanUs,
              shown.p99Us, shown.worstUs, shown.bandPaints);
  std::printf("  score hidden: mean %7.1f us  p99 %7.1f us  worst %7.1f us\n", hidden.meanUs, hidden.p99Us,
              hidden.worstUs);
  return 0;
}
