// The send pipeline: octave shifts, overflow notes, organ moves, device
// choice, retries, pedal indicators, counts, journal and key lighting.
#include <gtest/gtest.h>

#include <stdexcept>

#include "MidiOutputSupport.h"

namespace lyravo::test {
namespace {

using std::chrono::microseconds;

// The accompaniment shifts by accompOctave (+1 here) and the melody by
// melodyOctave (-2) on whichever channel the layout gives them: channel 1
// is the accompaniment in layout 23 and the melody in 1143; with everything
// on one channel (22, 1166) the line tells.
TEST(EnvoyerMidi, OctaveShiftsFollowThePartWhateverItsChannel) {
  struct Row {
    int layout;
    const char* kind;
    long status, note, expected;
  };
  const Row rows[] = {
      {23, "FM", 144, 60, 72},    {23, "FM", 128, 60, 72},    {23, "FA", 145, 60, 36},
      {23, "FA", 176, 64, 64},  // a controller is not a note
      {1143, "FA", 145, 60, 72},  {1143, "nFA", 129, 60, 72}, {1143, "FM", 144, 60, 36},
      {1143, "nFM", 128, 60, 36},
      {22, "FA", 144, 60, 72},    {22, "nFA+", 128, 60, 72},  {22, "FA-", 144, 60, 36},
      {22, "nFA-m", 128, 60, 36}, {22, "FM+", 145, 60, 36},   {22, "F1E", 144, 60, 36},
      {1166, "FA", 145, 60, 72},  {1166, "nFA+", 129, 60, 72}, {1166, "FM", 145, 60, 36},
      {1166, "FA-m", 145, 60, 36},
  };
  for (const Row& row : rows) {
    MidiFixture f;
    f.session.settings.channelLayout = static_cast<song::ChannelLayout>(row.layout);
    f.session.settings.accompOctave = 1;
    f.session.settings.melodyOctave = -2;
    f.out.Ouverture();
    f.devices.clearSent();
    f.addLine(row.kind, 0);
    const long seen = f.send(row.status, row.note, 100);
    SCOPED_TRACE(std::string(row.kind) + " layout " + std::to_string(row.layout));
    EXPECT_EQ(seen, row.expected);  // the caller sees the shifted note
    ASSERT_EQ(f.sent().size(), 1u);
    EXPECT_EQ(f.sent()[0].data1, row.expected);
  }
}

TEST(EnvoyerMidi, OverflowNotesMoveToTheElectronicOrganChannels) {
  struct Row {
    long status, note;
    int bassFeet, trebleFeet;
    int sentStatus, sentNote;
  };
  const Row rows[] = {
      {144, 30, 16, 4, 151, 42},  {144, 30, 32, 4, 151, 54},  {145, 40, 16, 4, 151, 64},
      {145, 40, 32, 4, 151, 76},  {144, 100, 16, 4, 152, 88}, {144, 100, 16, 2, 152, 76},
      {145, 100, 16, 2, 152, 76}, {128, 30, 16, 4, 135, 42},  {129, 40, 32, 4, 135, 76},
      {128, 100, 16, 2, 136, 76}, {129, 97, 16, 4, 136, 85},
      // In range: untouched.
      {144, 36, 16, 4, 144, 36},  {145, 48, 32, 2, 145, 48},  {144, 96, 16, 2, 144, 96},
  };
  for (const Row& row : rows) {
    MidiFixture f;
    f.session.app.overflowNotesOn = true;
    f.session.app.organBassFeet = row.bassFeet;
    f.session.app.organTrebleFeet = row.trebleFeet;
    f.out.Ouverture();
    f.devices.clearSent();
    f.send(row.status, row.note, 90);
    SCOPED_TRACE(std::to_string(row.status) + " note " + std::to_string(row.note));
    ASSERT_EQ(f.sent().size(), 1u);
    EXPECT_EQ(f.sent()[0].status, row.sentStatus);
    EXPECT_EQ(f.sent()[0].data1, row.sentNote);
  }
}

TEST(EnvoyerMidi, WithoutOverflowNotesLowAndHighNotesStay) {
  MidiFixture f;
  f.out.Ouverture();
  f.devices.clearSent();
  f.send(144, 30, 90);
  ASSERT_EQ(f.sent().size(), 1u);
  EXPECT_EQ(f.sent()[0].status, 144);
  EXPECT_EQ(f.sent()[0].data1, 30);
}

TEST(EnvoyerMidi, DeviceChoiceAndOrganMoves) {
  struct Row {
    bool organ;
    long status;
    int sentStatus, device;
  };
  const Row rows[] = {
      {false, 144, 144, 0}, {false, 128, 128, 0}, {false, 176, 176, 0}, {false, 192, 192, 0},
      {false, 152, 152, 0}, {false, 136, 136, 0}, {false, 145, 145, 1}, {false, 129, 129, 1},
      {false, 177, 177, 1}, {false, 193, 193, 1}, {false, 153, 153, 1}, {false, 137, 137, 1},
      {true, 144, 146, 0},  {true, 128, 130, 0},  {true, 176, 178, 0},  {true, 192, 194, 0},
      {true, 145, 147, 0},  {true, 129, 131, 0},  {true, 177, 179, 0},  {true, 193, 195, 0},
      {true, 152, 153, 1},  {true, 136, 137, 1},  {true, 153, 154, 1},  {true, 137, 138, 1},
  };
  for (const Row& row : rows) {
    MidiFixture f;
    f.out.Ouverture();
    f.session.settings.organMode = row.organ;
    f.devices.clearSent();
    f.send(row.status, 70, 64);
    SCOPED_TRACE(std::to_string(row.status) + (row.organ ? " organ" : ""));
    ASSERT_EQ(f.sent().size(), 1u);
    EXPECT_EQ(f.sent()[0].status, row.sentStatus);
    EXPECT_EQ(f.sent()[0].device, row.device);
  }
}

TEST(EnvoyerMidi, DroppedMessages) {
  MidiFixture f;
  f.session.settings.pseudoPedalOn = true;
  f.session.settings.accompOctave = 2;
  f.out.Ouverture();
  f.devices.clearSent();

  f.send(128, 1, 0);     // placeholder note-off
  f.send(129, 1, 0);
  f.send(144, 128, 90);  // not a MIDI note
  f.send(144, 110, 90);  // two octaves up leaves the MIDI range
  f.send(176, 64, 127);  // sustain while the pseudo-pedal plays it
  f.send(144, 1, 0);     // the placeholder's note-on does go out
  f.send(176, 67, 127);  // other pedals do too

  ASSERT_EQ(f.sent().size(), 2u);
  EXPECT_EQ(f.sent()[0].status, 144);
  EXPECT_EQ(f.sent()[0].data1, 25);
  EXPECT_EQ(f.sent()[1].data1, 67);
  EXPECT_TRUE(f.out.pedalDown(midi::kSustainPedal));  // the indicator follows even when the pseudo-pedal drops it
}

TEST(EnvoyerMidi, PedalIndicators) {
  MidiFixture f;
  f.out.Ouverture();
  f.send(176, 64, 100);
  EXPECT_TRUE(f.out.pedalDown(midi::kSustainPedal));
  EXPECT_EQ(f.view.backColor["lblArriere"], app::rgb(255, 255, 0));
  f.send(176, 64, 63);
  EXPECT_FALSE(f.out.pedalDown(midi::kSustainPedal));
  EXPECT_EQ(f.view.backColor["lblArriere"], app::kColorWindowBackground);
  f.send(177, 66, 127);
  EXPECT_TRUE(f.out.pedalDown(midi::kSostenutoPedal));
  EXPECT_EQ(f.view.backColor["lblAvant"], app::rgb(0, 255, 255));
  f.send(176, 67, 64);
  EXPECT_TRUE(f.out.pedalDown(midi::kSoftPedal));
  f.send(176, 67, 0);
  EXPECT_FALSE(f.out.pedalDown(midi::kSoftPedal));
  EXPECT_EQ(f.view.backColor["lblAvant"], app::kColorWindowBackground);
  f.send(144, 64, 100);  // a note 64 is not a sustain pedal
  EXPECT_FALSE(f.out.pedalDown(midi::kSustainPedal));
}

TEST(EnvoyerMidi, NotReadyDeviceIsRetriedUntilItAccepts) {
  MidiFixture f;
  f.out.Ouverture();
  f.devices.clearSent();
  const int before = f.devices.sendAttempts();
  f.devices.failNextSends(0, 5);

  f.send(144, 60, 90);

  EXPECT_EQ(f.devices.sendAttempts() - before, 6);
  ASSERT_EQ(f.sent().size(), 1u);
  EXPECT_EQ(f.out.lastResult(), 0);
  EXPECT_EQ(f.pauses, 5);
  EXPECT_EQ(f.paused, 5 * playback::MidiOutput::kNotReadyPause);
}

TEST(EnvoyerMidi, DeviceNeverReadyGivesUpAfterTwelveSendsThenStopsWaiting) {
  MidiFixture f;
  f.out.Ouverture();
  f.devices.clearSent();
  f.devices.failNextSends(0, -1);
  int before = f.devices.sendAttempts();

  f.send(144, 60, 90);
  EXPECT_EQ(f.devices.sendAttempts() - before, 12);
  EXPECT_EQ(f.out.lastResult(), 67);
  EXPECT_EQ(f.pauses, 11);
  EXPECT_LT(f.paused, microseconds(100000));

  // The device lost a message: the next ones are tried once, without waiting,
  // so that a dead synthesizer cannot freeze play.
  before = f.devices.sendAttempts();
  f.send(144, 62, 90);
  f.send(144, 64, 90);
  EXPECT_EQ(f.devices.sendAttempts() - before, 2);
  EXPECT_EQ(f.pauses, 11);

  // The other device is not affected, and a recovered device is heard again.
  f.send(145, 60, 90);
  f.devices.failNextSends(0, 0);
  f.send(144, 65, 90);
  f.devices.failNextSends(0, 2);
  f.send(144, 67, 90);
  ASSERT_EQ(f.sent().size(), 3u);
  EXPECT_EQ(f.sent()[1].data1, 65);
  EXPECT_EQ(f.sent()[2].data1, 67);
  EXPECT_EQ(f.pauses, 13);
}

TEST(EnvoyerMidi, MessagesForADeviceThatIsNotOpenAreNotSent) {
  MidiFixture f;
  f.devices.failOpen(1, true);
  f.out.Ouverture();
  f.devices.clearSent();
  const int before = f.devices.sendAttempts();
  f.send(145, 60, 90);
  f.send(144, 60, 90);
  EXPECT_EQ(f.out.staffOut(0), 0);
  EXPECT_EQ(f.devices.sendAttempts() - before, 1);
  ASSERT_EQ(f.sent().size(), 1u);
  EXPECT_EQ(f.sent()[0].device, 0);
}

TEST(EnvoyerMidi, CountsNoteOnsPerChannelOrPerStaff) {
  MidiFixture f;
  f.out.Ouverture();
  f.send(144, 60, 90);
  f.send(144, 60, 90);
  f.send(145, 62, 90);
  f.send(128, 60, 0);
  f.send(129, 70, 0);     // never on: stays at 0
  f.send(146, 64, 90);    // only channels 1 and 2 are counted
  f.send(144, 1, 0);      // the placeholder is not counted
  EXPECT_EQ(f.out.noteOnCount(0, 0, 60), 1);
  EXPECT_TRUE(f.out.noteOnFlag(0, 0, 60));
  EXPECT_EQ(f.out.noteOnCount(0, 1, 62), 1);
  EXPECT_EQ(f.out.noteOnCount(0, 1, 70), 0);
  EXPECT_EQ(f.out.noteOnCount(0, 2, 64), 0);
  EXPECT_FALSE(f.out.noteOnFlag(0, 0, 1));

  MidiFixture s;
  s.perStaff({0, 1}, {1, 3});
  s.out.Ouverture();
  s.out.sendToStaff(2, 146, 60, 90);
  EXPECT_EQ(s.out.noteOnCount(2, 2, 60), 1);
  EXPECT_EQ(s.out.noteOnCount(1, 2, 60), 0);
}

TEST(EnvoyerMidi, SoundingNoteLists) {
  MidiFixture f;
  f.out.Ouverture();
  f.addLine("FA", 60);
  f.send(144, 60, 90);
  f.addLine("FM", 60);
  f.send(144, 60, 90);
  f.send(145, 67, 90);
  EXPECT_EQ(f.out.soundingChannel1()[60], 2);
  EXPECT_EQ(f.out.soundingAccomp()[60], 1);
  EXPECT_EQ(f.out.soundingChannel2()[67], 1);

  f.addLine("nFA", 60);
  f.send(128, 60, 0);
  f.send(128, 60, 0);
  f.send(128, 60, 0);  // never below 0
  f.send(129, 67, 0);
  EXPECT_EQ(f.out.soundingChannel1()[60], 0);
  EXPECT_EQ(f.out.soundingAccomp()[60], 0);
  EXPECT_EQ(f.out.soundingChannel2()[67], 0);
}

TEST(EnvoyerMidi, JournalLinesAndWrap) {
  MidiFixture f;
  f.session.song.staffCount = 1;
  f.out.Ouverture();
  // Opening writes the device lines first.
  EXPECT_EQ(f.out.sentLog(1), "Descripteur FA = 1");
  EXPECT_EQ(f.out.sentLog(2), "N_MultiPiste = 0  DescripteurFM() =  2");
  EXPECT_EQ(f.out.sentLog(3), "N_MultiPiste = 1  DescripteurFM() =  0");
  // Then the layout programs.
  const int header = 3;
  EXPECT_EQ(f.out.sentLogIndex(), header + 2);
  const int start = f.out.sentLogIndex();

  f.addLine("FA", 60);
  f.now = 3600.5;
  f.send(144, 60, 90);
  EXPECT_EQ(f.out.sentLog(start + 1), " 1   144   60   90   1 T= 3600.5");

  for (int i = f.out.sentLogIndex(); i < playback::MidiOutput::kJournalSize; ++i) f.send(144, 61, 90);
  EXPECT_FALSE(f.out.sentLogWrapped());
  f.send(144, 62, 90);
  EXPECT_TRUE(f.out.sentLogWrapped());
  EXPECT_EQ(f.out.sentLogIndex(), header + 1);
  EXPECT_EQ(f.out.sentLog(1), "Descripteur FA = 1");
  EXPECT_EQ(f.out.sentLog(header + 1).substr(0, 16), " 1   144   62   ");

  f.out.ClearJournal();
  EXPECT_EQ(f.out.sentLogIndex(), 0);
  EXPECT_EQ(f.out.sentLog(1), "");
}

TEST(EnvoyerMidi, KeysLightMagentaThenBlueOnQuickRestrikes) {
  MidiFixture f;
  struct Paint {
    int keyboard, key;
    unsigned rgb;
  };
  std::vector<Paint> painted;
  f.session.shell.keyboards.keyboardsShown = true;
  f.session.shell.keyboards.paintKey = [&](int k, int key, unsigned rgb) { painted.push_back({k, key, rgb}); };
  f.out.Ouverture();
  const unsigned magenta = app::rgb(255, 0, 255), blue = app::rgb(0, 0, 255);

  f.send(144, 60, 90);
  f.now += 0.3;
  f.send(144, 60, 90);
  f.now += 0.3;
  f.send(144, 60, 90);
  f.now += 0.5;
  f.send(144, 60, 90);  // long after: magenta again
  f.send(128, 60, 0);
  f.send(145, 61, 90);  // black key on keyboard 2
  f.send(129, 61, 0);
  f.send(128, 36, 0);   // reference key of keyboard 1
  f.send(129, 48, 0);   // reference key of keyboard 2
  f.send(129, 36, 0);   // not a reference key on keyboard 2
  f.send(144, 10, 90);  // below the keyboard: no key
  f.send(144, 62, 90);
  f.send(144, 62, 0);   // a note-on of velocity 0 ends the note: the key goes out

  ASSERT_EQ(painted.size(), 12u);
  EXPECT_EQ(painted[0].keyboard, 1);
  EXPECT_EQ(painted[0].key, 24);
  EXPECT_EQ(painted[0].rgb, magenta);
  EXPECT_EQ(painted[1].rgb, blue);
  EXPECT_EQ(painted[2].rgb, magenta);
  EXPECT_EQ(painted[3].rgb, magenta);
  EXPECT_EQ(painted[4].rgb, app::rgb(255, 255, 255));
  EXPECT_EQ(painted[5].keyboard, 2);
  EXPECT_EQ(painted[5].key, -24);
  EXPECT_EQ(painted[6].rgb, app::rgb(0, 0, 0));
  EXPECT_EQ(painted[7].rgb, app::rgb(0, 255, 255));
  EXPECT_EQ(painted[8].rgb, app::rgb(0, 255, 255));
  EXPECT_EQ(painted[9].rgb, app::rgb(255, 255, 255));
  EXPECT_EQ(painted[10].rgb, magenta);
  EXPECT_EQ(painted[11].rgb, app::rgb(255, 255, 255));
}

TEST(NoteString, NamesAndOctaves) {
  const std::pair<long, const char*> cases[] = {{60, "C/Do5"}, {61, "C/Do#5"}, {69, "A/La5"},
                                                {0, "C/Do0"},  {11, "B/Si0"},  {127, "G/Sol10"}};
  for (auto [note, name] : cases) EXPECT_EQ(playback::MidiOutput::NoteString(note), name) << note;
  std::string klank = "kept";
  playback::MidiOutput::NoteString(128, klank);
  EXPECT_EQ(klank, "kept");
  playback::MidiOutput::NoteString(70, klank);
  EXPECT_EQ(klank, "A/La#5");
}

// A device that answers each send from a script: a result code, or -1 to
// throw. Once the script is used up it accepts everything.
class ScriptedDevices : public midi::MidiOutDevices {
 public:
  int count() const override { return 1; }
  std::string name(int) const override { return "Scripted"; }
  midi::MidiResult open(int, midi::MidiHandle& handle) override {
    handle = 7;
    return midi::kMidiOk;
  }
  midi::MidiResult send(midi::MidiHandle, std::uint32_t) override {
    ++attempts;
    if (script.empty()) return midi::kMidiOk;
    const int r = script.front();
    script.erase(script.begin());
    if (r < 0) throw std::runtime_error("device failure");
    return static_cast<midi::MidiResult>(r);
  }
  midi::MidiResult close(midi::MidiHandle) override { return midi::kMidiOk; }
  std::vector<int> script;
  int attempts = 0;
};

TEST(EnvoyerMidi, RetryRuleByDeviceAnswer) {
  using ms = std::chrono::milliseconds;
  struct Row {
    std::vector<int> script;
    int attempts;
    std::chrono::microseconds paused;
    long result;
  };
  const std::vector<int> notReady12(12, 67);
  const Row rows[] = {
      {{67, 67, 67, 67, 67}, 6, ms(5), 0},
      {notReady12, 12, ms(11), 67},
      {{5}, 2, ms(10), 0},                // another error: one more try after a longer pause
      {{5, 5}, 2, ms(10), 5},             // and then it gives up
      {{5, 67, 67}, 4, ms(12), 0},        // a not-ready answer to that try is retried as such
      {{-1}, 1, ms(10), 5},               // a device that throws is not asked again
      {{midi::kMidiWriteFailed}, 1, ms(0), 0},  // the recorder kept it: no second copy
  };
  for (const Row& row : rows) {
    ScriptedDevices devices;
    timer::VirtualTimer timer;
    SilentWave wave{false};
    RecordingView view;
    app::Session session{app::Platform{devices, timer, wave, view}};
    auto& out = session.midi();
    std::chrono::microseconds paused{0};
    out.setPause([&](std::chrono::microseconds d) { paused += d; });
    out.Ouverture();
    devices.attempts = 0;
    devices.script = row.script;

    long s = 144, n = 60, v = 90;
    out.EnvoyerMidi(s, n, v);

    SCOPED_TRACE(row.script.size());
    EXPECT_EQ(devices.attempts, row.attempts);
    EXPECT_EQ(paused, row.paused);
    EXPECT_EQ(out.lastResult(), row.result);
    EXPECT_EQ(out.noteOnCount(0, 0, 60), row.result == 0 ? 1 : 0);
  }
}

}  // namespace
}  // namespace lyravo::test
