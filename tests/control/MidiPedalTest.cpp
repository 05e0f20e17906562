// The MIDI pedal: what it reads as a press, and that a press does exactly
// what the floor mouse does, through the same handlers.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppSettingsFile.h"
#include "control/KeysRig.h"
#include "control/keys/MidiPedal.h"
#include "platform/midi/memory/MemoryMidiIn.h"

namespace lyravo::test {
namespace {

using control::keys::MidiPedal;
using control::keys::PedalEdge;

constexpr std::uint8_t kCC = 0xB0, kOn = 0x90, kOff = 0x80;

// Each row pairs a pedal choice with one incoming message and the edge it must yield. The rows
// show that the channel nibble is ignored and that, for a controller, a value of 64 or more reads
// as a press and 63 or less as a release. For notes, a note-on with velocity 0 counts as a
// release, the same as a note-off.
TEST(MidiPedalEdge, ControllerAndNoteMessages) {
  app::MidiPedalChoice sustain;  // controller 64
  app::MidiPedalChoice expression;
  expression.controller = 11;
  app::MidiPedalChoice notes;
  notes.anyNote = true;
  // The table holds pointers to the three choices above, so those choices must outlive the loop
  // that reads the table.
  const struct {
    const app::MidiPedalChoice* choice;
    midi::MidiInMessage m;
    PedalEdge edge;
  } cases[] = {
      {&sustain, {kCC, 64, 127}, PedalEdge::kPress},
      {&sustain, {kCC | 5, 64, 64}, PedalEdge::kPress},  // any channel
      {&sustain, {kCC, 64, 63}, PedalEdge::kRelease},
      {&sustain, {kCC, 64, 0}, PedalEdge::kRelease},
      {&sustain, {kCC, 67, 127}, PedalEdge::kNone},  // the soft pedal is not ours
      {&sustain, {kOn, 60, 100}, PedalEdge::kNone},
      {&expression, {kCC, 11, 100}, PedalEdge::kPress},
      {&expression, {kCC, 64, 127}, PedalEdge::kNone},
      {&notes, {kOn, 36, 90}, PedalEdge::kPress},
      {&notes, {kOn | 9, 36, 0}, PedalEdge::kRelease},  // note-on without velocity
      {&notes, {kOff, 36, 64}, PedalEdge::kRelease},
      {&notes, {kCC, 64, 127}, PedalEdge::kNone},
  };
  // The status and data bytes are streamed as int because std::uint8_t would print as a character,
  // so a failing row could not be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(control::keys::pedalEdge(*c.choice, c.m), c.edge)
        << int(c.m.status) << " " << int(c.m.data1) << " " << int(c.m.data2);
  }
}

// Ports match when only the trailing address such as 20:0 or 24:0 differs. A different client name
// never matches, and an empty name never matches a non-empty one.
TEST(MidiPedalEdge, APortIsTheSameWhenOnlyItsAddressChanged) {
  EXPECT_TRUE(control::keys::samePort("FootSwitch:FootSwitch MIDI 1 20:0", "FootSwitch:FootSwitch MIDI 1 24:0"));
  EXPECT_TRUE(control::keys::samePort("pedal-test:out", "pedal-test:out"));
  EXPECT_FALSE(control::keys::samePort("FootSwitch:FootSwitch MIDI 1 20:0", "Keyboard:Keyboard MIDI 1 20:0"));
  EXPECT_FALSE(control::keys::samePort("", "Keyboard"));
}

// A song with a fermata in accompaniment-only play, as the Long-pause tests
// of the keys use: note 55 comes after the passage.
std::vector<std::vector<Line>> songWithFermata() {
  // Each note line is followed by its zero-length release line. The last note, 57, is held far
  // longer than the rest, so the song is still sounding when perform() makes its final press.
  return {{{"FA", 48, 300},
           {"nFA", 48, 0},
           {"FA", 50, 300, 111},
           {"nFA", 50, 0},
           {"FA", 52, 300},
           {"nFA", 52, 0},
           {"FA", 53, 300, 0, 112},
           {"nFA", 53, 0},
           {"FA", 55, 300},
           {"nFA", 55, 0},
           {"FA", 57, 3000},
           {"nFA", 57, 0}}};
}

// The rig has two in-memory input ports: the foot switch and a keyboard. input must stay declared
// before pedal, because members are built in declaration order and pedal is handed input in its
// constructor.
class PedalRig : public KeysRig {
 public:
  PedalRig() : input({"Foot switch 20:0", "Keyboard 24:0"}), pedal(session, input) {
    setSong(songWithFermata());
    session.settings.playMode = "Accpt";
    // Only the notice text is kept; the second argument is ignored, so tests count notices and
    // search their text.
    pedal.notify = [this](const std::string& text, const std::string&) { notices.push_back(text); };
  }
  // A message is only acted on when the pedal drains its input. Draining right after each delivery
  // makes every send take effect before the test's next line.
  void send(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
    input.deliver({status, d1, d2});
    pedal.drain();
  }
  // press() and lift() send controller 64 on channel 1 at the top and bottom of its range, so they
  // only act on a choice that reads that controller.
  void press() { send(kCC, 64, 127); }
  void lift() { send(kCC, 64, 0); }

  midi::MemoryMidiIn input;
  MidiPedal pedal;
  std::vector<std::string> notices;
};

// What the musician hears and sees after each step of a performance led by
// one kind of pedal.
struct Trace {
  std::vector<midi::SentMessage> sent;
  std::vector<int> longStates;
  std::vector<bool> playing;
};

// The same four-press script (start, pause in the fermata, resume, stop) runs for any kind of
// press. MIDI and the mouse are then compared on identical timing.
template <class Press>
Trace perform(PedalRig& rig, Press press) {
  Trace t;
  auto note = [&] {
    // The scheduler's long-pause state and the playing flag are sampled right after each press,
    // giving four entries per trace.
    t.longStates.push_back(rig.session.scheduler().longPauseState);
    t.playing.push_back(rig.session.screen.isPlaying);
  };
  press();  // start
  note();
  rig.advance(320);  // into the fermata
  press();  // pause
  note();
  rig.advance(2000);
  press();  // resume
  note();
  rig.advance(1000);
  press();  // stop
  note();
  // The sent messages are read once at the end, so they cover the whole performance including the
  // notes played between presses.
  t.sent = rig.devices.sent();
  return t;
}

TEST(MidiPedal, APressDoesExactlyWhatTheFootMouseDoes) {
  PedalRig byMidi;
  ASSERT_TRUE(byMidi.pedal.choose({"Foot switch 20:0"}));
  // A MIDI press is a down and an up, while footPress is a single call. The traces still match
  // because the action happens on the down edge.
  const Trace midi = perform(byMidi, [&] {
    byMidi.press();
    byMidi.lift();
  });
  PedalRig byMouse;
  const Trace mouse = perform(byMouse, [&] { byMouse.footPress(); });

  EXPECT_EQ(midi.playing, (std::vector<bool>{true, true, true, false}));
  // Only the pause press, made while inside the fermata, leaves the long-pause state at 2. The
  // resume press brings it back to 0.
  EXPECT_EQ(midi.longStates, (std::vector<int>{0, 2, 0, 0}));
  EXPECT_EQ(midi.playing, mouse.playing);
  EXPECT_EQ(midi.longStates, mouse.longStates);
  ASSERT_EQ(midi.sent.size(), mouse.sent.size());
  // Time, status and note number are compared one by one; the third data byte is left out of the
  // comparison.
  for (std::size_t i = 0; i < midi.sent.size(); ++i) {
    EXPECT_EQ(midi.sent[i].timeMs, mouse.sent[i].timeMs) << i;
    EXPECT_EQ(midi.sent[i].status, mouse.sent[i].status) << i;
    EXPECT_EQ(midi.sent[i].data1, mouse.sent[i].data1) << i;
  }
  EXPECT_EQ(byMidi.view.backColor["cmdPlay"], byMouse.view.backColor["cmdPlay"]);
}

TEST(MidiPedal, TheFirstNoteLeavesAtThePressNotAtTheRelease) {
  PedalRig rig;
  ASSERT_TRUE(rig.pedal.choose({"Foot switch 20:0"}));
  rig.press();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  // No advance() has run yet, so note 48 can only have been sent from inside the handling of the
  // press itself.
  EXPECT_TRUE(rig.sentNoteOn(48)) << "sent within the press, before any tick";
  // A sustain pedal sends many values on the way down: still one press.
  rig.send(kCC, 64, 90);
  // Intermediate values of 90 and then 127 stay at or above 64. They therefore do not form a new
  // press and must not stop playback.
  rig.send(kCC, 64, 127);
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.lift();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.press();
  // The lift gave a release, so this press is a fresh down edge and acts as the stop.
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

TEST(MidiPedal, AnyNoteActsWhenChosenAndOtherMessagesDoNothing) {
  PedalRig rig;
  app::MidiPedalChoice notes{"Keyboard 24:0"};
  notes.anyNote = true;
  ASSERT_TRUE(rig.pedal.choose(notes));
  // Controller 64 on the keyboard port is not a note, so an any-note choice ignores it even on its
  // own port.
  rig.press();  // the sustain pedal of that keyboard is not the chosen pedal
  EXPECT_FALSE(rig.session.screen.isPlaying);
  rig.send(kOn, 60, 80);
  EXPECT_TRUE(rig.session.screen.isPlaying);
  // Choosing the keyboard port closes the foot switch and opens the keyboard as the one input.
  EXPECT_EQ(rig.input.openName(), "Keyboard 24:0");
}

// In the learning screen nothing happens on the down edge. On release, a hold of 0.2 s steps
// forward and a hold of 1.5 s steps back, measured on the rig's time of day.
TEST(MidiPedal, ScoreLearningViewTellsShortFromLongByThePedalsOwnRelease) {
  PedalRig rig;
  ASSERT_TRUE(rig.pedal.choose({"Foot switch 20:0"}));
  std::vector<bool> steps;
  rig.session.keyHooks.scoreLearningStep = [&](bool forward) { steps.push_back(forward); };
  rig.session.screen.screenState = app::screen::kLearning;
  rig.press();
  EXPECT_TRUE(steps.empty()) << "the page turns at the release";
  rig.timeOfDay.seconds += 0.2;
  rig.lift();
  rig.press();
  rig.timeOfDay.seconds += 1.5;
  rig.lift();
  EXPECT_EQ(steps, (std::vector<bool>{true, false}));
}

TEST(MidiPedal, APortThatDisappearsSaysSoOnceAndTheKeyboardStillWorks) {
  PedalRig rig;
  ASSERT_TRUE(rig.pedal.choose({"Foot switch 20:0"}));
  rig.input.removePort("Foot switch 20:0");
  // Two checks after the port vanished still give a single notice. The notice names the port and
  // carries message 965.
  rig.pedal.checkPort();
  rig.pedal.checkPort();
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_NE(rig.notices[0].find("Foot switch 20:0"), std::string::npos);
  EXPECT_NE(rig.notices[0].find(rig.session.messages(965)), std::string::npos);
  EXPECT_FALSE(rig.pedal.connected());

  // With the pedal gone, the Space key on the Play button still starts and stops playback.
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);

  // Plugged in again, on another address: back at once, without a word.
  rig.input.addPort("Foot switch 28:0");
  // The port came back as 28:0, which samePort matches to the chosen 20:0. It reconnects at once
  // and adds no notice.
  rig.pedal.checkPort();
  EXPECT_TRUE(rig.pedal.connected());
  EXPECT_EQ(rig.notices.size(), 1u);
  rig.press();
  EXPECT_TRUE(rig.session.screen.isPlaying);
}

TEST(MidiPedal, APortThatCannotBeOpenedSaysSoAndTheChoiceIsKept) {
  PedalRig rig;
  // choose() returns false when the port cannot be opened, but the name is still stored in the app
  // settings, where a later check or restore can find it.
  EXPECT_FALSE(rig.pedal.choose({"Not plugged in"}));
  EXPECT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.session.app.midiPedal.port, "Not plugged in");
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
}

// With no pedal chosen, FinPortee stays the last record. A chosen pedal adds exactly one record
// after it: PedaleMidi plus the controller number, or note, then a bar and the port.
TEST(MidiPedalSettings, TheChoiceIsTheLastRecordAndReadsBack) {
  PedalRig rig;
  const auto without = app::appSettingsRecords(rig.session);
  ASSERT_FALSE(without.empty());
  EXPECT_EQ(without.back(), "FinPortee") << "no pedal chosen: the file is as it always was";

  const struct {
    app::MidiPedalChoice choice;
    std::string record;
  } cases[] = {
      {{"Foot switch 20:0", 64, false}, "PedaleMidi64|Foot switch 20:0"},
      {{"Keyboard|2", 11, false}, "PedaleMidi11|Keyboard|2"},
      {{"Clavier numérique", 64, true}, "PedaleMidinote|Clavier numérique"},
  };
  for (const auto& c : cases) {
    rig.session.app.midiPedal = c.choice;
    const auto records = app::appSettingsRecords(rig.session);
    ASSERT_EQ(records.size(), without.size() + 1);
    EXPECT_EQ(records[records.size() - 2], "FinPortee");
    EXPECT_EQ(records.back(), c.record);
    app::MidiPedalChoice back;
    ASSERT_TRUE(app::parseMidiPedalRecord(records.back(), back));
    EXPECT_EQ(back.port, c.choice.port);
    EXPECT_EQ(back.anyNote, c.choice.anyNote);
    // The controller is only compared when anyNote is off, since the note record does not carry
    // one.
    if (!c.choice.anyNote) {
      EXPECT_EQ(back.controller, c.choice.controller);
    }
  }
  app::MidiPedalChoice untouched;
  // Refused records are: not a pedal record, a missing number, a number of 200, an empty port and
  // non-digits. No refusal may fill in the port.
  for (const char* bad : {"FinPortee", "PedaleMidi|x", "PedaleMidi200|x", "PedaleMidi64|", "PedaleMidiab|x"}) {
    EXPECT_FALSE(app::parseMidiPedalRecord(bad, untouched)) << bad;
  }
  EXPECT_TRUE(untouched.port.empty());
}

TEST(MidiPedalSettings, TheNextStartOpensThePedalOfTheSettingsFile) {
  const std::string folder = ::testing::TempDir() + "lyravo-pedal-settings/";
  std::filesystem::create_directories(folder);
  {
    // The first rig writes the settings file into a private temporary folder and is destroyed at
    // the end of this block. The next rig then starts with nothing open.
    PedalRig first;
    first.session.app.publicFolder = folder;
    app::MidiPedalChoice notes{"Keyboard 24:0"};
    notes.anyNote = true;
    ASSERT_TRUE(first.pedal.choose(notes));
    ASSERT_TRUE(app::writeAppSettingsFile(first.session));
  }
  PedalRig next;
  next.session.app.publicFolder = folder;
  // restore() reads the file in the public folder and opens the stored port with its any-note
  // choice, so a plain note-on then starts playback.
  next.pedal.restore();
  EXPECT_TRUE(next.pedal.connected());
  EXPECT_TRUE(next.session.app.midiPedal.anyNote);
  next.send(kOn, 60, 80);
  EXPECT_TRUE(next.session.screen.isPlaying);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lyravo::test
