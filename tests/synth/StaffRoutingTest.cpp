// Per-staff routing records, their reading back (with the latencies raised
// so that the smallest is 0), the piano group, OK's device and channel
// check, and the device list entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/Preload.h"
#include "synth/StaffRouting.h"

namespace lyravo::synth {
namespace {

// Writes one record and reads it back. The expected text pins the exact format, and the last check
// shows that a text without the "+" separator is refused.
TEST(StaffRouting, RecordsReadBackAsWrittenWithARightSideStaff) {
  RoutingRecord r;
  r.side = kSideRight;
  r.channel = 3;
  r.program = 41;
  r.latencyMs = 35;
  r.staff = 2;
  r.pedalGroup = 1;
  const std::string text = routingRecordText(r);
  EXPECT_EQ(text, "2*3/41=35+2;35#1");
  RoutingRecord back;
  ASSERT_TRUE(parseRoutingRecord(text, back));
  EXPECT_EQ(back.side, kSideRight);
  EXPECT_EQ(back.channel, 3);
  EXPECT_EQ(back.program, 41);
  EXPECT_EQ(back.staff, 2);
  EXPECT_EQ(back.pedalGroup, 1);
  EXPECT_STREQ(sideLetter(back.side), "d");
  EXPECT_FALSE(parseRoutingRecord("1*1/1=0", back));  // no "+": the reading stops
}

// The entered latencies are -20, 0 and 35. The smallest, -20, is subtracted from each, which
// stores 0, 20 and 55, while the entered -20 is still kept.
TEST(StaffRouting, EnteredLatenciesAreStoredRaisedByTheSmallest) {
  Routing r;
  const std::vector<std::string> records = {"1*1/1=-20+1;-20#1", "1*2/1=0+2;0#2", "1*3/1=35+3;35#3"};
  EXPECT_EQ(loadRoutingRecords(records, r), 3);
  EXPECT_EQ(r.staffLatencyMs(1), 0);
  EXPECT_EQ(r.staffLatencyMs(2), 20);
  EXPECT_EQ(r.staffLatencyMs(3), 55);
  EXPECT_EQ(r.staffLatencyEntered(1), -20);
}

// Channel 0 or 17 leaves staff 2 with no side and channel 1. A staff number of 999 or -3 routes
// nothing, so staff 2 keeps no side and channel 0.
TEST(StaffRouting, RecordsNamingNoStaffOrNoChannelNeverRouteAnywhere) {
  struct Case {
    const char* record;
    int staff;  // the staff to look at
    int side, channel;
  };
  for (const Case& c : {Case{"1*0/5=0+2;0#2", 2, kSideNone, 1},      // channel 0
                        Case{"1*17/5=0+2;0#2", 2, kSideNone, 1},     // channel 17
                        Case{"1*4/5=0+999;0#2", 2, kSideNone, 0},    // staff 999: nothing routed
                        Case{"2*4/5=0+-3;0#2", 2, kSideNone, 0}}) {  // staff -3
    Routing r;
    loadRoutingRecords({c.record}, r);
    EXPECT_EQ(r.staffSide(c.staff), c.side) << c.record;
    EXPECT_EQ(r.staffChannel(c.staff), c.channel) << c.record;
  }
}

// Rows are indexed by staff, and row 0 stays unused. After pianoGroup, staff 2 joins group 1 while
// staff 3 is put in group 3.
TEST(StaffRouting, PianoGroupAndDeviceChannelCheck) {
  std::vector<StaffRow> rows(4);
  rows[1] = {1, false, 1, 0};
  rows[2] = {2, false, 1, 0};
  rows[3] = {3, false, 5, 1};
  pianoGroup(rows, 1);
  EXPECT_EQ(rows[2].pedalGroup, 1);
  EXPECT_EQ(rows[3].pedalGroup, 3);
  EXPECT_TRUE(devicesAndChannelsAgree(rows, 3));
  rows[2].channel = 2;  // two staves on one device, channels 1 and 2
  EXPECT_FALSE(devicesAndChannelsAgree(rows, 3));
}

// The entry shows the 0-based index plus one, on two digits. The name ends at an embedded NUL, so
// index 9 becomes "10" followed only by "Ten".
TEST(StaffRouting, DeviceEntriesAreNumberedFromOneOnTwoDigits) {
  const std::vector<std::string> names = {"Synth", "Piano", "Recorder"};
  const std::vector<std::string> want = {"01    -    Synth", "02    -    Piano", "03    -    Recorder"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(deviceEntry(i, names[static_cast<std::size_t>(i)]), want[static_cast<std::size_t>(i)]);
  EXPECT_EQ(deviceEntry(9, std::string("Ten\0garbage", 11)), "10    -    Ten");
}

// Note 60 is struck three times: twice at velocity 50 (200 ms and 500 ms) and once at 80 (100 ms).
// This gives two needs, with velocity 50 lasting 500 ms.
TEST(SamplePreload, ANoteUsedAtTwoVelocitiesIsPlayedOnceAtEach) {
  song::Song s;
  s.events.resize(7);
  s.eventCount = 6;
  auto set = [&](long line, const char* kind, long note, int velocity, long delay) {
    s.at(line).kind = kind;
    s.at(line).note = note;
    s.at(line).velocity = velocity;
    s.at(line).delay = delay;
  };
  set(1, "FA", 60, 50, 200);
  set(2, "nFA", 60, 0, 0);
  set(3, "FA", 60, 80, 100);
  set(4, "nFA", 60, 0, 0);
  set(5, "FA", 60, 50, 500);  // the longer use of velocity 50 counts
  set(6, "nFA", 60, 0, 0);
  const auto needs = preloadNeeds(s, song::ChannelLayout::Accpt1);
  ASSERT_EQ(needs.size(), 2u);
  EXPECT_EQ(needs[0].velocity, 50);
  EXPECT_EQ(needs[0].durationMs, 500);
  EXPECT_EQ(needs[1].velocity, 80);
  // With a margin argument of 120, one note is struck per need, and the first step waits the 100
  // ms of the velocity-80 note plus 60.
  const auto steps = preloadSteps(needs, 120);
  int struck = 0;
  for (const auto& st : steps) struck += static_cast<int>(st.notes.size());
  EXPECT_EQ(struck, 2);
  EXPECT_EQ(steps.front().waitMs, 100 + 60);  // the shorter note first, then the margin
}

}  // namespace
}  // namespace lyravo::synth
