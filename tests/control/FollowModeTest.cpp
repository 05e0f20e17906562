// The "Suivre" play mode on the virtual clock: Space starts it, the notes of
// the soloist's MIDI input lead the accompaniment, which leaves through the
// same output as the steps' (devices, channels), waits at a Long passage,
// ends the song, and leaves nothing sounding at a stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/AppSettingsFile.h"
#include "control/KeysRig.h"
#include "control/follow/FollowMode.h"
#include "platform/midi/memory/MemoryMidiIn.h"
#include "playback/Scheduler.h"
#include "song/Song.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using control::follow::FollowMode;

constexpr long kBeat = 500;

// Melody and accompaniment a beat apart; a Long passage starts on the third
// melody note (64) and ends on the fourth (65), whose chord (53) must wait
// for the soloist.
std::vector<std::vector<Line>> songWithLongPassage() {
  return {{{"FM", 60, 0},
           {"FA", 48, kBeat},
           {"nFM", 60, 0},
           {"nFA", 48, 0},
           {"FM", 62, 0},
           {"FA", 50, kBeat},
           {"nFM", 62, 0},
           {"nFA", 50, 0},
           {"FM", 64, 0, song::longmark::kSongBipedalStart},
           {"FA", 52, kBeat},
           {"nFM", 64, 0},
           {"nFA", 52, 0},
           {"FM", 65, 0, 0, song::longmark::kSongBipedalEnd},
           {"FA", 53, kBeat},
           {"nFM", 65, 0},
           {"nFA", 53, 0},
           {"FM", 67, 0},
           {"FA", 55, kBeat},
           {"nFM", 67, 0},
           {"nFA", 55, 0}}};
}

class FollowRig : public KeysRig {
 public:
  FollowRig() : input({"Keyboard 24:0"}), follow(session, &input, [this] { return double(clock.nowMs()); }) {
    setSong(songWithLongPassage());
    session.settings.playMode = "Suivre";
    follow.input.notify = [this](const std::string& text, const std::string&) { notices.push_back(text); };
  }
  // A note of the soloist, handed over at once as the window's waker does.
  void play(int pitch) {
    input.deliver({0x90, static_cast<std::uint8_t>(pitch), 80});
    follow.input.drain();
  }
  // The time each accompaniment note was struck (0 when never), and how
  // often it was.
  std::map<int, std::vector<long>> strikes() const {
    std::map<int, std::vector<long>> out;
    for (const auto& m : noteOns()) out[m.data1].push_back(static_cast<long>(m.timeMs));
    return out;
  }

  midi::MemoryMidiIn input;
  FollowMode follow;
  std::vector<std::string> notices;
};

TEST(FollowMode, TheAccompanimentWaitsForTheSoloistFollowsAndWaitsAtTheLongPassage) {
  FollowRig rig;
  ASSERT_TRUE(rig.follow.input.choose("Keyboard 24:0"));
  rig.space();
  ASSERT_TRUE(rig.session.screen.isPlaying);
  rig.advance(2000);
  EXPECT_TRUE(rig.noteOns().empty()) << "nothing before the soloist's first note";

  const long t0 = rig.clock.nowMs();
  rig.play(60);
  rig.advance(kBeat);
  rig.play(62);
  rig.advance(kBeat);
  rig.play(64);
  // The soloist holds the fermata three seconds: the chord of 65 waits.
  rig.advance(3000);
  EXPECT_EQ(rig.strikes().count(53), 0u) << "the chord after the Long passage left before the soloist went on";
  const long resume = rig.clock.nowMs();
  rig.play(65);
  rig.advance(kBeat);
  rig.play(67);
  rig.advance(2000);

  const auto struck = rig.strikes();
  for (int note : {48, 50, 52, 53, 55}) {
    ASSERT_EQ(struck.count(note), 1u) << note << " never sent";
    EXPECT_EQ(struck.at(note).size(), 1u) << note << " sent more than once";
  }
  EXPECT_EQ(struck.count(60) + struck.count(62) + struck.count(64) + struck.count(65) + struck.count(67), 0u)
      << "the soloist's part is not played by the accompaniment";
  EXPECT_EQ(struck.at(48)[0], t0) << "the first chord comes with the first note";
  EXPECT_EQ(struck.at(53)[0], resume) << "the chord under the note after the fermata comes with it";
  EXPECT_FALSE(rig.session.screen.isPlaying) << "the end of the song stops play";
  rig.advance(200);  // the slow note-offs of the stop
  EXPECT_EQ(rig.soundingNotes(), 0);
}

// The words of a song move with the soloist's place: each syllable is
// shown once the follower has passed its line, not before.
TEST(FollowMode, TheWordsFollowTheSoloistsPlace) {
  FollowRig rig;
  rig.setSong({{{"FLyr", 1, 0},
                {"FM", 60, 0},
                {"FA", 48, kBeat},
                {"nFM", 60, 0},
                {"nFA", 48, 0},
                {"FLyr", 1, 0},
                {"FM", 62, 0},
                {"FA", 50, kBeat},
                {"nFM", 62, 0},
                {"nFA", 50, 0}}});
  std::vector<long> syllables;  // the lines of the two syllables
  for (long i = 1; i <= rig.session.song.eventCount; ++i) {
    if (rig.session.song.at(i).kind.code() == song::EventKind::Lyric) syllables.push_back(i);
  }
  ASSERT_EQ(syllables.size(), 2u);
  // The furthest line the words were shown at.
  long shownUpTo = 0;
  rig.session.scheduler().hooks.lyricsShown = [&rig, &shownUpTo] {
    shownUpTo = std::max(shownUpTo, rig.session.song.currentLine);
  };
  ASSERT_TRUE(rig.follow.input.choose("Keyboard 24:0"));
  rig.space();
  rig.advance(1000);
  EXPECT_LT(shownUpTo, syllables[0]) << "a syllable shown before the soloist sang";
  rig.play(60);
  rig.advance(kBeat / 2);
  EXPECT_GE(shownUpTo, syllables[0]) << "the first syllable never shown";
  EXPECT_LT(shownUpTo, syllables[1]) << "the second syllable shown before its note";
  rig.play(62);
  rig.advance(kBeat / 2);
  EXPECT_GE(shownUpTo, syllables[1]) << "the second syllable never shown";
}

TEST(FollowMode, TheAccompanimentLeavesThroughTheChannelOfItsLayoutLikeTheSteps) {
  // The same first chord, once led by the steps in "Accpt", once by the
  // soloist: the same device, status and note.
  FollowRig steps;
  steps.session.settings.playMode = "Accpt";
  steps.space();
  FollowRig followed;
  ASSERT_TRUE(followed.follow.input.choose("Keyboard 24:0"));
  followed.space();
  followed.play(60);
  ASSERT_FALSE(steps.noteOns().empty());
  ASSERT_FALSE(followed.noteOns().empty());
  const auto a = steps.noteOns().front();  // a copy: noteOns() returns a new list
  const auto b = followed.noteOns().front();
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.data1, b.data1);
  EXPECT_EQ(a.data2, b.data2);
  EXPECT_EQ(a.device, b.device);
}

TEST(FollowMode, AtTheLongPassageSpaceGoesOnAsTheSoloistsEntryAndElsewhereStops) {
  FollowRig rig;
  ASSERT_TRUE(rig.follow.input.choose("Keyboard 24:0"));
  rig.space();
  rig.play(60);
  rig.advance(kBeat);
  rig.play(62);
  rig.advance(kBeat);
  rig.play(64);
  rig.advance(2000);
  ASSERT_EQ(rig.strikes().count(53), 0u);
  const long pressed = rig.clock.nowMs();
  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying) << "the press at the Long passage went on, it did not stop";
  ASSERT_EQ(rig.strikes().count(53), 1u);
  EXPECT_EQ(rig.strikes().at(53)[0], pressed);
  rig.advance(100);
  rig.space();  // past the passage a press stops, as always
  EXPECT_FALSE(rig.session.screen.isPlaying);
}

TEST(FollowMode, SpaceStopsAndNothingIsLeftSoundingThenSpaceStartsAgain) {
  FollowRig rig;
  ASSERT_TRUE(rig.follow.input.choose("Keyboard 24:0"));
  rig.space();
  rig.play(60);
  rig.advance(kBeat);
  rig.play(62);
  rig.advance(100);
  ASSERT_GT(rig.soundingNotes(), 0);
  rig.space();
  EXPECT_FALSE(rig.session.screen.isPlaying);
  rig.advance(200);
  EXPECT_EQ(rig.soundingNotes(), 0);
  const std::size_t before = rig.noteOns().size();
  rig.play(64);  // heard while stopped: nothing follows
  rig.advance(1000);
  EXPECT_EQ(rig.noteOns().size(), before);

  rig.space();
  EXPECT_TRUE(rig.session.screen.isPlaying);
  rig.play(60);
  EXPECT_GT(rig.noteOns().size(), before) << "a new start follows the soloist again";
}

TEST(FollowMode, WithoutAnInputTheMusicianIsToldAndOtherModesAreLeftToTheSteps) {
  FollowRig rig;
  rig.space();
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.notices[0], rig.session.messages(1139));
  rig.space();

  FollowRig duo;
  duo.session.settings.playMode = "Duo";
  duo.space();
  EXPECT_TRUE(duo.notices.empty());
  EXPECT_TRUE(duo.sentNoteOn(60)) << "Duo plays the melody by itself";
}

TEST(FollowMode, AMissingPortSaysSoAndTheChoiceIsKeptInTheSettingsFile) {
  FollowRig rig;
  EXPECT_FALSE(rig.follow.input.choose("Violin 30:0"));
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_NE(rig.notices[0].find("Violin 30:0"), std::string::npos);
  EXPECT_FALSE(rig.follow.input.connected());
  // Plugged in later, under another address: found by the watch.
  rig.input.addPort("Violin 31:0");
  rig.follow.input.checkPort();
  EXPECT_TRUE(rig.follow.input.connected());
  rig.input.removePort("Violin 31:0");
  rig.follow.input.checkPort();
  EXPECT_FALSE(rig.follow.input.connected());
  EXPECT_EQ(rig.notices.size(), 2u);

  std::string port;
  EXPECT_TRUE(app::parseSoloistPortRecord(app::soloistPortRecord("Violin 30:0"), port));
  EXPECT_EQ(port, "Violin 30:0");
  EXPECT_TRUE(app::soloistPortRecord("").empty());
  EXPECT_FALSE(app::parseSoloistPortRecord("PedaleMidi64|Violin 30:0", port));
}

// The soloist plays the first note an octave up: followed only when the
// preference allows octave slips; the preference is kept in the settings
// file, read back at the next run and shown as the File menu's tick.
TEST(FollowMode, OctaveSlipsAreFollowedWhenThePreferenceAllowsThemAndThePreferenceIsKept) {
  for (bool allowed : {false, true}) {
    FollowRig rig;
    ASSERT_TRUE(rig.follow.input.choose("Keyboard 24:0"));
    rig.follow.input.setOctaveSlips(allowed);
    EXPECT_EQ(rig.view.isChecked("mnuOctavesSoliste"), allowed);
    rig.space();
    rig.play(72);
    rig.advance(100);
    EXPECT_EQ(rig.strikes().count(48), allowed ? 1u : 0u) << "octave slips allowed: " << allowed;
  }

  TempFolder folder;
  {
    FollowRig rig;
    rig.session.app.publicFolder = folder.str();
    rig.follow.input.setOctaveSlips(true);
    ASSERT_TRUE(app::writeAppSettingsFile(rig.session));
  }
  FollowRig next;
  next.session.app.publicFolder = folder.str();
  next.follow.input.restore();
  EXPECT_TRUE(next.follow.input.octaveSlips());
  EXPECT_TRUE(next.view.isChecked("mnuOctavesSoliste"));
  EXPECT_TRUE(app::octaveSlipsRecord(false).empty()) << "nothing is written for the default";
}

// Keeping the soloist's tempo: nothing to keep before a followed
// performance; after one played at two thirds of the written tempo, every
// measure played carries that tempo (80 for 120) and the song's durations
// follow it, so that the other modes play at the soloist's pace.
TEST(FollowMode, TheTempoTheSoloistTookIsKeptAsLocalTempos) {
  FollowRig rig;
  EXPECT_FALSE(rig.follow.keepTempoTaken());
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.notices[0], rig.session.messages(1039));

  rig.setSong({{{"F1E", 0, 0}, {"FM", 60, 0}, {"FA", 48, kBeat}, {"nFM", 60, 0}, {"nFA", 48, 0},
                {"FM", 62, 0}, {"FA", 50, kBeat}, {"nFM", 62, 0}, {"nFA", 50, 0},
                {"F1E", 0, 0}, {"FM", 64, 0}, {"FA", 52, kBeat}, {"nFM", 64, 0}, {"nFA", 52, 0},
                {"FM", 65, 0}, {"FA", 53, kBeat}, {"nFM", 65, 0}, {"nFA", 53, 0},
                {"F1E", 0, 0}, {"FM", 67, 0}, {"FA", 55, kBeat}, {"nFM", 67, 0}, {"nFA", 55, 0}}});
  ASSERT_TRUE(rig.follow.input.choose("Keyboard 24:0"));
  rig.space();
  constexpr long kSlowBeat = kBeat * 3 / 2;  // two thirds of the tempo
  for (int pitch : {60, 62, 64, 65, 67}) {
    rig.play(pitch);
    rig.advance(kSlowBeat);
  }
  ASSERT_TRUE(rig.follow.keepTempoTaken());
  EXPECT_EQ(rig.notices.back(), rig.session.messages(1038));
  EXPECT_TRUE(rig.session.settings.songSettingsDirty);
  const auto& song = rig.session.song;
  std::vector<long> marks;
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).kind == "F1E") marks.push_back(song.at(i).localTempo);
  }
  EXPECT_EQ(marks, (std::vector<long>{80, 80, 80}));
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).kind != "FA") continue;
    EXPECT_EQ(song.at(i).delayMs, kSlowBeat) << "line " << i << " lasts as the soloist played it";
  }
}

TEST(FollowMode, ANullInputHasNoPortsAndNeverOpens) {
  FollowRig rig;
  control::follow::SoloistInput none(rig.session, nullptr);
  none.notify = [&](const std::string& text, const std::string&) { rig.notices.push_back(text); };
  EXPECT_TRUE(none.ports().empty());
  EXPECT_FALSE(none.choose("Keyboard 24:0"));
  EXPECT_EQ(rig.notices.size(), 1u);
}

}  // namespace
}  // namespace lyravo::test
