// The scheduler on the virtual clock: what leaves when, through the real MIDI
// output, for the cases where the timing rules are easy to get wrong.
#include <gtest/gtest.h>

#include <algorithm>

#include "SchedulerRig.h"
#include "app/ControlEvents.h"
#include "app/Stop.h"
#include "synth/Latency.h"

namespace lyravo::test {
namespace {

using midi::SentMessage;

TEST(Scheduler, ChordOfDelayZeroLeavesInOneStepThenWaitsTheLastDelay) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 0}, {"FA", 64, 64, 500}, {"FA", 67, 64, 100}});
  rig.start();
  rig.advance(1000);
  EXPECT_EQ(rig.noteOnTime(60), 0);
  EXPECT_EQ(rig.noteOnTime(64), 0);
  EXPECT_EQ(rig.noteOnTime(67), 500);
}

TEST(Scheduler, LateTickCountsTheMissedPeriods) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 16}, {"FA", 62, 64, 100}});
  rig.start();
  // One tick that arrives 3 periods late stands for 4 periods: 16 ms.
  rig.clock.stall(3);
  EXPECT_EQ(rig.clock.nowMs(), 16);
  EXPECT_EQ(rig.noteOnTime(62), 16);
  EXPECT_EQ(rig.scheduler().stepTicks(), 0);  // the step ran and started a new wait
}

TEST(Scheduler, LateTickAddsItsPeriodsToEveryCounter) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 1000}, {"nFA", 60, 0, 100}});
  rig.start();
  rig.clock.stall(3);
  EXPECT_EQ(rig.scheduler().stepTicks(), 4);
  EXPECT_EQ(rig.scheduler().subTicks(), 4);
  EXPECT_EQ(rig.scheduler().pedalTicks(), 4);
}

TEST(Scheduler, WaitsCountFromTheDueTimeNotFromTheTick) {
  // 250 ms is not a whole number of periods: each note lands on the first
  // tick at or after its written time, never later by a period or more.
  SchedulerRig rig;
  std::vector<L> body;
  for (int i = 0; i < 40; ++i) body.push_back({"FA", 40 + i, 64, 250});
  rig.setSong(body);
  rig.start();
  rig.advance(11000);
  for (int i = 0; i < 40; ++i) {
    const long t = rig.noteOnTime(40 + i);
    EXPECT_GE(t, 250L * i) << "note " << i;
    EXPECT_LT(t, 250L * i + 4) << "note " << i;
  }
}

TEST(Scheduler, TenVirtualMinutesKeepTheWrittenTempo) {
  SchedulerRig rig;
  const long delays[] = {250, 333, 137, 91, 501, 77};
  std::vector<L> body;
  long written = 0;
  std::vector<long> writtenTimes;
  for (int i = 0; written < 600000; ++i) {
    const long d = delays[i % 6];
    body.push_back({"FA", 30 + i % 60, 64, 0});
    body.push_back({"nFA", 30 + i % 60, 0, d});
    writtenTimes.push_back(written);
    written += d;
  }
  rig.setSong(body);
  rig.start();
  rig.advance(written + 1000);
  const auto ons = rig.noteOns();
  ASSERT_EQ(ons.size(), writtenTimes.size());
  long worst = 0;
  for (std::size_t i = 0; i < ons.size(); ++i) {
    const long late = ons[i].timeMs - writtenTimes[i];
    ASSERT_GE(late, 0) << "note " << i;
    worst = std::max(worst, late);
  }
  EXPECT_LT(worst, 4);
  EXPECT_LT(ons.back().timeMs - writtenTimes.back(), 4);
  EXPECT_GT(writtenTimes.back(), 599000);
}

// Every note leaves at its written time exactly: a step due between two
// 4 ms ticks wakes the timer for itself, several steps inside one period
// each get their own wake-up, and the ticks keep their rhythm meanwhile.
struct DueTimeCase {
  const char* name;
  std::vector<long> delays;  // cycled through until the song lasts `lengthMs`
  long lengthMs;
};

class SchedulerDueTimes : public ::testing::TestWithParam<DueTimeCase> {};

TEST_P(SchedulerDueTimes, EveryNoteLeavesAtItsWrittenTime) {
  SchedulerRig rig;
  std::vector<L> body;
  std::vector<long> written;
  long t = 0;
  for (std::size_t i = 0; t < GetParam().lengthMs; ++i) {
    const long d = GetParam().delays[i % GetParam().delays.size()];
    body.push_back({"FA", 30 + static_cast<long>(i % 60), 64, 0});
    body.push_back({"nFA", 30 + static_cast<long>(i % 60), 0, d});
    written.push_back(t);
    t += d;
  }
  rig.setSong(body);
  rig.start();
  rig.advance(t + 1000);
  const auto ons = rig.noteOns();
  ASSERT_EQ(ons.size(), written.size());
  long offGrid = 0;
  for (std::size_t i = 0; i < ons.size(); ++i) {
    ASSERT_EQ(ons[i].timeMs, written[i]) << "note " << i;
    if (written[i] % 4 != 0) ++offGrid;
  }
  EXPECT_GT(offGrid, 0);  // the case does test notes between ticks
  // The 4 ms rhythm itself is unchanged: the counters advanced by whole
  // periods only, and the song ended at its written end.
  EXPECT_TRUE(rig.scheduler().songEnded());
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, SchedulerDueTimes,
    ::testing::Values(DueTimeCase{"OffGridDelays", {250, 333, 137, 91, 501, 77, 163}, 20000},
                      DueTimeCase{"StepsInsideOnePeriod", {1, 2, 1, 3, 5, 6, 2, 9}, 3000},
                      DueTimeCase{"TenMinutes", {250, 333, 137, 91, 501, 77}, 600000}),
    [](const ::testing::TestParamInfo<DueTimeCase>& info) { return std::string(info.param.name); });

TEST(Scheduler, PedalActionBetweenTwoTicksLeavesAtItsOffset) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 501}, {"FA", 62, 64, 100}, {"FA", 64, 64, 100}});
  rig.line(first).editExtras().pedalAction = "a;10";
  rig.line(first + 1).editExtras().pedalAction = "a/6";
  rig.start();
  rig.advance(1000);
  const auto cc = rig.controllers(64);
  ASSERT_EQ(cc.size(), 2u);
  // The press is read at the first tick after the step, and sent 10 ms after
  // the step; the release 6 ms after a step due at 501.
  EXPECT_EQ(cc[0].timeMs, 10);
  EXPECT_EQ(cc[1].timeMs, 507);
  EXPECT_EQ(rig.noteOnTime(62), 501);
}

// What a step shows (the phrase passed, the measure reached) comes after
// the notes it sends: a repaint must not hold back the chord that is due.
TEST(Scheduler, AStepShowsItsPositionOnlyAfterItsNotesLeft) {
  SchedulerRig rig;
  const long first = rig.setSong({{"F1E", 0, 0, 0}, {"FA", 60, 64, 300}, {"FR", 0, 1, 0}, {"F1E", 0, 0, 0},
                                  {"FA", 62, 64, 0}, {"FA", 65, 64, 100}, {"FA", 67, 64, 100}});
  rig.line(first).editExtras().measureLabel = "1/1";
  rig.line(first).editExtras().phraseOfLine = 1;
  rig.line(first + 3).editExtras().measureLabel = "2/7";
  rig.line(first + 3).editExtras().phraseOfLine = 2;
  // The chord due at 300 ms, as the index of its last note-on among the
  // messages sent; each display is stamped with how many had left by then.
  auto chordSent = [&] {
    const auto& sent = rig.devices.sent();
    return std::count_if(sent.begin(), sent.end(), [](const SentMessage& m) {
      return (m.status & 0xF0) == 0x90 && (m.data1 == 62 || m.data1 == 65) && m.data2 > 0;
    });
  };
  long chordAtPhrase = -1;
  rig.session.midi().setPointAJour([&] { chordAtPhrase = chordSent(); });
  rig.start();
  rig.view.clockMs = [&] { return static_cast<long>(chordSent()); };
  rig.advance(400);
  ASSERT_EQ(rig.noteOnTime(62), 300);
  ASSERT_EQ(rig.noteOnTime(65), 300);
  EXPECT_EQ(chordAtPhrase, 2);  // the phrase passed at 300 ms is shown after the chord
  EXPECT_EQ(rig.view.firstShown("lblPoint", "Phrase 2\r\nMesure = 2/7"), 2);
}

TEST(Scheduler, AccompanimentPlaySkipsASongFermataInOneWait) {
  SchedulerRig rig;
  rig.session.settings.playMode = "Accpt";
  const long first = rig.setSong({{"FA", 60, 64, 100},
                                  {"FA", 62, 64, 200},   // fermata start (111)
                                  {"FA", 64, 64, 300},
                                  {"FA", 65, 64, 0},     // fermata end (112)
                                  {"FA", 67, 64, 100}});
  rig.line(first + 1).longStartMark = 111;
  rig.line(first + 3).longEndMark = 112;
  rig.start();
  rig.advance(250);
  EXPECT_EQ(rig.scheduler().longPause(), playback::LongPause::Timed);  // the passage is being waited
  EXPECT_EQ(rig.view.firstShown("lblLong", "Long"), 100);
  rig.advance(1000);
  EXPECT_EQ(rig.noteOnTime(60), 0);
  EXPECT_EQ(rig.noteOnTime(62), -1);
  EXPECT_EQ(rig.noteOnTime(64), -1);
  EXPECT_EQ(rig.noteOnTime(65), 600);  // 100 + one wait of 200 + 300
  EXPECT_EQ(rig.noteOnTime(67), 600);
  EXPECT_EQ(rig.scheduler().longPause(), playback::LongPause::None);
}

TEST(Scheduler, UserFermataStartsAfterItsLineSongFermataAtItsLine) {
  // In accompaniment play the skipped passage shows where each kind starts:
  // the user's mark (311) keeps its own line, the song's (111) skips it.
  struct Case {
    long mark;
    long markedNoteTime;
  };
  for (const Case c : {Case{311, 100}, Case{111, -1}}) {
    SchedulerRig rig;
    rig.session.settings.playMode = "Accpt";
    const long first = rig.setSong({{"FA", 60, 64, 100},
                                    {"FA", 62, 64, 200},  // marked line
                                    {"FA", 64, 64, 300},
                                    {"FA", 65, 64, 50}});
    rig.line(first + 1).longStartMark = c.mark;
    rig.line(first + 3).longEndMark = c.mark + 1;
    rig.start();
    rig.advance(2000);
    EXPECT_EQ(rig.noteOnTime(62), c.markedNoteTime) << c.mark;
    EXPECT_EQ(rig.noteOnTime(64), -1) << c.mark;
    EXPECT_EQ(rig.noteOnTime(65), 600) << c.mark;
  }
}

TEST(Scheduler, DuoFermataBlinksAndEveryNoteStillSounds) {
  struct Case {
    long mark;
    long blinkAt;
  };
  for (const Case c : {Case{311, 100}, Case{111, 100}}) {
    SchedulerRig rig;
    const long first = rig.setSong({{"FA", 60, 64, 100},
                                    {"FA", 62, 64, 200},
                                    {"nFA", 62, 0, 300},
                                    {"FA", 65, 64, 50}});
    rig.line(first + 1).longStartMark = c.mark;
    rig.line(first + 3).longEndMark = c.mark + 1;
    rig.start();
    rig.advance(2000);
    EXPECT_EQ(rig.view.firstShown("lblLong", "Long"), c.blinkAt) << c.mark;
    EXPECT_EQ(rig.noteOnTime(62), 100) << c.mark;
    EXPECT_EQ(rig.noteOnTime(65), 600) << c.mark;
    EXPECT_EQ(rig.view.texts["lblLong"], "End") << c.mark;  // cleared at 112, then the end
  }
}

TEST(Scheduler, AutoskipFermataWaitsForTheMusicianThenResumes) {
  SchedulerRig rig;
  rig.session.settings.playMode = "Accpt";
  const long first = rig.setSong({{"FA", 60, 64, 100},
                                  {"FA", 62, 64, 200},  // 221
                                  {"FA", 64, 64, 300},
                                  {"FA", 65, 64, 50},   // 222
                                  {"FA", 67, 64, 50}});
  rig.line(first + 1).longStartMark = 221;
  rig.line(first + 3).longEndMark = 222;
  rig.start();
  rig.advance(5000);
  EXPECT_FALSE(rig.clock.enabled());
  EXPECT_EQ(rig.scheduler().longPause(), playback::LongPause::Waiting);
  EXPECT_EQ(rig.noteOnTime(65), -1);
  EXPECT_TRUE(rig.pressLong());  // the musician's press
  EXPECT_EQ(rig.noteOnTime(65), 5000);
  rig.advance(1000);
  // The clock restarts at the press: the next note is on the first tick at
  // or after its time.
  EXPECT_GE(rig.noteOnTime(67), 5050);
  EXPECT_LT(rig.noteOnTime(67), 5054);
  EXPECT_EQ(rig.noteOnTime(62), -1);
  EXPECT_EQ(rig.noteOnTime(64), -1);
}

TEST(Scheduler, PauseDuringASkippedFermataHoldsUntilTheSecondPress) {
  SchedulerRig rig;
  rig.session.settings.playMode = "Accpt";
  const long first = rig.setSong({{"FA", 60, 64, 100},
                                  {"FA", 62, 64, 200},  // 111
                                  {"FA", 64, 64, 0},    // 112
                                  {"FA", 67, 64, 50}});
  rig.line(first + 1).longStartMark = 111;
  rig.line(first + 2).longEndMark = 112;
  rig.start();
  rig.advance(150);
  ASSERT_EQ(rig.scheduler().longPause(), playback::LongPause::Timed);
  EXPECT_TRUE(rig.pressLong());
  EXPECT_EQ(rig.scheduler().longPause(), playback::LongPause::Waiting);
  EXPECT_FALSE(rig.clock.enabled());
  rig.advance(3000);
  EXPECT_EQ(rig.noteOnTime(64), -1);
  EXPECT_TRUE(rig.pressLong());
  EXPECT_EQ(rig.noteOnTime(64), 3150);
  EXPECT_FALSE(rig.pressLong());  // no pause under way: the press stops play
}

TEST(Scheduler, PedalActionIsSentItsDelayAfterTheStep) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 500}, {"FA", 62, 64, 100}});
  rig.line(first).editExtras().pedalAction = "a;120";
  rig.start();
  rig.advance(1000);
  const auto cc = rig.controllers(64);
  ASSERT_GE(cc.size(), 1u);
  EXPECT_EQ(cc[0].timeMs, 120);
  EXPECT_EQ(cc[0].data2, 127);
  EXPECT_EQ(cc[0].status, 176);
  EXPECT_TRUE(rig.session.song.songHasPedalMarks);
}

TEST(Scheduler, PedalScanFindsSustainFirstAndThenNothing) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 500}, {"FA", 62, 64, 100}});
  rig.line(first).editExtras().pedalAction = "b;10a;20";
  rig.start();
  rig.advance(450);
  const auto sustain = rig.controllers(64);
  ASSERT_EQ(sustain.size(), 1u);
  EXPECT_EQ(sustain[0].timeMs, 20);
  EXPECT_TRUE(rig.controllers(66).empty());
  EXPECT_EQ(rig.scheduler().pedalScanPos(), -1);
}

TEST(Scheduler, PedalReleaseIsSentOnlyWhenThePedalIsDown) {
  SchedulerRig rig;
  const long first =
      rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 100}, {"FA", 64, 64, 100}, {"nFA", 64, 0, 1000}});
  rig.line(first).editExtras().pedalAction = "a/0";      // pedal up: nothing to release
  rig.line(first + 1).editExtras().pedalAction = "a;0";  // press
  rig.line(first + 2).editExtras().pedalAction = "a/40"; // release 40 ms into the line
  rig.start();
  rig.advance(400);
  const auto cc = rig.controllers(64);
  ASSERT_EQ(cc.size(), 2u);
  EXPECT_EQ(cc[0].data2, 127);
  EXPECT_EQ(cc[0].timeMs, 100);  // an action due with its step leaves with it
  EXPECT_EQ(cc[1].data2, 0);
  EXPECT_EQ(cc[1].timeMs, 240);
  EXPECT_FALSE(rig.session.song.songHasPedalMarks);
}

TEST(Scheduler, SubEventListArmsRepeatedDelaysAsZeroAndSendsEachEntryAtItsTime) {
  SchedulerRig rig;
  // Four melody lines in the preamble, played only through the list of the
  // first body line.
  const long first = rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 100}},
                                 {{"FM", 70, 64, 0}, {"FM", 71, 64, 0}, {"FM", 72, 64, 0}, {"FM", 73, 64, 0}});
  rig.line(first).editExtras().subEventLines = "2;3;4;5;";
  rig.line(first).editExtras().subEventDelays = "0;10;10;40;";
  rig.start();
  rig.advance(4);
  const auto& s = rig.scheduler();
  EXPECT_EQ(s.subListDelay(1), 0);
  EXPECT_EQ(s.subListDelay(2), 10);
  EXPECT_EQ(s.subListDelay(3), 0);
  EXPECT_EQ(s.subListDelay(4), 40);
  EXPECT_EQ(s.subListDelay(5), -1);
  rig.advance(200);
  EXPECT_EQ(rig.noteOnTime(70), 0);   // due with the step that started the list
  EXPECT_EQ(rig.noteOnTime(71), 10);  // between two ticks: at its own time
  EXPECT_EQ(rig.noteOnTime(72), 10);  // due with the entry before it: right after it
  EXPECT_EQ(rig.noteOnTime(73), 40);
  // Melody of the two-channel Duo layout: channel 2, the melody device.
  const auto ons = rig.noteOns();
  for (const auto& m : ons) {
    if (m.data1 >= 70) {
      EXPECT_EQ(m.status, 145);
      EXPECT_EQ(m.device, 1);
    }
  }
  EXPECT_EQ(rig.noteOnTime(62), 100);
}

// Entries of a list that fall due together (a chord shifted by the latency,
// several delayed notes on one line) leave together, in the order of the
// list, in the tick or wake-up that meets them; an entry due just after gets
// a wake-up of its own; a stop in between leaves nothing behind. The song's
// own next note keeps its written time throughout.
struct SubListCase {
  const char* name;
  const char* delays;          // of the entries for notes 70, 71, 72...
  long stopAtMs;               // -1: played through
  std::vector<long> expected;  // note-on time of each entry; -1: never sent
  friend void PrintTo(const SubListCase& c, std::ostream* os) { *os << c.name; }
};

class SchedulerSubLists : public ::testing::TestWithParam<SubListCase> {};

TEST_P(SchedulerSubLists, EveryEntryDueLeavesAtItsTimeInListOrder) {
  const SubListCase& c = GetParam();
  SchedulerRig rig;
  std::vector<L> preamble;
  std::string lines;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    preamble.push_back({"FM", 70 + static_cast<long>(i), 64, 0});
    lines += std::to_string(2 + i) + ";";
  }
  const long first = rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 100}}, preamble);
  rig.line(first).editExtras().subEventLines = lines;
  rig.line(first).editExtras().subEventDelays = c.delays;
  rig.start();
  if (c.stopAtMs >= 0) {
    rig.advance(c.stopAtMs);
    rig.devices.setNowMs(rig.clock.nowMs());
    app::Interrompre(rig.session);
    rig.scheduler().stopPlay();
  }
  rig.advance(300);
  const auto ons = rig.noteOns();
  long previousIndex = -1;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    const int note = 70 + static_cast<int>(i);
    EXPECT_EQ(rig.noteOnTime(note), c.expected[i]) << "entry " << i + 1;
    const auto at = std::find_if(ons.begin(), ons.end(), [note](const SentMessage& m) { return m.data1 == note; });
    if (at == ons.end()) continue;
    const long index = at - ons.begin();
    EXPECT_GT(index, previousIndex) << "entry " << i + 1 << " left before the one listed before it";
    previousIndex = index;
  }
  EXPECT_EQ(rig.noteOnTime(62), c.stopAtMs >= 0 && c.stopAtMs < 100 ? -1 : 100);
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, SchedulerSubLists,
    ::testing::Values(SubListCase{"TwoDueTogether", "10;10;", -1, {10, 10}},
                      SubListCase{"ThreeDueTogether", "6;6;6;", -1, {6, 6, 6}},
                      SubListCase{"OneDueJustAfter", "10;10;11;", -1, {10, 10, 11}},
                      SubListCase{"DueWithTheStep", "0;0;0;", -1, {0, 0, 0}},
                      SubListCase{"TogetherOnATick", "7;8;8;9;", -1, {7, 8, 8, 9}},
                      SubListCase{"StopInBetween", "10;10;30;", 20, {10, 10, -1}}),
    [](const ::testing::TestParamInfo<SubListCase>& info) { return std::string(info.param.name); });

TEST(Scheduler, SubEventListSkipsEntriesThePlayModeDoesNotSend) {
  SchedulerRig rig;
  rig.session.settings.playMode = "Accpt";
  const long first = rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 100}},
                                 {{"FM", 70, 64, 0}, {"FM", 71, 64, 0}});
  rig.line(first).editExtras().subEventLines = "2;3;";
  rig.line(first).editExtras().subEventDelays = "0;10;";
  rig.start();
  rig.advance(300);
  EXPECT_EQ(rig.noteOnTime(70), -1);
  EXPECT_EQ(rig.noteOnTime(71), -1);
  EXPECT_EQ(rig.noteOnTime(62), 100);  // the song is not held up by the list
}

TEST(Scheduler, EndOfSongPressesThePedalOnce) {
  SchedulerRig rig;
  int presses = 0;
  rig.session.events.on("frmMain", app::ControlEvent::KeyUp, [&](app::EventArgs& a) {
    if (a.keyCode == 750) ++presses;
  });
  rig.setSong({{"FA", 60, 64, 100}, {"nFA", 60, 0, 100}});
  rig.start();
  rig.advance(2000);
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(rig.scheduler().songEnded());
  EXPECT_FALSE(rig.clock.enabled());
  EXPECT_EQ(rig.view.texts["lblLong"], "End");
}

TEST(Scheduler, EndOfSongWithoutKeyHandlerStopsPlay) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}, {"nFA", 60, 0, 100}});
  rig.start();
  rig.advance(1000);
  EXPECT_FALSE(rig.session.screen.isPlaying);
  EXPECT_EQ(rig.devices.openCount(0), 0);
  EXPECT_EQ(rig.devices.openCount(1), 0);
}

TEST(Scheduler, LineVerdictFollowsPlayModeAndLayout) {
  struct Case {
    const char* mode;
    int layout;
    const char* kind;
    bool sent;
    long status;
  };
  const Case cases[] = {
      {"Accpt", 23, "FA", true, 144},   {"Accpt", 23, "nFA+", true, 128}, {"Accpt", 23, "FM", false, 0},
      {"Duo", 23, "FM", true, 144},     {"Duo", 23, "FA+", true, 144},    {"Duo", 23, "FA-m", false, 0},
      {"Duo", 22, "FA-m", true, 144},   {"Duo", 22, "FM+", false, 0},     {"Duo", 1166, "nFA-", true, 128},
      {"Mélodie", 23, "FM+", true, 144}, {"Mélodie", 23, "FA", false, 0}, {"Duo", 23, "F1E", false, 0},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.session.settings.playMode = c.mode;
    rig.session.settings.channelLayout = static_cast<song::ChannelLayout>(c.layout);
    const long first = rig.setSong({{c.kind, 60, 64, 10}});
    long status = -1;
    const auto v = rig.scheduler().lineVerdict(first, status);
    EXPECT_EQ(v == playback::Verdict::Bonne, c.sent) << c.mode << " " << c.layout << " " << c.kind;
    if (c.sent) {
      EXPECT_EQ(status, c.status) << c.mode << " " << c.kind;
    }
  }
}

TEST(Scheduler, DuoWithLatencyCompensationLeavesTheMelodyToTheSubEvents) {
  SchedulerRig rig;
  rig.session.settings.synthLatencyMs = 50;
  const long first = rig.setSong({{"FM", 72, 64, 10}});
  rig.session.routing.deviceFAName = "01    -    Synth FA";
  rig.session.routing.staffDeviceName(0) = "02    -    Synth FM";
  long status = 0;
  EXPECT_EQ(rig.scheduler().lineVerdict(first, status), playback::Verdict::Mauvaise);
}

// The compensation was built for two synthesizers, then the opening finds
// one synthesizer for both parts (the melody's was unplugged meanwhile):
// there is no latency between the parts any more, and every melody note
// must sound once and be released, early or late as it had been moved.
TEST(Scheduler, AnOpeningOnOneSynthesizerForBothPartsPlaysEachMelodyNoteOnce) {
  for (const long latency : {40L, -40L}) {
    SCOPED_TRACE("latency " + std::to_string(latency));
    SchedulerRig rig;
    rig.setSong({{"FA", 48, 64, 0},
                 {"FM", 72, 64, 300},
                 {"nFM", 72, 0, 0},
                 {"FM", 74, 64, 300},
                 {"nFA", 48, 0, 0},
                 {"nFM", 74, 0, 300},
                 {"FA", 50, 64, 300},
                 {"nFA", 50, 0, 300}});
    rig.session.settings.synthLatencyMs = latency;
    synth::LatencyInput input;
    input.synthLatencyMs = latency;
    input.routing = &rig.session.routing;
    synth::buildLatencySubEvents(rig.session.song, input);
    rig.devices.unplug(1);
    rig.start();
    rig.advance(3000);
    EXPECT_EQ(rig.session.settings.synthLatencyMs, 0);
    for (const long note : {72L, 74L}) {
      int ons = 0, sounding = 0;
      for (const auto& m : rig.devices.sent()) {
        if (m.data1 != note || (m.status & 0x0F) != 1) continue;
        if ((m.status & 0xF0) == 0x90 && m.data2 > 0) {
          ++ons;
          ++sounding;
        } else if ((m.status & 0xF0) == 0x80 && sounding > 0) {
          --sounding;
        }
      }
      EXPECT_EQ(ons, 1) << "note " << note;
      EXPECT_EQ(sounding, 0) << "note " << note << " left sounding";
    }
  }
}

TEST(Scheduler, MeasureStartShowsThePositionOnThePerformanceScreen) {
  SchedulerRig rig;
  const long first = rig.setSong({{"F1E", 0, 0, 0}, {"FA", 60, 64, 300}, {"F1E", 0, 0, 0}, {"FA", 62, 64, 100}});
  rig.line(first).editExtras().measureLabel = "1/1";
  rig.line(first).editExtras().phraseOfLine = 1;
  rig.line(first + 2).editExtras().measureLabel = "2/7";
  rig.line(first + 2).editExtras().phraseOfLine = 1;
  rig.start();
  rig.advance(600);
  EXPECT_EQ(rig.view.firstShown("lblPoint", "Phrase 1\r\nMesure = 2/7"), 300);
  EXPECT_EQ(rig.noteOnTime(60), 0);
  EXPECT_EQ(rig.noteOnTime(62), 300);
}

// Unnumbered measure starts never show an empty label: a pickup before the
// first numbered measure shows that measure, a later one the measure still
// in progress.
TEST(Scheduler, UnnumberedMeasureStartsShowANumberedMeasure) {
  SchedulerRig rig;
  const long first = rig.setSong({{"F1E", 0, 0, 0},
                                  {"FA", 60, 64, 100},
                                  {"F1E", 0, 0, 0},
                                  {"FA", 62, 64, 300},
                                  {"F1E", 0, 0, 0},
                                  {"FA", 64, 64, 200},
                                  {"F1E", 0, 0, 0},
                                  {"FA", 65, 64, 100}});
  rig.line(first + 2).editExtras().measureLabel = "1/1";
  rig.line(first + 2).editExtras().phraseOfLine = 1;
  rig.line(first + 6).editExtras().measureLabel = "2/2";
  rig.line(first + 6).editExtras().phraseOfLine = 2;
  rig.start();
  rig.advance(800);
  std::vector<std::pair<long, std::string>> shown;
  for (const auto& s : rig.view.shown) {
    if (s.control == "lblPoint") shown.emplace_back(s.ms, s.text);
  }
  const std::string measure1 = "Phrase 1\r\nMesure = 1/1";
  const std::string measure2 = "Phrase 2\r\nMesure = 2/2";
  EXPECT_EQ(shown, (std::vector<std::pair<long, std::string>>{
                       {0, measure1}, {100, measure1}, {400, measure1}, {600, measure2}}));
}

TEST(Scheduler, ConductorCueLineKeepsItsTime) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 200}, {"FA", 62, 64, 100}, {"FA", 64, 64, 100}});
  rig.line(first + 1).flashMark = -1;
  rig.start();
  rig.advance(1000);
  EXPECT_EQ(rig.noteOnTime(62), 200);
  EXPECT_EQ(rig.noteOnTime(64), 300);
}

TEST(Scheduler, StartPedalRequestsPressBeforeTheSong) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}});
  rig.scheduler().requestStartPedals({5, 0, 0});
  rig.start();
  const auto cc = rig.controllers(64);
  ASSERT_EQ(cc.size(), 1u);
  EXPECT_EQ(cc[0].timeMs, 0);
  rig.advance(1000);
  EXPECT_EQ(rig.noteOnTime(60), 400);
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

TEST(SchedulerPatterns, ClosingScaleOfThePreloadingPlaysNineteenFadingNotes) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}, {"nFA", 60, 0, 100}});
  rig.session.midi().Ouverture();
  rig.devices.clearSent();
  rig.session.screen.screenState = 212;
  rig.clock.setPeriodMs(4);
  rig.clock.setEnabled(true);
  rig.advance(2000);
  const auto ons = rig.noteOns();
  ASSERT_EQ(ons.size(), 19u);
  const int notes[19] = {69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96, 98, 100};
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(ons[static_cast<std::size_t>(i)].data1, notes[i]);
    EXPECT_EQ(ons[static_cast<std::size_t>(i)].data2, 59 - i);
  }
  // Note 1 sounds 53 ms, note 2 17 ms, the others 36 ms, to the tick.
  EXPECT_NEAR(ons[1].timeMs - ons[0].timeMs, 53, 4);
  EXPECT_NEAR(ons[2].timeMs - ons[1].timeMs, 17, 4);
  EXPECT_NEAR(ons[18].timeMs - ons[2].timeMs, 16 * 36, 4);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_FALSE(rig.clock.enabled());
  // Every note is switched off before the next one starts, and the last one
  // when the scale ends: nothing is left sounding.
  const auto offs = rig.sent([](const midi::SentMessage& m) { return m.status == 128 && m.data2 == 64; });
  ASSERT_EQ(offs.size(), 19u);
  EXPECT_EQ(offs.back().data1, 100);
}

TEST(SchedulerPatterns, LatencyTestNoteSoundsThenStopsAndReturns) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}, {"nFA", 60, 0, 100}});
  rig.session.midi().Ouverture();
  rig.devices.clearSent();
  rig.session.screen.savedScreenState = 14;
  rig.session.screen.screenState = 21;
  rig.clock.setPeriodMs(4);
  rig.clock.setEnabled(true);
  rig.advance(500);
  const auto ons = rig.noteOns();
  ASSERT_EQ(ons.size(), 1u);
  EXPECT_EQ(ons[0].status, 145);  // the melody synthesizer, when it is not the early one
  EXPECT_EQ(ons[0].data1, 64);
  EXPECT_EQ(rig.session.screen.screenState, 14);
  EXPECT_FALSE(rig.clock.enabled());
  EXPECT_TRUE(rig.scheduler().latencyTestAlternate());
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

TEST(SchedulerImported, PedalLinesPressAndReleaseWithTheirValue) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 80, 100},
                                  {"Ped", 1, 127, 200},
                                  {"FA", 62, 80, 100},
                                  {"Ped", 1, 0, 100},
                                  {"FA", 64, 90, 300},
                                  {"nFA", 64, 0, 100}});
  rig.session.song.songSource = song::SongSource::Imported;
  rig.line(first + 1).editExtras().pedalAction = "a;0";
  rig.line(first + 3).editExtras().pedalAction = "a/0";
  rig.start();
  rig.advance(600);
  const auto cc = rig.controllers(64);
  ASSERT_GE(cc.size(), 2u);
  EXPECT_EQ(cc[0].timeMs, 100);
  EXPECT_EQ(cc[0].data2, 127);
  EXPECT_EQ(cc[1].timeMs, 400);
  EXPECT_EQ(cc[1].data2, 0);
  // The release is not undone by the value of the note after it.
  for (std::size_t i = 2; i < cc.size(); ++i) EXPECT_EQ(cc[i].data2, 0) << i << " at " << cc[i].timeMs;
  EXPECT_FALSE(rig.session.midi().pedalDown(midi::kSustainPedal));
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

TEST(SchedulerTimers, ConductorCueLightsForTheReactionTime) {
  SchedulerRig rig;
  using playback::WindowTimer;
  std::vector<std::pair<WindowTimer, int>> started;
  rig.scheduler().hooks.startOneShot = [&](WindowTimer t, int ms) { started.push_back({t, ms}); };
  const long first = rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 500}, {"FA", 64, 64, 100}, {"nFA", 64, 0, 10}});
  rig.line(first + 1).flashMark = 200;  // the cue fires 200 ms into this line
  rig.session.settings.reactionTimeMs = 300;
  rig.start();
  rig.advance(150);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::pair<WindowTimer, int>(WindowTimer::VB6, 200)));
  rig.scheduler().TimerVB6();
  EXPECT_EQ(rig.view.texts["lblLong"], "Chef d'Orchestre\r\n");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1], (std::pair<WindowTimer, int>(WindowTimer::VB7, 300)));
  rig.scheduler().TimerVB7();
  EXPECT_FALSE(rig.scheduler().cueTimed());
}

}  // namespace
}  // namespace lyravo::test

namespace lyravo::test {
namespace {

TEST(SchedulerPerStaff, VerdictFollowsTheStaffSideChannelAndLatency) {
  struct Case {
    const char* kind;
    int side;
    long latency;
    playback::Verdict verdict;
    long status;
  };
  const Case cases[] = {
      {"FA", synth::kSideLeft, 0, playback::Verdict::Bonne, 143 + 3},
      {"nFM+", synth::kSideRight, 0, playback::Verdict::Bonne, 127 + 3},
      {"FM", 3, 0, playback::Verdict::Mauvaise, 0},          // a staff that is not played
      {"FA", synth::kSideLeft, 30, playback::Verdict::None, 0},  // left to the latency sub-events
      {"F1E", synth::kSideLeft, 0, playback::Verdict::Mauvaise, 0},
  };
  for (const auto& c : cases) {
    SchedulerRig rig;
    rig.session.app.twoSynthRouting = false;
    rig.session.routing.staffSide(1) = c.side;
    rig.session.routing.staffChannel(1) = 3;
    rig.session.routing.staffLatencyMs(1) = c.latency;
    const long first = rig.setSong({{c.kind, 60, 64, 10}});
    long status = 0;
    EXPECT_EQ(rig.scheduler().lineVerdict(first, status), c.verdict) << c.kind << " side " << c.side;
    EXPECT_EQ(status, c.status) << c.kind;
  }
}

}  // namespace
}  // namespace lyravo::test
