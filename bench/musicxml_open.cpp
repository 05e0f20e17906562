// Opening a large MusicXML score: a generated partwise score of 300
// measures in 4/4 and 12 parts (a two-staff piano among them), eighth notes
// and chords with dynamics, lyrics in the first part, a repeat and a
// fermata every 20 measures. Prints the parse and import alone and the
// whole opening as the musician's choice in the song lists does it (read,
// parse, import, loader), best of several runs, without engraving.
// The goal for the whole opening is under 200 ms on the project's machines.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Session.h"
#include "control/song/LoadPipeline.h"
#include "control/song/MidiOpening.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "platform/xml/qt/QtXmlParser.h"
#include "song/MusicXml.h"
#include "BenchClock.h"

namespace {

using lyravo::bench::cpuMsSince;
using lyravo::bench::msSince;

using namespace lyravo;

// Score shape: 300 measures in each of 12 parts, where the last part is the piano and the only one
// written with two staves and chords.
constexpr int kMeasures = 300;
constexpr int kParts = 12;
constexpr int kEighthsPerMeasure = 8;
// A fermata lands on the last eighth of every 20th measure; forward repeats open at measures 1,
// 51, ..., 251 and backward repeats close at 50, 100, ..., 300, giving six repeated sections.
constexpr int kFermataEvery = 20;
constexpr int kRepeatEvery = 50;
constexpr const char* kNames[kParts] = {"Soprano", "Alto",    "Tenor", "Bass",  "Flute",   "Oboe",
                                        "Clarinet", "Bassoon", "Horn",  "Violin", "Cello", "Piano"};
constexpr const char* kSteps = "CDEFGAB";

// Spreads n over the seven natural steps and the octaves 3 to 5, with no accidentals; for example
// n = 10 gives step F (10 % 7 = 3) in octave 4 (3 + 1 % 3).
std::string pitch(int n) {
  return std::string("<pitch><step>") + kSteps[n % 7] + "</step><octave>" + std::to_string(3 + (n / 7) % 3) + "</octave></pitch>";
}

// Builds the whole score in one string and adds one to notes for each note element written, chord
// notes included: 8 a measure in ordinary parts and 20 in the piano (8 melody, 8 chord, 4 bass),
// so 11 × 8 × 300 + 20 × 300 = 32,400.
std::string makeScore(long& notes) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>";
  for (int p = 0; p < kParts; ++p) {
    s += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>" + kNames[p] + "</part-name></score-part>";
  }
  s += "</part-list>";
  for (int p = 0; p < kParts; ++p) {
    const bool piano = p == kParts - 1;
    s += "<part id=\"P" + std::to_string(p) + "\">";
    for (int m = 1; m <= kMeasures; ++m) {
      s += "<measure number=\"" + std::to_string(m) + "\">";
      if (m == 1) {
        // Two divisions a quarter make each eighth one division long, so the eight eighths below
        // fill a 4/4 measure exactly.
        s += "<attributes><divisions>2</divisions><key><fifths>-1</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time>";
        if (piano) s += "<staves>2</staves>";
        s += "</attributes><direction><direction-type><dynamics><mf/></dynamics></direction-type><sound tempo=\"96\"/></direction>";
      }
      if (m % kRepeatEvery == 1) s += "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
      for (int e = 0; e < kEighthsPerMeasure; ++e) {
        // The pitch index moves with measure, eighth and part, so the parts start on different
        // steps.
        const int n = m * 3 + e + p * 2;
        std::string extra = "<voice>1</voice>";
        if (piano) extra += "<staff>1</staff>";
        if (e == kEighthsPerMeasure - 1 && m % kFermataEvery == 0) extra += "<notations><fermata/></notations>";
        if (p == 0) extra += "<lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>";
        s += "<note>" + pitch(n) + "<duration>1</duration>" + extra + "</note>";
        ++notes;
        if (piano) {
          s += "<note><chord/>" + pitch(n + 2) + "<duration>1</duration><voice>1</voice><staff>1</staff></note>";
          ++notes;
        }
      }
      if (piano) {
        // Backing up the full eight divisions returns to the measure's start, where four quarter
        // notes of two divisions each fill the piano's second staff.
        s += "<backup><duration>8</duration></backup>";
        for (int q = 0; q < 4; ++q) {
          s += "<note>" + pitch(m + q) + "<duration>2</duration><voice>2</voice><staff>2</staff></note>";
          ++notes;
        }
      }
      if (m % kRepeatEvery == 0) s += "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
      s += "</measure>";
    }
    s += "</part>";
  }
  return s + "</score-partwise>";
}


}  // namespace

int main() {
  long written = 0;
  const std::string text = makeScore(written);
  const auto path =
      (std::filesystem::temp_directory_path() / ("lyravo-bench-" + std::to_string(::getpid()) + ".musicxml")).string();
  // The unnamed stream is flushed and closed at the end of this statement, before loadSongFile
  // reads the file back.
  std::ofstream(path, std::ios::binary) << text;

  // Each figure keeps the minimum over five runs, starting from a value above any run.
  double bestParse = 1e9, bestImport = 1e9, bestOpen = 1e9, cpuOpen = 1e9;
  long played = 0, lines = 0;
  for (int run = 0; run < 5; ++run) {
    auto start = std::chrono::steady_clock::now();
    const xml::Document doc = xml::qt::parseXml(text, xml::Limits{});
    bestParse = std::min(bestParse, msSince(start));
    if (!doc.ok()) {
      std::fprintf(stderr, "parse failed: %s\n", doc.error.c_str());
      return 1;
    }
    song::Song s;
    start = std::chrono::steady_clock::now();
    // The importer is handed the text and the parser rather than the parsed document, so this
    // figure covers parsing as well as importing.
    const song::ScoreImportResult r = song::importMusicXml(s, text, xml::qt::parseXml);
    bestImport = std::min(bestImport, msSince(start));
    if (!r.imported()) {
      std::fprintf(stderr, "import failed: %s\n", r.reason.c_str());
      return 1;
    }
    // The importer's count is printed as the notes played, next to the notes written by makeScore.
    played = r.notes;
    lines = s.eventCount;
  }
  for (int run = 0; run < 5; ++run) {
    // A fresh session and fresh devices each run, so no run starts from a song the one before left
    // loaded.
    midi::MemoryMidiDevices devices;
    timer::VirtualTimer timer;
    audio::NullWavePlayer wave;
    app::View view;
    app::Session session(app::Platform{devices, timer, wave, view});
    // Both import hooks are installed, so loadSongFile has the MusicXML importer available for the
    // .musicxml path.
    song::installMidiImport(session.loadHooks);
    song::installMusicXmlImport(session.loadHooks, xml::qt::parseXml);
    // std::clock counts processor time, so cpuOpen leaves out time the process spent waiting for a
    // CPU.
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const auto r = song::loadSongFile(session, path);
    bestOpen = std::min(bestOpen, msSince(start));
    cpuOpen = std::min(cpuOpen, cpuMsSince(cpu));
    if (!r.ok()) {
      std::fprintf(stderr, "opening failed: %s\n", r.reason.c_str());
      return 1;
    }
  }
  std::filesystem::remove(path);
  std::printf("score %.2f MB, %d measures, %d parts, %ld notes written, %ld played (repeats unrolled); table of %ld lines\n",
              static_cast<double>(text.size()) / 1e6, kMeasures, kParts, written, played, lines);
  std::printf("%-24s %10s\n", "", "best ms");
  std::printf("%-24s %10.1f\n", "XML parse (Qt)", bestParse);
  std::printf("%-24s %10.1f\n", "parse + import", bestImport);
  std::printf("%-24s %10.1f   cpu %.1f ms   (goal < 200 ms)\n", "whole opening", bestOpen, cpuOpen);
  return 0;
}
