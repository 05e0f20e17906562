/*
 * Exercises the FluidSynth backend and the combined device list. The FluidSynth tests skip when no
 * soundfont is installed. They accept both outcomes of audio start-up: a synthesizer playing
 * through an audio driver, or a silent one that says so once on stderr and starts no voices. The
 * SystemMidiDevices tests check the list's ends and its refusal of out-of-range indexes and
 * unknown handles. They also check that the recorder at the list's end writes a MIDI file that
 * readSmf reads back, even when the list is destroyed with the recording still open.
 */
#include <gtest/gtest.h>

#include "support/DummyJackServer.h"
#include "PlatformTestSupport.h"
#include "platform/midi/SoundSystem.h"
#include "platform/midi/SystemMidiDevices.h"
#include "platform/midi/fluidsynth/FluidSynthBackend.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "platform/midi/recorder/MidiRecorderBackend.h"
#include "platform/midi/smf/SmfFile.h"
#include "support/TempFolder.h"

using namespace lyravo::midi;
using lyravo::test::TempFolder;

namespace {
// Counts newline characters, so a message without a final newline counts as zero lines.
int linesIn(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }
}  // namespace

TEST(FluidSynthBackend, AcceptsNotesAndSaysOnceWhenItIsSilent) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  // Recorded so the test can check afterwards that using the synthesizer did not start a JACK
  // server.
  const bool jackBefore = lyravo::sound::jackServerRunning();
  FluidSynthBackend synth;
  EXPECT_FALSE(synth.started()) << "FluidSynth must start on first open, not before";
  ::testing::internal::CaptureStderr();
  MidiHandle a = 0, b = 0;
  ASSERT_EQ(synth.open(0, a), kMidiOk);
  ASSERT_EQ(synth.open(0, b), kMidiOk) << "accompaniment and melody may share the synthesizer";
  ASSERT_EQ(synth.send(a, packShortMessage(0x90, 60, 100)), kMidiOk);
  ASSERT_EQ(synth.send(b, packShortMessage(0x91, 72, 100)), kMidiOk);
  if (synth.silent()) {
    // More notes than the synthesizer has voices, as a session plays them.
    for (int i = 0; i < 600; ++i) synth.send(a, packShortMessage(0x90 | (i % 16), 24 + i % 80, 90));
    EXPECT_EQ(synth.activeVoices(), 0) << "nothing renders the voices of a silent synthesizer: none may start";
  } else {
    // At least the two notes just sent are sounding.
    EXPECT_GE(synth.activeVoices(), 2);
  }
  EXPECT_EQ(synth.close(a), kMidiOk);
  EXPECT_EQ(synth.close(b), kMidiOk);
  ASSERT_EQ(synth.open(0, a), kMidiOk);  // re-opened at the next start of play
  EXPECT_EQ(synth.close(a), kMidiOk);
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (synth.silent()) {
    // Exactly one line over two opens, a reopen and three closes: the silence warning is printed
    // once per backend, not once per open.
    EXPECT_EQ(linesIn(err), 1) << err;
    EXPECT_NE(err.find("silent"), std::string::npos) << err;
  } else {
    EXPECT_EQ(err, "") << "playing through " << synth.audioDriverName();
  }
  EXPECT_EQ(lyravo::sound::jackServerRunning(), jackBefore) << "a JACK server was started behind our back";
  EXPECT_EQ(synth.send(a, packShortMessage(0x90, 60, 100)), kMidiInvalidHandle) << "send after close";
}

// Started in the background when the program starts, the synthesizer is
// ready before the first open; a song's instruments are read on that thread
// too and stay loaded (drum kits from the drum bank), and playing meanwhile
// or afterwards works as before.
TEST(FluidSynthBackend, StartsInTheBackgroundAndKeepsASongsInstrumentsLoaded) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  FluidSynthBackend synth(FluidSynthBackend::Options{"", false});
  ::testing::internal::CaptureStderr();
  synth.startInBackground();
  synth.preloadInstruments({{0, 40}, {9, 0}, {1, 40}, {3, 200}});
  synth.waitUntilIdle();
  EXPECT_TRUE(synth.started());
  // Both pairs with program 40 collapse into one preset, the pair starting with 9 maps to the drum
  // bank, and program 200 is dropped.
  const std::vector<std::pair<int, int>> expected = {{0, 40}, {FluidSynthBackend::kDrumBank, 0}};
  EXPECT_EQ(synth.preloadedPresets(), expected);  // once each; a program past 127 is no instrument
  MidiHandle h = 0;
  ASSERT_EQ(synth.open(0, h), kMidiOk);
  EXPECT_EQ(synth.send(h, packShortMessage(0xC0, 40, 0)), kMidiOk);
  // A new song lets the previous one's instruments go.
  synth.preloadInstruments({{0, 0}});
  // Sending while the new preload runs on the background thread must still succeed; after
  // waitUntilIdle only the new song's preset remains.
  EXPECT_EQ(synth.send(h, packShortMessage(0x90, 60, 90)), kMidiOk);
  synth.waitUntilIdle();
  EXPECT_EQ(synth.preloadedPresets(), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(synth.close(h), kMidiOk);
  ::testing::internal::GetCapturedStderr();
}

// A synthesizer still starting when it is destroyed (the program closed at
// once) waits for its thread instead of pulling the synthesizer away.
TEST(FluidSynthBackend, GoesAwayCleanlyWhileStartingInTheBackground) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  ::testing::internal::CaptureStderr();
  {
    // The test passes if destruction returns without a crash or a hang while start-up and
    // preloading are still in flight.
    FluidSynthBackend synth(FluidSynthBackend::Options{"", false});
    synth.startInBackground();
    synth.preloadInstruments({{0, 1}});
  }
  ::testing::internal::GetCapturedStderr();
}

// Where a JACK server runs, the synthesizer plays into it (and says nothing).
TEST(FluidSynthBackend, PlaysIntoARunningJackServer) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  lyravo::testing::DummyJackServer server;
  // A false waitReady means jackd is unavailable here, which skips rather than fails.
  if (!server.waitReady()) GTEST_SKIP() << "jackd could not be started (is jackd2 installed?)";
  ::testing::internal::CaptureStderr();
  {
    FluidSynthBackend synth;
    MidiHandle h = 0;
    ASSERT_EQ(synth.open(0, h), kMidiOk);
    EXPECT_FALSE(synth.silent());
    EXPECT_EQ(synth.audioDriverName(), "jack");
    EXPECT_EQ(synth.send(h, packShortMessage(0x90, 60, 100)), kMidiOk);
    EXPECT_EQ(synth.close(h), kMidiOk);
  }
  // The synthesizer is destroyed inside the block, so anything it prints while shutting down is
  // captured too.
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("silent"), std::string::npos);
}

TEST(FluidSynthBackend, MissingSoundFontFailsOpenWithOneLine) {
  TempFolder dir;
  FluidSynthBackend synth(FluidSynthBackend::Options{dir.file("none.sf2"), false});
  ::testing::internal::CaptureStderr();
  // Nonzero so the failed open is seen resetting it.
  MidiHandle h = 7;
  EXPECT_EQ(synth.open(0, h), kMidiOpenFailed);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(synth.open(0, h), kMidiOpenFailed) << "a second press fails the same way, without a new line";
  const std::string err = ::testing::internal::GetCapturedStderr();
  // One line across two failed opens, and that line names the missing file.
  EXPECT_EQ(linesIn(err), 1) << err;
  EXPECT_NE(err.find("none.sf2"), std::string::npos) << err;
}

TEST(SystemMidiDevices, SynthesizerFirstRecorderLastAndBadCallsRefused) {
  SystemMidiDevices devices;
  const int n = devices.count();
  // The synthesizer and the recorder are always listed, so at least two entries.
  ASSERT_GE(n, 2);
  EXPECT_EQ(devices.name(0), "Built-in synthesizer (FluidSynth)");
  EXPECT_EQ(devices.name(n - 1), "MIDI recorder (file)");
  EXPECT_EQ(devices.name(n), "");
  EXPECT_EQ(devices.name(-1), "");
  // Only listing, never opening, so the synthesizer stays unstarted.
  EXPECT_FALSE(devices.synthesizer().started()) << "listing devices must not start FluidSynth";

  MidiHandle h = 9;
  // Index n is one past the end; the handle is zeroed even on this refusal.
  EXPECT_EQ(devices.open(n, h), kMidiBadDevice);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(devices.open(-1, h), kMidiBadDevice);
  // Handle 0 and a never-issued handle are both refused, by send and by close.
  EXPECT_EQ(devices.send(0, packShortMessage(0x90, 60, 100)), kMidiInvalidHandle);
  EXPECT_EQ(devices.send(12345, packShortMessage(0x90, 60, 100)), kMidiInvalidHandle);
  EXPECT_EQ(devices.close(0), kMidiInvalidHandle);
}

TEST(SystemMidiDevices, RecorderThroughTheListWritesItsFile) {
  TempFolder dir;
  SystemMidiDevices devices;
  long now = 0;
  // The recorder takes its times from this lambda, so with now at 40 when the note is sent, the
  // note must be written at tick 40.
  devices.recorder().setClock([&] { return now; });
  devices.recorder().setOutputPath(dir.file("list.mid"));
  MidiHandle h = 0;
  ASSERT_EQ(devices.open(devices.count() - 1, h), kMidiOk);
  now = 40;
  ASSERT_EQ(devices.send(h, packShortMessage(0x90, 60, 100)), kMidiOk);
  ASSERT_EQ(devices.close(h), kMidiOk);
  EXPECT_EQ(devices.close(h), kMidiInvalidHandle) << "handle must be dead after close";
  const auto r = lyravo::smf::readSmf(dir.file("list.mid"));
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.file.tracks.size(), 1u);
  int notes = 0;
  // Only channel messages are counted; meta events such as end of track are skipped.
  for (const auto& e : r.file.tracks[0].events)
    if (e.isChannelMessage()) {
      ++notes;
      EXPECT_EQ(e.tick, 40);
    }
  EXPECT_EQ(notes, 1);
}

TEST(SystemMidiDevices, RecordingStillOpenIsSavedWhenTheListGoesAway) {
  TempFolder dir;
  {
    SystemMidiDevices devices;
    devices.recorder().setOutputPath(dir.file("kept.mid"));
    MidiHandle h = 0;
    ASSERT_EQ(devices.open(devices.count() - 1, h), kMidiOk);
    // No close here: destroying the list must finish and save the open recording.
    devices.send(h, packShortMessage(0x90, 60, 100));
  }
  EXPECT_TRUE(lyravo::smf::readSmf(dir.file("kept.mid")).ok());
}
