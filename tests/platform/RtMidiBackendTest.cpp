/*
 * Checks the RtMidi-backed MIDI output in three setups: an ALSA system without a sequencer, a
 * throwaway JACK server with a loopback input port, and a JACK client pointed at a server name
 * nobody runs. Each test drives the backend only through its device calls (portCount, portName,
 * open, send, close). It checks both the return codes and what reached stderr or the loopback
 * port.
 */
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <thread>

#include "support/DummyJackServer.h"
#include "platform/midi/SoundSystem.h"
#include "platform/midi/rtmidi/RtMidiBackend.h"

using namespace lyravo::midi;
using namespace std::chrono_literals;

TEST(RtMidiBackend, AlsaWithoutSequencerHasNoDevicesQuietly) {
  // Only meaningful where no sequencer exists, since both cases expect an empty device list.
  if (lyravo::sound::alsaSequencerPresent()) GTEST_SKIP() << "this machine has an ALSA sequencer";
  struct Case {
    const char* what;
    // True skips the backend's own presence probe, so RtMidi itself tries ALSA and throws; the
    // backend must still keep that throw inside.
    bool skipProbe;
    bool mustBeQuiet;
  } cases[] = {
      {"normal use: the probe keeps RtMidi from trying", false, true},
      {"RtMidi tries and throws inside", true, false},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    std::unique_ptr<RtMidiBackend> alsa;
    // Nonzero on purpose, so the test can see a failed open reset the handle to 0.
    MidiHandle h = 123;
    int openResult = 0;
    // The backend is built inside the block, so a throw from the constructor or from open is
    // caught here; the pointer lives outside so the checks below can use it.
    ASSERT_NO_THROW({
      alsa = std::make_unique<RtMidiBackend>(RtMidiBackend::Options{RtMidi::LINUX_ALSA, "Lyravo", c.skipProbe});
      openResult = alsa->open(0, h);
    }) << c.what;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(alsa->portCount(), 0) << c.what;
    EXPECT_FALSE(alsa->available()) << c.what;
    EXPECT_EQ(alsa->portName(0), "") << c.what;
    EXPECT_EQ(openResult, kMidiBadDevice) << c.what;
    EXPECT_EQ(h, 0) << c.what;
    // Handle 1 was never handed out, so even a well-formed note-on is refused.
    EXPECT_EQ(alsa->send(1, packShortMessage(0x90, 60, 1)), kMidiInvalidHandle) << c.what;
    if (c.mustBeQuiet) {
      EXPECT_EQ(err, "") << c.what;
    }
  }
}


TEST(RtMidiBackend, NoteThroughJackComesBackOnALoopbackPort) {
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  if (std::find(apis.begin(), apis.end(), RtMidi::UNIX_JACK) == apis.end())
    GTEST_SKIP() << "this RtMidi was built without JACK";
  lyravo::testing::DummyJackServer server;
  if (!server.waitReady()) GTEST_SKIP() << "jackd could not be started (is jackd2 installed?)";

  RtMidiIn loop(RtMidi::UNIX_JACK, "lyravo-loopback");
  // RtMidiIn drops active sensing by default; letting it through is what makes the 0xFE probes
  // below visible.
  loop.ignoreTypes(false, false, false);
  loop.openVirtualPort("in");

  RtMidiBackend jack(RtMidiBackend::Options{RtMidi::UNIX_JACK, "Lyravo", false});
  ASSERT_TRUE(jack.available()) << jack.lastError();
  int port = -1;
  // Keeps the last port whose name contains the loopback client's name.
  for (int i = 0; i < jack.portCount(); ++i)
    if (jack.portName(i).find("lyravo-loopback") != std::string::npos) port = i;
  ASSERT_GE(port, 0) << "the loopback port is not listed";

  MidiHandle h = 0;
  ASSERT_EQ(jack.open(port, h), kMidiOk) << jack.lastError();

  // JACK makes the connection asynchronously: probe with active-sensing bytes
  // until one comes through, so that the real messages are not sent into
  // the void.
  std::vector<unsigned char> msg;
  bool connected = false;
  // Up to 300 rounds of 10 ms, about 3 s, before giving up.
  for (int i = 0; i < 300 && !connected; ++i) {
    ASSERT_EQ(jack.send(h, packShortMessage(0xFE, 0, 0)), kMidiOk);
    std::this_thread::sleep_for(10ms);
    // Drains everything queued; any message at all shows the route is up.
    for (loop.getMessage(&msg); !msg.empty(); loop.getMessage(&msg)) connected = true;
  }
  ASSERT_TRUE(connected) << "nothing came back through JACK";

  ASSERT_EQ(jack.send(h, packShortMessage(0x92, 67, 99)), kMidiOk);
  // A program change carries one data byte, so the third packed byte must not go out, as the check
  // on got[1] expects.
  ASSERT_EQ(jack.send(h, packShortMessage(0xC2, 5, 0)), kMidiOk);  // one data byte only
  std::vector<std::vector<unsigned char>> got;
  // Up to 300 reads; active-sensing probes still in flight are skipped, and only the two real
  // messages are kept.
  for (int i = 0; i < 300 && got.size() < 2; ++i) {
    loop.getMessage(&msg);
    if (msg.empty())
      std::this_thread::sleep_for(10ms);
    else if (msg[0] != 0xFE)
      got.push_back(msg);
  }
  ASSERT_EQ(got.size(), 2u) << "messages did not come back through JACK";
  EXPECT_EQ(got[0], (std::vector<unsigned char>{0x92, 67, 99}));
  EXPECT_EQ(got[1], (std::vector<unsigned char>{0xC2, 5}));
  EXPECT_EQ(jack.close(h), kMidiOk);
  // The handle is dead once closed.
  EXPECT_EQ(jack.send(h, packShortMessage(0x82, 67, 0)), kMidiInvalidHandle);
}

// The variable is set before the backend is built, so the client looks for a server that does not
// exist; EXPECT failures do not return early, so the unsetenv at the end is always reached.
TEST(RtMidiBackend, JackWithoutServerHasNoDevicesAndStartsNone) {
  ::setenv("JACK_DEFAULT_SERVER", "lyravo-nobody-here", 1);
  ::testing::internal::CaptureStderr();
  RtMidiBackend jack(RtMidiBackend::Options{RtMidi::UNIX_JACK, "Lyravo", false});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(jack.portCount(), 0);
  EXPECT_EQ(err, "");
  EXPECT_FALSE(lyravo::sound::jackServerRunning()) << "a server was started behind our back";
  ::unsetenv("JACK_DEFAULT_SERVER");
}
