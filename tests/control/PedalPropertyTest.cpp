// Properties of the sustain pedal over the demo songs and over generated
// songs, at pedal times 0, 200 and 450 ms: every action comes exactly the
// pedal time before its mark, presses and releases alternate and the pedal
// ends up, no note moves, a silence of the accompaniment over 480 ms lifts
// the pedal, the held pedal is one press and one release, a bar's press
// comes with its lift at least the pedal time before it (exactly, for a
// re-pedalling written on the bar), also when the pedal time changes after
// the song opened, and a tempo change and back leaves the marks where they
// were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapt/pedal/PedalItems.h"
#include "adapt/pedal/PedalPlacement.h"
#include "control/pedal/SustainPedal.h"
#include "control/song/LoadPipeline.h"
#include "control/tempo/Tempo.h"
#include "song/SongTable.h"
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
    for (const auto& item : pedal::parseItems(e.extras().pedalMarks)) {
      if (item.letter == 'a') marks.push_back({now + static_cast<double>(item.offset) * stretch, item.direction});
    }
    for (const auto& item : pedal::parseItems(e.extras().pedalAction)) {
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

// The note-ons' times in actual milliseconds, the start line that pedal
// actions may need in front of the song left out.
std::vector<long> noteOnTimes(const song::Song& s) {
  std::vector<long> out;
  long now = 0;
  for (long i = 1; i <= s.eventCount; ++i) {
    const song::Event& e = s.at(i);
    if (e.pedalLeadIn) continue;
    const std::string_view kind(e.kind);
    if ((kind.starts_with("FA") || kind.starts_with("FM")) && kind != "FMes" && kind != "FArm") {
      out.push_back(now);
    }
    now += pedal::actualDelay(e);
  }
  return out;
}

// Sustain marks in nominal time, in order.
std::vector<Moment> markMoments(const song::Song& s) {
  std::vector<Moment> out;
  double now = 0;
  for (long i = pedal::bodyStart(s); i <= s.eventCount; ++i) {
    for (const auto& item : pedal::parseItems(s.at(i).extras().pedalMarks)) {
      if (item.letter == 'a') out.push_back({now + static_cast<double>(item.offset), item.direction});
    }
    now += static_cast<double>(pedal::nominalDelay(s.at(i)));
  }
  std::stable_sort(out.begin(), out.end(), [](const Moment& a, const Moment& b) { return a.ms < b.ms; });
  return out;
}

// Whether the marks leave the pedal up at some moment of [from, to]: up
// when the silence starts, or lifted before the note that ends it.
bool upDuring(const std::vector<Moment>& marks, double from, double to) {
  bool down = false;
  for (const Moment& m : marks) {
    if (m.ms > to) break;
    if (m.ms <= from) {
      down = m.direction == ';';
      continue;
    }
    if (!down) return true;
    if (m.direction == '/') return true;
  }
  return !down;
}

// The accompaniment's silences over 480 ms, from the line after which no
// accompaniment note sounds to the next accompaniment note-on, in nominal
// time (the last line excluded: nothing is placed there).
std::vector<std::pair<double, double>> longSilences(const song::Song& s) {
  std::vector<std::pair<double, double>> out;
  std::vector<double> start(static_cast<std::size_t>(s.eventCount + 2), 0);
  double now = 0;
  for (long i = pedal::bodyStart(s); i <= s.eventCount; ++i) {
    start[static_cast<std::size_t>(i)] = now;
    now += static_cast<double>(pedal::nominalDelay(s.at(i)));
  }
  int held = 0;
  bool silent = false;
  double silenceFrom = 0;
  for (long i = pedal::bodyStart(s) + 1; i <= s.eventCount; ++i) {
    const std::string& k = s.at(i).kind;
    if (k == "FA" || k == "FA+") {
      if (silent && i < s.eventCount && start[static_cast<std::size_t>(i)] - silenceFrom > 480) {
        out.emplace_back(silenceFrom, start[static_cast<std::size_t>(i)]);
      }
      silent = false;
      ++held;
    } else if (k == "nFA" || k == "nFA+") {
      if (--held <= 0) {
        held = 0;
        silent = true;
        silenceFrom = start[static_cast<std::size_t>(i)];
      }
    }
  }
  return out;
}

// The bar lines' times (nominal) of the body.
std::vector<double> barMoments(const song::Song& s) {
  std::vector<double> out;
  double now = 0;
  for (long i = pedal::bodyStart(s); i <= s.eventCount; ++i) {
    if (song::isMeasureStart(std::string_view(s.at(i).kind))) out.push_back(now);
    now += static_cast<double>(pedal::nominalDelay(s.at(i)));
  }
  return out;
}

// A press placed on a bar: the lift before it is at least the pedal time
// earlier, or exactly, when `exact`; unless the pedal went down less than
// that before the bar (a short measure shares its time).
void expectBarLifts(const song::Song& s, long pedalTimeMs, bool exact, const std::string& what) {
  const std::vector<Moment> marks = markMoments(s);
  const std::vector<double> bars = barMoments(s);
  for (std::size_t m = 2; m < marks.size(); ++m) {
    if (marks[m].direction != ';' || marks[m - 1].direction != '/') continue;
    if (std::find(bars.begin(), bars.end(), marks[m].ms) == bars.end()) continue;
    const double lift = marks[m].ms - marks[m - 1].ms;
    if (marks[m].ms - marks[m - 2].ms <= static_cast<double>(pedalTimeMs)) continue;
    if (exact) {
      EXPECT_EQ(lift, static_cast<double>(pedalTimeMs)) << what << ", bar at " << marks[m].ms;
    } else {
      EXPECT_GE(lift, static_cast<double>(pedalTimeMs)) << what << ", bar at " << marks[m].ms;
    }
  }
}

int sustainActions(const song::Song& s) {
  int count = 0;
  for (long i = 1; i <= s.eventCount; ++i) count += pedal::sustainCount(s.at(i).extras().pedalAction);
  return count;
}

struct Rig : SongSession {
  control::pedal::SustainPedal sustain{session};
};

std::vector<std::string> allMarks(const song::Song& s) {
  std::vector<std::string> out;
  for (long i = 1; i <= s.eventCount; ++i) out.push_back(s.at(i).extras().pedalMarks + "|" + s.at(i).extras().pedalAction);
  return out;
}

// What every placement keeps: the notes where they were; the held pedal
// one press and one release; the bar strokes a lift at least the pedal
// time before each bar's press, and the pedal up in every long silence.
void checkPlacement(const song::Song& s, const PedalRequest& request, long t, const std::vector<long>& notes,
                    const std::string& what) {
  EXPECT_EQ(noteOnTimes(s), notes) << what << ": notes moved";
  if (request.kind == PedalRequest::Kind::Held) {
    EXPECT_EQ(sustainActions(s), 2) << what << ": held is one press and one release";
    return;
  }
  if (request.kind != PedalRequest::Kind::Bars) return;
  expectBarLifts(s, t, false, what);
  const std::vector<Moment> marks = markMoments(s);
  for (const auto& [from, to] : longSilences(s)) {
    EXPECT_TRUE(upDuring(marks, from, to)) << what << ": the silence from " << from << " to " << to;
  }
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
        const std::vector<long> notes = noteOnTimes(rig.song());
        rig.session.app.pedalLatencyMs = t;
        rig.sustain.apply(request);
        const std::string what = path + " request " + std::to_string(static_cast<int>(request.kind)) + ":" +
                                 std::to_string(request.strokesPerMeasure) + " T=" + std::to_string(t);
        expectPedalProperties(rig.song(), t, what);
        checkPlacement(rig.song(), request, t, notes, what);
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

// One line of a generated song on staff 2, in play order.
void addLine(std::vector<song::Event>& lines, const char* kind, long note, long delay, std::string label) {
  song::Event e;
  e.kind = kind;
  e.note = note;
  e.delay = e.delayMs = delay;
  e.staff = 2;
  e.velocity = 60;
  e.editExtras().measureLabel = std::move(label);
  e.redirect = static_cast<long>(lines.size());
  lines.push_back(e);
}

// Generated songs: measures of random length and meter, notes of random
// lengths with chords, rests long and short, bar lines with and without
// numbers.
std::vector<song::Event> generated(std::mt19937& rng) {
  std::vector<song::Event> lines(1);
  auto add = [&lines](const char* kind, long note, long delay, std::string label = {}) {
    addLine(lines, kind, note, delay, std::move(label));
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
        s.songSource = song::SongSource::Own;
        s.sectionStart = {0, 1, 2};
        s.sectionOrdinal = {0, 0, 1};
        s.sectionCount = 2;
        rig.session.settings.songTempo = 120;
        rig.session.app.pedalLatencyMs = t;
        const std::vector<long> notes = noteOnTimes(s);
        rig.sustain.apply(request);
        const std::string what = "song " + std::to_string(songNumber) + " request " +
                                 std::to_string(static_cast<int>(request.kind)) + ":" +
                                 std::to_string(request.strokesPerMeasure) + " T=" + std::to_string(t);
        expectPedalProperties(s, t, what);
        checkPlacement(s, request, t, notes, what);
        const auto before = allMarks(s);
        control::tempo::AppliquerTempoGeneral(rig.session, 95);
        control::tempo::AppliquerTempoGeneral(rig.session, 120);
        EXPECT_EQ(allMarks(s), before) << what << ": tempo 95 and back";
      }
    }
  }
}

// Songs with their pedalling written in: "Ped" on the first bar, a lift and
// a press ("Ped*", "Ped") just after every later bar line, sometimes a
// re-pedalling inside a measure; measures of 1 to 4 s, chords of random
// lengths, no long silence.
std::vector<song::Event> writtenPedalling(std::mt19937& rng) {
  std::vector<song::Event> lines(1);
  auto add = [&lines](const char* kind, long note, long delay, std::string label = {}) {
    addLine(lines, kind, note, delay, std::move(label));
  };
  add("FR", 0, 0);
  add("FR", 0, 0);
  std::uniform_int_distribution<int> measures(2, 12), beats(2, 5), chord(1, 3), coin(0, 5);
  std::uniform_int_distribution<long> beat(50, 80);
  const int count = measures(rng);
  for (int m = 1; m <= count; ++m) {
    add("F1E", 0, 0, std::to_string(m) + "/" + std::to_string(m));
    if (m > 1) add("Ped*", 1, 0);
    add("Ped", 1, 0);
    const int n = beats(rng);
    for (int b = 0; b < n; ++b) {
      if (b > 0 && coin(rng) == 0) {
        add("Ped*", 1, 0);
        add("Ped", 1, 0);
      }
      const long length = beat(rng) * 10;
      const int notes = chord(rng);
      for (int k = 0; k < notes; ++k) add("FA", 48 + k * 4 + b, k + 1 == notes ? length : 0);
      for (int k = 0; k < notes; ++k) add("nFA", 48 + k * 4 + b, 0);
    }
  }
  add("Ped*", 1, 0);
  add("FA", 40, 500);
  add("nFA", 40, 0);
  return lines;
}

TEST(PedalProperties, GeneratedSongsWithWrittenPedalling) {
  std::mt19937 rng(29);
  for (int songNumber = 0; songNumber < 50; ++songNumber) {
    const std::vector<song::Event> lines = writtenPedalling(rng);
    for (long t : kPedalTimes) {
      // Opened at the pedal time, or opened at 200 and changed afterwards.
      for (const bool changedAfter : {false, true}) {
        for (const PedalRequest& request : {PedalRequest{PedalRequest::Kind::Song, 0}, kRequests[2]}) {
          Rig rig;
          song::Song& s = rig.song();
          s.events = lines;
          s.eventCount = static_cast<long>(lines.size()) - 1;
          s.songSource = song::SongSource::Own;
          song::CalculerTableauFR(s);
          rig.session.settings.songTempo = 120;
          const std::vector<long> notes = noteOnTimes(s);
          rig.session.app.pedalLatencyMs = changedAfter ? 200 : t;
          auto& h = rig.session.loadHooks;
          h.DureePedPourCentDepuisPPP(rig.session);
          h.RemettreDansDureePedFix(rig.session);
          h.AjusterDureePed(rig.session);
          if (changedAfter) rig.sustain.changePedalTime(t);
          rig.sustain.apply(request);
          const std::string what = "written song " + std::to_string(songNumber) +
                                   (request.kind == PedalRequest::Kind::Held ? " held" : " as written") +
                                   " T=" + std::to_string(t) + (changedAfter ? " (changed after opening)" : "");
          expectPedalProperties(s, t, what);
          EXPECT_EQ(noteOnTimes(s), notes) << what << ": notes moved";
          if (request.kind == PedalRequest::Kind::Held) {
            EXPECT_EQ(sustainActions(s), 2) << what << ": held is one press and one release";
          } else {
            expectBarLifts(s, t, true, what);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lyravo::test
