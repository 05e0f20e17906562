// Stopping: silence, pedals, devices closed, the listing on the clipboard.
#include <gtest/gtest.h>

#include "SchedulerRig.h"
#include "platform/timer/virtual/VirtualOneShotTimer.h"
#include "app/Stop.h"
#include "playback/WindowTimers.h"

namespace lyravo::test {
namespace {

int countLines(const std::string& dump) {
  int n = 0;
  for (std::size_t p = dump.find("\r\n"); p != std::string::npos; p = dump.find("\r\n", p + 2)) ++n;
  return n;
}

TEST(Stop, SilencesClosesAndStopsTheClock) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}, {"FA", 64, 64, 1000}, {"nFA", 60, 0, 0}, {"nFA", 64, 0, 100}});
  rig.start();
  rig.advance(300);
  ASSERT_EQ(rig.devices.openCount(0), 1);
  app::Interrompre(rig.session);
  EXPECT_FALSE(rig.clock.enabled());
  EXPECT_EQ(rig.devices.openCount(0), 0);
  EXPECT_EQ(rig.devices.openCount(1), 0);
  // Both sounding notes got their note-off.
  for (int note : {60, 64}) {
    const auto offs = rig.sent([note](const midi::SentMessage& m) {
      return m.data1 == note && ((m.status & 0xF0) == 0x80 || ((m.status & 0xF0) == 0x90 && m.data2 == 0));
    });
    EXPECT_FALSE(offs.empty()) << note;
  }
  EXPECT_EQ(rig.session.midi().sentLogIndex(), 0);
  // Nothing more leaves once stopped.
  const auto count = rig.devices.sent().size();
  rig.advance(2000);
  EXPECT_EQ(rig.devices.sent().size(), count);
}

TEST(Stop, StoppingTwiceLeavesTwoListingsOnTheClipboard) {
  SchedulerRig rig;
  std::vector<L> body;
  for (int i = 0; i < 60; ++i) body.push_back({"FA", 40 + i % 40, 64, 100});
  rig.setSong(body);
  rig.start();
  rig.advance(250);
  app::Interrompre(rig.session);
  EXPECT_EQ(countLines(rig.view.clipboard), 50);
  app::Interrompre(rig.session);
  EXPECT_EQ(countLines(rig.view.clipboard), 100);
  EXPECT_EQ(rig.view.clipboard, rig.session.song.stopDump);
}

TEST(Stop, ListingOfAShortSongShowsEmptyLinesAfterItsEnd) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 80, 250}, {"nFA", 60, 0, 0}});
  rig.line(first).editExtras().measureLabel = "1/1";
  rig.line(first).editExtras().pedalMarks = "a";
  rig.line(first).editExtras().pedalAction = "a;1";
  app::Interrompre(rig.session);
  const std::string& dump = rig.view.clipboard;
  EXPECT_EQ(countLines(dump), 50);
  EXPECT_NE(dump.find("\r\n 3     FA   60   80   250  1/1  a==a;1\r\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\r\n 5        0   0   0    ==\r\n"), std::string::npos) << dump;
  EXPECT_EQ(dump.substr(dump.rfind("\r\n")), "\r\n 50        0   0   0    ==");
}

TEST(Stop, SustainDownAfterAScheduledPressIsReleased) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 1000}});
  rig.line(first).editExtras().pedalAction = "a;0";
  rig.start();
  rig.advance(50);
  ASSERT_TRUE(rig.session.midi().pedalDown(midi::kSustainPedal));
  app::Interrompre(rig.session);
  const auto cc = rig.controllers(64);
  ASSERT_GE(cc.size(), 2u);
  EXPECT_EQ(cc.back().data2, 0);
  EXPECT_FALSE(rig.session.midi().pedalDown(midi::kSustainPedal));
}

TEST(Stop, NoSustainReleaseAfterTheScheduledRelease) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 100}, {"FA", 62, 64, 100}, {"FA", 64, 64, 1000}});
  rig.line(first).editExtras().pedalAction = "a;0";
  rig.line(first + 1).editExtras().pedalAction = "a/0";
  rig.start();
  rig.advance(150);
  ASSERT_FALSE(rig.session.song.songHasPedalMarks);
  app::Interrompre(rig.session);
  const auto cc = rig.controllers(64);
  ASSERT_EQ(cc.size(), 2u);  // the press and the scheduled release, nothing more
  EXPECT_EQ(cc[1].timeMs, 100);  // with the second line's notes
}

TEST(Stop, SoftPedalIsReleasedInAnyCase) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 1000}, {"nFA", 60, 0, 100}});
  rig.start();
  rig.session.midi().EnvoyerPedale(67, 127);
  ASSERT_TRUE(rig.session.midi().pedalDown(midi::kSoftPedal));
  rig.session.song.songHasPedalMarks = false;
  app::Interrompre(rig.session);
  const auto cc = rig.controllers(67);
  ASSERT_GE(cc.size(), 2u);
  EXPECT_EQ(cc.back().data2, 0);
  EXPECT_FALSE(rig.session.midi().pedalDown(midi::kSoftPedal));
}

// The pause before the slow note-offs of a stop is either a sleep (the
// tool, tests) or a one-shot timer (the program). Both send the same
// messages in the same order; with the timer the stop returns at once and
// the rest follows when the timer expires.
struct StopPlay {
  SchedulerRig rig;
  timer::VirtualOneShotTimer slowNoteOffs{rig.clock};
  explicit StopPlay(bool onTimer) {
    if (onTimer) playback::connectSlowNoteOffTimer(rig.session.midi(), slowNoteOffs);
    const long first = rig.setSong(
        {{"FA", 60, 64, 100}, {"FA", 64, 64, 100}, {"nFA", 60, 0, 0}, {"FA", 67, 64, 1000}, {"nFA", 67, 0, 100}});
    rig.line(first).editExtras().pedalAction = "a;0";
    rig.start();
    rig.advance(250);
    rig.session.midi().EnvoyerPedale(67, 127);
  }
  ~StopPlay() { playback::disconnectSlowNoteOffTimer(rig.session.midi(), slowNoteOffs); }
};

TEST(Stop, SlowNoteOffsOnATimerLeaveAsAfterASleepWithoutHoldingTheStop) {
  StopPlay slept(false);
  const std::size_t before = slept.rig.devices.sent().size();
  app::Interrompre(slept.rig.session);
  const std::vector<midi::SentMessage> expected(slept.rig.devices.sent().begin() + static_cast<long>(before),
                                                slept.rig.devices.sent().end());

  StopPlay timed(true);
  auto& rig = timed.rig;
  const std::size_t start = rig.devices.sent().size();
  app::Interrompre(rig.session);
  // Back from the stop: the sounding notes are silenced, the slow note-offs
  // and the pedal releases wait, the devices stay open for them.
  const std::size_t atReturn = rig.devices.sent().size() - start;
  EXPECT_EQ(atReturn, 2u);  // the note-offs of 64 and 67, still sounding
  EXPECT_TRUE(rig.session.midi().pedalDown(midi::kSustainPedal));
  EXPECT_EQ(rig.devices.openCount(0), 1);
  EXPECT_FALSE(rig.clock.enabled());
  rig.devices.setNowMs(rig.clock.nowMs());
  rig.clock.advance(49);
  EXPECT_EQ(rig.devices.sent().size() - start, atReturn);
  rig.clock.advance(1);
  // Then everything, in the order a sleeping stop sends it, and the close.
  const std::vector<midi::SentMessage> got(rig.devices.sent().begin() + static_cast<long>(start),
                                           rig.devices.sent().end());
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].status, expected[i].status) << i;
    EXPECT_EQ(got[i].data1, expected[i].data1) << i;
    EXPECT_EQ(got[i].data2, expected[i].data2) << i;
  }
  EXPECT_FALSE(rig.session.midi().pedalDown(midi::kSustainPedal));
  EXPECT_FALSE(rig.session.midi().pedalDown(midi::kSoftPedal));
  EXPECT_EQ(rig.devices.openCount(0), 0);
  EXPECT_EQ(rig.devices.openCount(1), 0);
  EXPECT_EQ(rig.session.midi().sentLogIndex(), 0);
}

TEST(Stop, StartingAgainDuringThePauseSendsTheSlowNoteOffsFirst) {
  StopPlay timed(true);
  auto& rig = timed.rig;
  app::Interrompre(rig.session);
  rig.session.screen.isPlaying = false;
  rig.clock.advance(20);
  const std::size_t restart = rig.devices.sent().size();
  // The start of play again: the devices open, the first note leaves.
  rig.session.song.currentLine = rig.session.song.sectionStartOr0(2);
  rig.session.midi().Ouverture();
  rig.devices.setNowMs(rig.clock.nowMs());
  rig.session.screen.isPlaying = true;
  rig.scheduler().startPlay();
  const auto& sent = rig.devices.sent();
  // The slow note-offs (60, 64, 67) and the pedal releases come before the
  // new start's first note.
  std::size_t firstOn = restart;
  while (firstOn < sent.size() && !((sent[firstOn].status & 0xF0) == 0x90 && sent[firstOn].data2 > 0)) ++firstOn;
  ASSERT_LT(firstOn, sent.size());
  int slowOffs = 0;
  for (std::size_t i = restart; i < firstOn; ++i) {
    if ((sent[i].status & 0xF0) == 0x80) ++slowOffs;
  }
  EXPECT_EQ(slowOffs, 3);
  // The expired pause has nothing left to send: the new notes keep sounding.
  const std::size_t afterStart = sent.size();
  rig.advance(60);
  for (std::size_t i = afterStart; i < sent.size(); ++i) EXPECT_NE(sent[i].status & 0xF0, 0x80) << i;
  EXPECT_EQ(rig.devices.openCount(0), 1);
}

TEST(Stop, PlayClickSendsThePedalKeyUnlessSpaceAlreadyActed) {
  SchedulerRig rig;
  int presses = 0;
  rig.session.events.on("frmMain", app::ControlEvent::KeyUp, [&](app::EventArgs& a) {
    if (a.keyCode == 750) ++presses;
  });
  rig.session.events.raise("cmdPlay", app::ControlEvent::Click);
  EXPECT_EQ(presses, 1);
  rig.session.screen.spaceHandled = true;
  rig.session.events.raise("cmdPlay", app::ControlEvent::Click);
  EXPECT_EQ(presses, 1);
  EXPECT_FALSE(rig.session.screen.spaceHandled);
  // After Alt one click goes through, the next is ignored.
  rig.session.screen.altState = 1;
  rig.session.events.raise("cmdPlay", app::ControlEvent::Click);
  rig.session.events.raise("cmdPlay", app::ControlEvent::Click);
  EXPECT_EQ(presses, 2);
}

}  // namespace
}  // namespace lyravo::test
