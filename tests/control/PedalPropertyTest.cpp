// Properties of the sustain pedal over the demo songs and over generated
// songs: every action comes exactly the pedal time before its mark, presses
// and releases alternate and the pedal ends up, and a tempo change and back
// leaves the marks where they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "control/pedal/SustainPedal.h"
#include "control/song/LoadPipeline.h"
#include "control/tempo/Tempo.h"
#include "song/SongTestSupport.h"

namespace lyravo::test {
namespace {

namespace pedal = adapt::pedal;
using control::pedal::PedalRequest;

struct Moment {
  double ms;
  char direction;
};

// Where each sustain mark sounds and where each sustain action is sent, in
// actual milliseconds; a mark's offset is stretched with its line.
void moments(const song::Song& s, std::vector<Moment>& marks, std::vector<Moment>& actions) {
  double now = 0;
  for (long i = pedal::bodyStart(s); i <= s.eventCount; ++i) {
    const song::Event& e = s.at(i);
    const double stretch = e.delay > 0 ? static_cast<double>(e.delayMs) / static_cast<double>(e.delay) : 1.0;
    for (const auto& item : pedal::parseItems(e.pedalMarks)) {
      if (item.letter == 'a') marks.push_back({now + static_cast<double>(item.offset) * stretch, item.direction});
    }
    for (const auto& item : pedal::parseItems(e.pedalAction)) {
      if (item.letter == 'a') actions.push_back({now + static_cast<double>(item.offset), item.direction});
    }
    now += static_cast<double>(pedal::actualDelay(e));
  }
}

void expectPedalProperties(const song::Song& s, long pedalTimeMs, const std::string& what) {
  std::vector<Moment> marks, actions;
  moments(s, marks, actions);
  ASSERT_EQ(marks.size(), actions.size()) << what;
  ASSERT_FALSE(actions.empty()) << what;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_NEAR(marks[i].ms - actions[i].ms, static_cast<double>(pedalTimeMs), 1.0) << what << ", movement " << i;
    EXPECT_EQ(marks[i].direction, actions[i].direction) << what << ", movement " << i;
  }
  // In the order they are sent: press, release, press... and up at the end.
  std::stable_sort(actions.begin(), actions.end(), [](const Moment& a, const Moment& b) { return a.ms < b.ms; });
  bool down = false;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const bool press = actions[i].direction == ';';
    EXPECT_NE(press, down) << what << ": two " << (press ? "presses" : "releases") << " in a row at " << actions[i].ms;
    down = press;
  }
  EXPECT_FALSE(down) << what << ": the last action leaves the pedal down";
}

struct Rig : SongSession {
  control::pedal::SustainPedal sustain{session};
};

std::vector<std::string> allMarks(const song::Song& s) {
  std::vector<std::string> out;
  for (long i = 1; i <= s.eventCount; ++i) out.push_back(s.at(i).pedalMarks + "|" + s.at(i).pedalAction);
  return out;
}

const PedalRequest kRequests[] = {{PedalRequest::Kind::Bars, 1}, {PedalRequest::Kind::Bars, 3},
                                  {PedalRequest::Kind::Held, 0}};
const long kPedalTimes[] = {0, 200, 450};

TEST(PedalProperties, DemoSongs) {
  for (const std::string& path : demoSongs()) {
    for (const PedalRequest& request : kRequests) {
      for (long t : kPedalTimes) {
        Rig rig;
        ASSERT_TRUE(song::loadSongFile(rig.session, path).ok()) << path;
        rig.session.app.pedalLatencyMs = t;
        rig.sustain.apply(request);
        const std::string what = path + " request " + std::to_string(static_cast<int>(request.kind)) + ":" +
                                 std::to_string(request.strokesPerMeasure) + " T=" + std::to_string(t);
        expectPedalProperties(rig.song(), t, what);
        const auto before = allMarks(rig.song());
        const long tempo = rig.session.settings.songTempo;
        control::tempo::AppliquerTempoGeneral(rig.session, 77);
        expectPedalProperties(rig.song(), t, what + " at tempo 77");
        control::tempo::AppliquerTempoGeneral(rig.session, tempo);
        EXPECT_EQ(allMarks(rig.song()), before) << what << ": tempo 77 and back";
      }
    }
  }
}

// Generated songs: measures of random length and meter, notes of random
// lengths with chords, rests long and short, bar lines with and without
// numbers.
std::vector<song::Event> generated(std::mt19937& rng) {
  std::vector<song::Event> lines(1);
  auto add = [&lines](const char* kind, long note, long delay, std::string label = {}) {
    song::Event e;
    e.kind = kind;
    e.note = note;
    e.delay = e.delayMs = delay;
    e.staff = 2;
    e.velocity = 60;
    e.measureLabel = std::move(label);
    e.redirect = static_cast<long>(lines.size());
    lines.push_back(e);
  };
  add("FR", 0, 0);
  add("FR", 0, 0);
  std::uniform_int_distribution<int> measures(1, 30), beats(1, 6), chord(1, 3), coin(0, 9);
  std::uniform_int_distribution<long> beat(1, 80);
  const int count = measures(rng);
  long number = 0;
  for (int m = 0; m < count; ++m) {
    const bool numbered = coin(rng) != 0;
    if (numbered) ++number;
    add("F1E", 0, 0, numbered ? std::to_string(number) + "/" + std::to_string(number) : std::string());
    const int n = beats(rng);
    for (int b = 0; b < n; ++b) {
      const long length = beat(rng) * 10;
      const int notes = chord(rng);
      for (int k = 0; k < notes; ++k) add("FA", 48 + k * 4 + b, k + 1 == notes ? length : 0);
      if (coin(rng) == 0) add("FM", 72, 0);
      for (int k = 0; k < notes; ++k) add("nFA", 48 + k * 4 + b, 0);
      if (coin(rng) < 2) add("FS", 0, beat(rng) * 10);  // a rest
    }
  }
  add("FA", 40, 500);
  add("nFA", 40, 0);
  return lines;
}

TEST(PedalProperties, GeneratedSongs) {
  std::mt19937 rng(19);
  for (int songNumber = 0; songNumber < 60; ++songNumber) {
    const std::vector<song::Event> lines = generated(rng);
    for (const PedalRequest& request : kRequests) {
      for (long t : kPedalTimes) {
        Rig rig;
        song::Song& s = rig.song();
        s.events = lines;
        s.eventCount = static_cast<long>(lines.size()) - 1;
        s.songSource = "Qen";
        s.sectionStart = {0, 1, 2};
        s.sectionOrdinal = {0, 0, 1};
        s.sectionCount = 2;
        rig.session.settings.songTempo = 120;
        rig.session.app.pedalLatencyMs = t;
        rig.sustain.apply(request);
        const std::string what = "song " + std::to_string(songNumber) + " request " +
                                 std::to_string(static_cast<int>(request.kind)) + ":" +
                                 std::to_string(request.strokesPerMeasure) + " T=" + std::to_string(t);
        expectPedalProperties(s, t, what);
        const auto before = allMarks(s);
        control::tempo::AppliquerTempoGeneral(rig.session, 95);
        control::tempo::AppliquerTempoGeneral(rig.session, 120);
        EXPECT_EQ(allMarks(s), before) << what << ": tempo 95 and back";
      }
    }
  }
}

}  // namespace
}  // namespace lyravo::test
