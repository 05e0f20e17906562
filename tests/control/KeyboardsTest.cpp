// The keyboard display: the keys lit while a song plays, put out at the stop,
// a click that sounds a key, and the menu command in both routings.
#include <gtest/gtest.h>

#include "KeyboardsRig.h"

namespace lyravo::test {
namespace {

using control::keyboard::kPicture;
using Keys = std::set<std::pair<int, long>>;

constexpr int kSpace = 32, kShift = 16, kCtrl = 17;

// What a musician hears: the notes of channels 1 and 2 switched on and not
// yet off, as keys of the keyboard of their channel.
class Sounding {
 public:
  const Keys& follow(const midi::MemoryMidiDevices& devices) {
    const auto& sent = devices.sent();
    for (; seen_ < sent.size(); ++seen_) {
      const auto& m = sent[seen_];
      const int type = m.status & 0xF0, channel = m.status & 0x0F;
      if (channel > 1 || (type != 0x90 && type != 0x80)) continue;
      const long key = song::CalculerNoteClaviers(m.data1);
      if (key == 0) continue;
      if (type == 0x90 && m.data2 > 0) {
        keys_.insert({channel + 1, key});
      } else {
        keys_.erase({channel + 1, key});
      }
    }
    return keys_;
  }

 private:
  std::size_t seen_ = 0;
  Keys keys_;
};

// Both two-channel layouts, the second with octave shifts: the keys follow
// the notes as sent, on the keyboard of the channel that carries them.
TEST(KeyboardDisplay, AtEveryTickTheLitKeysAreTheNotesSoundingOnEachChannelAndNoneAfterTheStop) {
  struct Case {
    int layout, accompOctave, melodyOctave;
  };
  for (const Case c : {Case{23, 0, 0}, Case{1143, 1, -1}}) {
    SCOPED_TRACE("layout " + std::to_string(c.layout));
    KeyboardsRig rig("Amazing Grace.q@n");
    ASSERT_TRUE(rig.load());
    rig.session.settings.channelLayout = static_cast<song::ChannelLayout>(c.layout);
    rig.session.settings.accompOctave = c.accompOctave;
    rig.session.settings.melodyOctave = c.melodyOctave;
    rig.click("mnuAfficherClaviers");
    ASSERT_TRUE(rig.session.shell.keyboards.keyboardsShown);
    rig.press(kSpace);
    ASSERT_TRUE(rig.session.screen.isPlaying);

    Sounding sounding;
    std::set<int> keyboardsLit;
    long ms = 0;
    // Ten seconds of the song, then the stop at a moment keys are lit.
    while (rig.session.screen.isPlaying && (ms < 10000 || rig.litKeys().empty())) {
      rig.advance(4);
      ms += 4;
      const Keys& expected = sounding.follow(rig.devices);
      ASSERT_EQ(rig.litKeys(), expected) << "at " << ms << " ms";
      for (const auto& [keyboard, key] : expected) keyboardsLit.insert(keyboard);
    }
    EXPECT_EQ(keyboardsLit, (std::set<int>{1, 2}));
    ASSERT_TRUE(rig.session.screen.isPlaying);
    rig.press(kSpace);
    EXPECT_FALSE(rig.session.screen.isPlaying);
    EXPECT_TRUE(rig.litKeys().empty());
    EXPECT_TRUE(sounding.follow(rig.devices).empty());
  }
}

// Shift released once on Play, or Ctrl held there, lets a click on a key
// sound it, only while the song is stopped; the organ plays channels 1
// and 2 on its channels 3 and 4.
TEST(KeyboardDisplay, AClickOnAKeySoundsItsNoteOnlyWithShiftOrCtrlAndWhileStopped) {
  enum class Modifier { None, Ctrl, Shift };
  struct Case {
    Modifier modifier;
    bool playing, organ;
    int keyboard;
    long key;
    int status;  // 0: nothing sounds
    long note;
  };
  const Case cases[] = {
      {Modifier::Ctrl, false, false, 1, 24, 0x90, 60},  {Modifier::Ctrl, false, true, 1, 24, 0x92, 60},
      {Modifier::Shift, false, false, 2, -24, 0x91, 61}, {Modifier::Shift, false, true, 2, 1, 0x93, 21},
      {Modifier::None, false, false, 1, 24, 0, 0},       {Modifier::Ctrl, true, false, 1, 24, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keyboard " + std::to_string(c.keyboard) + " key " + std::to_string(c.key));
    KeyboardsRig rig;
    ASSERT_TRUE(rig.load());
    rig.session.settings.organMode = c.organ;
    rig.click("mnuAfficherClaviers");
    if (c.playing) rig.press(kSpace);
    ASSERT_EQ(rig.session.screen.isPlaying, c.playing);
    if (c.modifier == Modifier::Ctrl) rig.keyDown(kCtrl, 2);
    if (c.modifier == Modifier::Shift) rig.keyUp(kShift, 0);
    const std::size_t before = rig.devices.sent().size();
    rig.clickKey(c.keyboard, c.key);
    const auto& sent = rig.devices.sent();
    std::vector<midi::SentMessage> notes;
    for (std::size_t i = before; i < sent.size(); ++i) {
      if ((sent[i].status & 0xF0) == 0x90) notes.push_back(sent[i]);
    }
    if (c.status == 0) {
      EXPECT_TRUE(notes.empty());
      continue;
    }
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].status, c.status);
    EXPECT_EQ(notes[0].data1, c.note);
    EXPECT_EQ(notes[0].data2, 50);
  }
}

TEST(KeyboardDisplay, PerStaffRoutingRefusesTheDisplayWithItsMessageOnly) {
  KeyboardsRig rig;
  ASSERT_TRUE(rig.load());
  rig.session.app.twoSynthRouting = false;
  rig.view.boxes.clear();
  rig.click("mnuAfficherClaviersPiano");
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].text, rig.session.messages(1257));
  EXPECT_EQ(rig.view.boxes[0].title, "");
  EXPECT_FALSE(rig.session.shell.keyboards.keyboardsBuilt);
  EXPECT_FALSE(rig.view.isVisible(kPicture));
  EXPECT_FALSE(rig.view.isChecked("mnuAfficherClaviersPiano"));
}

// On: the help on sounding keys, the keyboards in the lower part and the
// position frame moved up. Off: removed, and the score asked for again.
TEST(KeyboardDisplay, TheMenuSwitchesTheDisplayOnAndOffFromEitherMenu) {
  KeyboardsRig rig;
  ASSERT_TRUE(rig.load());
  int scoreOpenings = 0;
  rig.session.loadHooks.OuvrirSco = [&](app::Session&) { ++scoreOpenings; };
  rig.view.boxes.clear();
  rig.click("mnuAfficherClaviersPiano");
  ASSERT_EQ(rig.view.boxes.size(), 1u);
  EXPECT_EQ(rig.view.boxes[0].text, rig.session.messages(1247));
  EXPECT_TRUE(rig.view.isVisible(kPicture));
  EXPECT_FALSE(rig.view.isVisible("Frame1"));
  EXPECT_TRUE(rig.view.isChecked("mnuAfficherClaviers"));
  EXPECT_TRUE(rig.view.isChecked("mnuAfficherClaviersPiano"));

  rig.click("mnuAfficherClaviers");
  EXPECT_EQ(rig.view.boxes.size(), 1u);  // no help when switching off
  EXPECT_FALSE(rig.view.isVisible(kPicture));
  EXPECT_TRUE(rig.view.isVisible("Frame1"));
  EXPECT_FALSE(rig.session.shell.keyboards.keyboardsBuilt);
  EXPECT_FALSE(rig.view.isChecked("mnuAfficherClaviers"));
  EXPECT_EQ(scoreOpenings, 1);
}

// The clicks land on the keys as drawn: a black key's place where none
// exists, and the gap between two keys, sound nothing.
TEST(KeyboardDisplay, AClickFindsTheKeyUnderThePointer) {
  for (int keyboard = 1; keyboard <= 2; ++keyboard) {
    for (long i = 1; i <= song::kWhiteKeys; ++i) {
      for (long key : {i, -i}) {
        const bool exists = key > 0 || song::blackKeyExists(static_cast<int>(i));
        const auto r = control::keyboard::keyRect(keyboard, key);
        const auto hit = control::keyboard::keyAt(r.left + r.width / 2, r.top + r.height / 2);
        EXPECT_EQ(hit.keyboard, exists ? keyboard : 0) << keyboard << " " << key;
        if (exists) {
          EXPECT_EQ(hit.key, key);
        }
        EXPECT_EQ(control::keyboard::keyAt(r.left + r.width + 2, r.top + 1).keyboard, 0) << keyboard << " " << key;
      }
    }
  }
}

}  // namespace
}  // namespace lyravo::test
