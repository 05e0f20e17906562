// End to end on a JACK server of our own: a foot switch (a JACK MIDI output
// of the test) presses controller 64 into Lyravo's input port; the press
// crosses RtMidi's thread and the lock-free hand-over, and the song starts,
// pauses at its Long passage and resumes as with the floor mouse.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "control/KeysRig.h"
#include "control/keys/MidiPedal.h"
#include "support/DummyJackServer.h"
#include "platform/midi/rtmidi/RtMidiInBackend.h"

namespace lyravo::test {
namespace {

class JackPedal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!jack_.waitReady()) GTEST_SKIP() << "jackd cannot start here; the JACK end-to-end test is skipped";
    switchOut_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "footswitch");
    switchOut_->openVirtualPort("out");
    input_ = std::make_unique<midi::RtMidiInBackend>(midi::RtMidiInBackend::Options{RtMidi::UNIX_JACK, "Lyravo"});
    pedal_ = std::make_unique<control::keys::MidiPedal>(rig_.session, *input_);
    pedal_->wake = [this] { wakes_.fetch_add(1); };
  }
  void TearDown() override {
    pedal_.reset();
    input_.reset();
    switchOut_.reset();
  }

  std::string switchPort() {
    for (const std::string& name : pedal_->ports()) {
      if (name.find("footswitch") != std::string::npos) return name;
    }
    return {};
  }
  // JACK makes the connection asynchronously: a controller the pedal ignores
  // is sent until something arrives.
  bool waitConnected() {
    const unsigned char modulation[3] = {0xB0, 1, 0};
    for (int i = 0; i < 300 && wakes_.load() == 0; ++i) {
      switchOut_->sendMessage(modulation, sizeof modulation);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pedal_->drain();
    return wakes_.load() > 0;
  }
  // Sends one controller-64 value and waits for the input thread's wake-up,
  // then lets the main thread take the message, as the event loop would.
  // JACK with RtMidi loses a message now and then (about one in a few
  // hundred here): one that has not arrived after a second is sent again.
  bool pedal(int value) {
    const unsigned char bytes[3] = {0xB0, 64, static_cast<unsigned char>(value)};
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int before = wakes_.load();
      switchOut_->sendMessage(bytes, sizeof bytes);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      while (wakes_.load() == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (wakes_.load() != before) {
        pedal_->drain();
        return true;
      }
    }
    return false;
  }

  testing::DummyJackServer jack_;
  KeysRig rig_;
  std::unique_ptr<RtMidiOut> switchOut_;
  std::unique_ptr<midi::RtMidiInBackend> input_;
  std::unique_ptr<control::keys::MidiPedal> pedal_;
  std::atomic<int> wakes_{0};
};

TEST_F(JackPedal, AControllerPressStartsTheSongAndResumesItsLongPassage) {
  rig_.setSong({{{"FA", 48, 300},
                 {"nFA", 48, 0},
                 {"FA", 50, 300, 111},
                 {"nFA", 50, 0},
                 {"FA", 53, 300, 0, 112},
                 {"nFA", 53, 0},
                 {"FA", 55, 300},
                 {"nFA", 55, 0},
                 {"FA", 57, 3000},
                 {"nFA", 57, 0}}});
  rig_.session.settings.playMode = "Accpt";
  const std::string port = switchPort();
  ASSERT_FALSE(port.empty()) << "the foot switch's JACK port is not listed";
  ASSERT_TRUE(pedal_->choose({port}));
  ASSERT_TRUE(waitConnected()) << "nothing came through JACK";
  EXPECT_FALSE(rig_.session.screen.isPlaying) << "another controller is no pedal";

  ASSERT_TRUE(pedal(127)) << "the press never arrived";
  EXPECT_TRUE(rig_.session.screen.isPlaying);
  ASSERT_FALSE(rig_.noteOns().empty());
  EXPECT_EQ(rig_.noteOns().front().data1, 48);
  EXPECT_EQ(rig_.noteOns().front().timeMs, 0) << "the first note leaves with the press, before any tick";
  ASSERT_TRUE(pedal(0));

  rig_.advance(320);
  ASSERT_EQ(rig_.session.scheduler().longPause(), playback::LongPause::Timed);
  ASSERT_TRUE(pedal(127));
  ASSERT_TRUE(pedal(0));
  EXPECT_EQ(rig_.session.scheduler().longPause(), playback::LongPause::Waiting);
  rig_.advance(2000);
  EXPECT_FALSE(rig_.sentNoteOn(55));
  ASSERT_TRUE(pedal(127));
  ASSERT_TRUE(pedal(0));
  EXPECT_EQ(rig_.session.scheduler().longPause(), playback::LongPause::None);
  rig_.advance(1000);
  EXPECT_TRUE(rig_.sentNoteOn(55));

  ASSERT_TRUE(pedal(100));
  EXPECT_FALSE(rig_.session.screen.isPlaying);
}

TEST_F(JackPedal, ThePortGoingAwaySaysSoOnceAndSpaceStillPlays) {
  rig_.setSong({{{"FA", 48, 300}, {"nFA", 48, 0}, {"FA", 50, 3000}, {"nFA", 50, 0}}});
  std::vector<std::string> notices;
  pedal_->notify = [&](const std::string& text, const std::string&) { notices.push_back(text); };
  const std::string port = switchPort();
  ASSERT_TRUE(pedal_->choose({port}));
  switchOut_.reset();  // the foot switch is unplugged
  pedal_->checkPort();
  pedal_->checkPort();
  EXPECT_EQ(notices.size(), 1u);
  rig_.space();
  EXPECT_TRUE(rig_.session.screen.isPlaying);
}

}  // namespace
}  // namespace lyravo::test
