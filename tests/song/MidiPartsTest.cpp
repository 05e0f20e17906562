// What an imported MIDI file keeps besides its notes' times: its parts and
// their staves, the channel, program and bank of every note, the part the
// musician most likely plays, the words of karaoke and lyric files, the
// measures of its time signatures, and the files it refuses.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "control/song/Interpretations.h"
#include "song/InterpretationFile.h"
#include "song/MidiImport.h"
#include "song/MidiParts.h"
#include "song/SongTable.h"
#include "support/MidiFileBuilder.h"

namespace lyravo {
namespace {

using test::MidiFileBuilder;
using test::MidiTrackBuilder;

// Appends a track-name meta event (0xFF 0x03, a variable-length byte count, then the raw bytes of
// the name) at delta 0, so it comes before every other event of the track; the first test shows
// the part taking this name.
MidiTrackBuilder& trackName(MidiTrackBuilder& t, const std::string& name) {
  std::vector<std::uint8_t> b = {0xFF, 0x03};
  MidiTrackBuilder::putVlqInto(b, static_cast<std::uint32_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  return t.raw(0, b);
}

// Builds a lyric meta event (0xFF 0x05) in the same layout as trackName, but at the given delta,
// so each word lands on its own tick.
MidiTrackBuilder& lyric(MidiTrackBuilder& t, std::uint32_t delta, const std::string& text) {
  std::vector<std::uint8_t> b = {0xFF, 0x05};
  MidiTrackBuilder::putVlqInto(b, static_cast<std::uint32_t>(text.size()));
  b.insert(b.end(), text.begin(), text.end());
  return t.raw(delta, b);
}

// The channel is 0-based and ORed into the status byte 0xC0, so it must be 0 to 15 and p 0 to 127;
// parts and lines report channels 1-based, so raw channel 7 shows as 8.
MidiTrackBuilder& program(MidiTrackBuilder& t, std::uint32_t delta, int channel, int p) {
  return t.raw(delta, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(p)});
}

// A note of `length` ticks.
MidiTrackBuilder& note(MidiTrackBuilder& t, std::uint32_t delta, int channel, int n, std::uint32_t length) {
  // Velocity is always 90; the note-off comes `length` ticks after the note-on, so calls with
  // delta 0 chain notes end to end, e.g. two calls of length 96 start at ticks 0 and 96.
  return t.noteOn(delta, channel, n, 90).noteOff(length, channel, n);
}

// Table lines are numbered from 1 to eventCount inclusive; the result holds line numbers in table
// order, so callers can compare where lines sit as well as read them.
std::vector<long> linesOf(const song::Song& s, const std::string& kind) {
  std::vector<long> out;
  for (long i = 1; i <= s.eventCount; ++i) {
    if (s.at(i).kind == kind) out.push_back(i);
  }
  return out;
}

// EXPECT rather than ASSERT: a refused file prints its reason, yet the song is still returned and
// the calling test goes on to fail on its own checks.
song::Song imported(const MidiFileBuilder& f) {
  song::Song s;
  const auto r = song::importMidi(s, f.bytes());
  EXPECT_EQ(r.status, song::MidiImportStatus::Imported) << r.reason;
  return s;
}

// The first track holds only a tempo of 500000 microseconds a quarter; the parts follow track
// order, and within the mixed track the channel-8 part comes before the channel-10 part, giving
// staves 1, 2 and 3.
TEST(MidiParts, OneStaffPerTrackAndChannelNamedByTrackOrInstrument) {
  MidiFileBuilder f(1, 96);
  f.track().tempo(0, 500000).end();
  auto& lead = f.track();
  trackName(lead, "Lead vocal");
  program(lead, 0, 0, 52);
  note(lead, 0, 0, 72, 96);
  note(lead, 0, 0, 76, 96);
  lead.end();
  // One track mixing channels 8 and 10.
  auto& band = f.track();
  program(band, 0, 7, 33);
  // Note 40 on raw channel 7 and note 36 on raw channel 9 start together and stop together after
  // 96 ticks, then note 38 follows on channel 9, so the drums count two notes from 36 to 38 and
  // the bass one.
  band.noteOn(0, 7, 40, 80).noteOn(0, 9, 36, 100).noteOff(96, 7, 40).noteOff(0, 9, 36);
  band.noteOn(0, 9, 38, 100).noteOff(96, 9, 38).end();
  const song::Song s = imported(f);
  struct Expect {
    std::string name;
    int staff, channel, program, lowest, highest;
    long notes;
  };
  // With no track name, the channel-8 part takes the General MIDI name of its program 33; the
  // channel-10 part is named Drums and reports program -1, as no program change reaches it.
  const std::vector<Expect> expected = {{"Lead vocal", 1, 1, 52, 72, 76, 2},
                                        {"Electric Bass (finger)", 2, 8, 33, 40, 40, 1},
                                        {"Drums", 3, 10, -1, 36, 38, 2}};
  ASSERT_EQ(s.midiParts.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const song::MidiPart& p = s.midiParts[i];
    const Expect& e = expected[i];
    EXPECT_EQ(p.name, e.name) << i;
    EXPECT_EQ(p.staff, e.staff) << i;
    EXPECT_EQ(p.channel, e.channel) << i;
    EXPECT_EQ(p.program, e.program) << i;
    EXPECT_EQ(p.lowest, e.lowest) << i;
    EXPECT_EQ(p.highest, e.highest) << i;
    EXPECT_EQ(p.notes, e.notes) << i;
  }
  // Each note line sits on its part's staff with its channel.
  for (long i = 1; i <= s.eventCount; ++i) {
    const song::Event& e = s.at(i);
    if (e.kind != "FA" && e.kind != "nFA") continue;
    if (e.note < 2) continue;  // the fixed head
    // partOfStaff gives a 1-based part number or kNoPart, hence the part - 1 index into midiParts.
    const int part = song::partOfStaff(s, e.staff);
    ASSERT_NE(part, song::kNoPart) << "line " << i;
    EXPECT_EQ(e.channel, s.midiParts[static_cast<std::size_t>(part - 1)].channel) << "line " << i;
  }
  EXPECT_EQ(s.preselectedPart, 1) << "the track named as the tune";
}

// With all eight channels in one track, parts come from channels alone: raw channels 0 to 6 and 9
// become parts on channels 1 to 7 and 10, staves 1 to 8 in that order.
TEST(MidiParts, AFormatZeroFileWithEightChannelsHasEightParts) {
  MidiFileBuilder f(0, 96);
  auto& t = f.track();
  const int channels[] = {0, 1, 2, 3, 4, 5, 6, 9};
  for (int c : channels) {
    // Channel 9 gets no program; the others get c * 8, that is 0, 8, ... 48, whose General MIDI
    // names the parts take.
    if (c != 9) program(t, 0, c, c * 8);
  }
  for (int c : channels) t.noteOn(0, c, 48 + c, 80);
  // Only the first note-off carries the 96-tick delta, so all eight notes (48 + channel) sound
  // together for 96 ticks and stop at once.
  for (int c : channels) t.noteOff(c == 0 ? 96 : 0, c, 48 + c);
  t.end();
  const song::Song s = imported(f);
  ASSERT_EQ(s.midiParts.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(s.midiParts[i].channel, channels[i] + 1);
    EXPECT_EQ(s.midiParts[i].staff, static_cast<int>(i) + 1);
    EXPECT_EQ(s.midiParts[i].name, i == 7 ? std::string("Drums") : std::string(song::generalMidiName(channels[i] * 8)));
  }
  // Worked: the drums' note 57 is the highest but is passed over; of the rest, raw channel 6 plays
  // 48 + 6 = 54, the highest, and is the seventh part.
  EXPECT_EQ(s.preselectedPart, 7) << "the highest part that is not the drums";
}

TEST(MidiParts, EveryNoteCarriesTheProgramAndBankInForceOnItsChannel) {
  MidiFileBuilder f(1, 96);
  f.track().end();
  // Raw channel 2 (shown as 3) gets program 0, then a bank select, then programs 1 and 56, each
  // followed by one 48-tick note.
  auto& t = f.track();
  program(t, 0, 2, 0);
  note(t, 0, 2, 60, 48);
  t.control(0, 2, 0, 1).control(0, 2, 32, 3);  // bank 1 x 128 + 3 for the next program
  program(t, 0, 2, 1);
  note(t, 0, 2, 62, 48);
  program(t, 0, 2, 56);
  note(t, 0, 2, 64, 48);
  t.end();
  // Another track's program on another channel changes nothing here.
  auto& other = f.track();
  // Program 10 on raw channel 3 (shown as 4) comes at tick 40, before note 50, and touches neither
  // the bank nor the notes of raw channel 2.
  program(other, 40, 3, 10);
  note(other, 0, 3, 50, 10);
  other.end();
  const song::Song s = imported(f);
  std::map<long, std::pair<int, int>> got;  // note -> program, bank
  for (long i : linesOf(s, "FA")) {
    // Skips the fixed head's lines by their note below 2, as the staff loop of the first test
    // does; keyed by note, each note of this file appears once.
    if (s.at(i).note > 1) got[s.at(i).note] = {s.at(i).program, s.at(i).bank};
  }
  // Bank -1 means no bank select seen on the channel; once set to 1 x 128 + 3 = 131 it stays in
  // force for program 56, as no new bank select follows, while note 50 on another channel keeps
  // -1.
  const std::map<long, std::pair<int, int>> expected = {{60, {0, -1}}, {62, {1, 131}}, {64, {56, 131}}, {50, {10, -1}}};
  EXPECT_EQ(got, expected);
  // The program changes are lines at their times, with their banks.
  std::vector<std::pair<int, int>> programs;
  for (long i : linesOf(s, "FPrg")) {
    // Channel 3 is 1-based, raw channel 2, which leaves out the other track's program line on
    // channel 4.
    if (s.at(i).channel == 3) programs.emplace_back(s.at(i).program, s.at(i).bank);
  }
  EXPECT_EQ(programs, (std::vector<std::pair<int, int>>{{0, -1}, {1, 131}, {56, 131}}));
  // A program line comes before the note it applies to.
  const auto prg = linesOf(s, "FPrg");
  const auto fa = linesOf(s, "FA");
  long note64 = 0;
  for (long i : fa) {
    if (s.at(i).note == 64) note64 = i;
  }
  long prog56 = 0;
  for (long i : prg) {
    if (s.at(i).program == 56) prog56 = i;
  }
  // Program 56 and note 64 fall on the same tick, yet the program line must come earlier in the
  // table.
  EXPECT_LT(prog56, note64);
}

TEST(MidiParts, SoundShapingControllersAndBendsPassAndOthersDoNot) {
  MidiFileBuilder f(0, 96);
  auto& t = f.track();
  t.noteOn(0, 4, 60, 90);
  // Each controller gets value 50 on raw channel 4 while note 60 sounds; only the nine listed
  // below may become FCtl lines, and 2, 12 and 120 must be dropped.
  for (int controller : {1, 7, 10, 11, 64, 66, 67, 91, 93, 2, 12, 120}) t.control(0, 4, controller, 50);
  // Data bytes are the low then the high seven bits: 0x50 x 128 + 0x00 = 10240 = 0x2800.
  t.raw(10, {0xE4, 0x00, 0x50});  // pitch bend 0x2800
  t.control(0, 6, 7, 90);         // a channel that plays nothing
  t.noteOff(10, 4, 60).end();
  const song::Song s = imported(f);
  std::vector<long> controllers;
  // Every FCtl line must be on channel 5, which also shows that the volume change on the silent
  // raw channel 6 was dropped; the controller number is kept in note and its value in velocity.
  for (long i : linesOf(s, "FCtl")) {
    EXPECT_EQ(s.at(i).channel, 5);
    EXPECT_EQ(s.at(i).velocity, 50);
    controllers.push_back(s.at(i).note);
  }
  EXPECT_EQ(controllers, (std::vector<long>{1, 7, 10, 11, 64, 66, 67, 91, 93}));
  const auto bends = linesOf(s, "FBnd");
  ASSERT_EQ(bends.size(), 1u);
  // The bend value is kept in the velocity field.
  EXPECT_EQ(s.at(bends[0]).velocity, 0x2800);
  EXPECT_EQ(s.at(bends[0]).channel, 5);
}

TEST(MidiParts, ThePreselectedPart) {
  struct Case {
    const char* what;
    std::vector<std::string> names;  // one track each; empty: no name
    std::vector<int> lowNotes;       // each track's notes go up from here
    std::vector<bool> chords;        // the track strikes two notes at once
    std::vector<int> channels;
    int expected;
  } cases[] = {
      {"a track named as the tune wins over a higher part", {"Piano", "Zang"}, {80, 50}, {false, false}, {0, 1}, 2},
      {"names in any case", {"Strings", "CHANT"}, {80, 50}, {false, false}, {0, 1}, 2},
      {"else the highest part that is mostly one voice", {"", "", ""}, {50, 70, 60}, {false, false, false}, {0, 1, 2}, 2},
      {"chords do not sing", {"", ""}, {50, 80}, {false, true}, {0, 1}, 1},
      {"the drums are nobody's tune", {"", "", ""}, {50, 60, 80}, {false, false, false}, {0, 1, 9}, 2},
      {"one part besides the drums is all accompaniment", {"Melody", ""}, {60, 40}, {false, false}, {0, 9}, song::kNoPart},
      {"none fits", {""}, {50}, {true}, {9}, song::kNoPart},
  };
  // Each case is a format 1 file with an empty first track and one track per entry, so part k + 1
  // is track k; with no names and lows 50, 70 and 60 the second track is highest, giving 2, and in
  // the drums case the channel-9 track at 80 is passed over for the one at 60.
  for (const auto& c : cases) {
    MidiFileBuilder f(1, 96);
    f.track().end();
    for (std::size_t k = 0; k < c.names.size(); ++k) {
      auto& t = f.track();
      if (!c.names[k].empty()) trackName(t, c.names[k]);
      // Eight 48-tick notes climb a semitone from lowNotes; a chord track also strikes the note
      // four semitones up with each, which rules it out as a tune.
      for (int n = 0; n < 8; ++n) {
        t.noteOn(0, c.channels[k], c.lowNotes[k] + n, 80);
        if (c.chords[k]) t.noteOn(0, c.channels[k], c.lowNotes[k] + n + 4, 80);
        t.noteOff(48, c.channels[k], c.lowNotes[k] + n);
        if (c.chords[k]) t.noteOff(0, c.channels[k], c.lowNotes[k] + n + 4);
      }
      t.end();
    }
    const song::Song s = imported(f);
    EXPECT_EQ(s.preselectedPart, c.expected) << c.what;
  }
}

TEST(MidiParts, TheChosenPartsNotesAreMelodyAndTheOthersAccompaniment) {
  MidiFileBuilder f(1, 96);
  f.track().end();
  // Raw channel 0 with note 60 becomes part 1 on staff 1, raw channel 1 with note 72 part 2 on
  // staff 2; each note gives one FA and one nFA line.
  note(f.track(), 0, 0, 60, 96).end();
  note(f.track(), 0, 1, 72, 96).end();
  song::Song s = imported(f);
  auto kindsOfStaff = [&](int staff) {
    std::vector<std::string> k;
    for (long i = 5; i <= s.eventCount; ++i) {
      if (s.at(i).staff == staff && s.at(i).channel > 0) k.push_back(s.at(i).kind);
    }
    return k;
  };
  EXPECT_EQ(kindsOfStaff(2), (std::vector<std::string>{"FA", "nFA"})) << "nothing is melody as imported";
  // chooseMusicianPart turns the chosen part's note lines into FM and nFM and records the choice;
  // choosing another turns the former back to FA and nFA, and kNoPart turns them all back.
  song::chooseMusicianPart(s, 2);
  EXPECT_EQ(s.musicianPart, 2);
  EXPECT_EQ(kindsOfStaff(2), (std::vector<std::string>{"FM", "nFM"}));
  EXPECT_EQ(kindsOfStaff(1), (std::vector<std::string>{"FA", "nFA"}));
  song::chooseMusicianPart(s, 1);
  EXPECT_EQ(kindsOfStaff(2), (std::vector<std::string>{"FA", "nFA"}));
  EXPECT_EQ(kindsOfStaff(1), (std::vector<std::string>{"FM", "nFM"}));
  song::chooseMusicianPart(s, song::kNoPart);
  EXPECT_EQ(kindsOfStaff(1), (std::vector<std::string>{"FA", "nFA"}));
  EXPECT_EQ(s.at(2).kind, "FM") << "the fixed head keeps its lines";
  // Part 9 does not exist among the two, so musicianPart falls back to kNoPart.
  song::chooseMusicianPart(s, 9);
  EXPECT_EQ(s.musicianPart, song::kNoPart) << "no such part";
}

TEST(MidiParts, KaraokeMarksCutTheLines) {
  MidiFileBuilder f(1, 96);
  f.track().end();
  auto& words = f.track();
  // The "@" line adds no words; a backslash ("\\" in the source) or a slash begins a new line and
  // is not part of its text, so lines start at "Twin", "Lit" and "How ".
  for (const auto& [delta, text] : std::vector<std::pair<int, std::string>>{
           {0, "@KMIDI KARAOKE FILE"}, {0, "\\Twin"}, {48, "kle, "}, {48, "twin"}, {48, "kle "},
           {48, "/Lit"}, {48, "tle "}, {48, "star"}, {48, "\\How "}, {48, "I "}, {48, "won"}, {48, "der"}}) {
    words.text(static_cast<std::uint32_t>(delta), text);
  }
  words.end();
  // The note runs 900 ticks in its own track, past the last word at tick 480.
  note(f.track(), 0, 0, 60, 900).end();
  const song::Song s = imported(f);
  std::vector<std::string> lines;
  for (const auto& l : s.lyrics) lines.push_back(l.text());
  EXPECT_EQ(lines, (std::vector<std::string>{"Twinkle, twinkle", "Little star", "How I wonder"}));
  ASSERT_EQ(s.lyrics.size(), 3u);
  // The last syllable "kle " loses its trailing blank, while "kle, " inside the line keeps it.
  EXPECT_EQ(s.lyrics[0].syllables, (std::vector<std::string>{"Twin", "kle, ", "twin", "kle"}));
  // Where the words are, line by line of the song.
  std::vector<song::LyricPlace> places;
  // lyricAt gives the 1-based line and syllable sung at a table line; the 11 FLyr lines are the 12
  // text events less the "@" header.
  for (long i : linesOf(s, "FLyr")) places.push_back(song::lyricAt(s, i));
  ASSERT_EQ(places.size(), 11u);
  EXPECT_EQ(places.front(), (song::LyricPlace{1, 1}));
  EXPECT_EQ(places[4], (song::LyricPlace{2, 1}));
  EXPECT_EQ(places.back(), (song::LyricPlace{3, 4}));
  EXPECT_EQ(song::lyricAt(s, 4), (song::LyricPlace{})) << "before the first syllable";
  const long lastNote = linesOf(s, "nFA").back();
  EXPECT_EQ(song::lyricAt(s, lastNote), (song::LyricPlace{3, 4})) << "after the last one, the last one";
}

TEST(MidiParts, WordsWithoutMarksAreCutAtPhraseEnds) {
  MidiFileBuilder f(0, 96);
  auto& t = f.track();
  // One word an event, no blanks: a blank after each word, none after a hyphen.
  for (const auto& [delta, text] : std::vector<std::pair<int, std::string>>{
           {0, "Hap-"}, {48, "py"}, {48, "birth-"}, {48, "day"}, {48, "to"}, {48, "you."}, {48, "Hap-"},
           {48, "py"}, {48, "birth-"}, {48, "day"}, {400, "dear"}, {48, "friend"}}) {
    // Two cuts are expected: after "you.", which ends a sentence, and before "dear", which comes
    // 400 ticks after "day" where every other word follows 48 ticks after the one before.
    lyric(t, static_cast<std::uint32_t>(delta), text);
  }
  note(t, 0, 0, 60, 48).end();
  const song::Song s = imported(f);
  std::vector<std::string> lines;
  for (const auto& l : s.lyrics) lines.push_back(l.text());
  EXPECT_EQ(lines, (std::vector<std::string>{"Happy birthday to you.", "Happy birthday", "dear friend"}));
}

TEST(MidiParts, MeasuresFollowTheTimeSignatures) {
  MidiFileBuilder f(1, 96);
  // 3/4 from the start, 2/4 from tick 576 (after two measures of 3/4).
  f.track().timeSignature(0, 3, 2).timeSignature(576, 2, 2).end();
  auto& t = f.track();
  for (int k = 0; k < 20; ++k) note(t, 0, 0, 60, 48);  // 960 ticks of notes
  t.end();
  const song::Song s = imported(f);
  // Each measure start's time in ticks (at 96 a quarter and 120 a minute, 1 tick = 5.2083 ms).
  std::vector<long> starts;
  long ms = 0;
  // Starts after the four fixed head lines; the running time adds every line's delay except FMes
  // lines'.
  for (long i = 5; i <= s.eventCount; ++i) {
    if (s.at(i).kind == "F1E") starts.push_back(ms);
    if (s.at(i).kind != "FMes") ms += s.at(i).delayMs;
  }
  EXPECT_EQ(starts, (std::vector<long>{0, 1500, 3000, 4000})) << "3/4, 3/4, then 2/4 measures";
}

TEST(MidiParts, AHeaderWithoutAReadableTrackIsRefused) {
  MidiFileBuilder good(0, 96);
  note(good.track(), 0, 0, 60, 96).end();
  std::vector<std::uint8_t> badTrackName = good.bytes();
  // The 14-byte header chunk ("MThd", a 4-byte length, 6 bytes of data) puts the track chunk's tag
  // at bytes 14 to 17, so byte 17 is its last letter.
  badTrackName[14 + 3] = 'X';  // "MTrX"
  std::vector<std::uint8_t> longHeader = good.bytes();
  // Bytes 4 to 7 hold the header length, big-endian; setting the low byte to 200 claims more
  // header than the file holds.
  longHeader[7] = 200;  // a header length past the end of the file
  for (const auto& bytes : {badTrackName, longHeader}) {
    song::Song s;
    const auto r = song::importMidi(s, bytes);
    EXPECT_EQ(r.status, song::MidiImportStatus::Unreadable) << r.reason;
    EXPECT_FALSE(r.imported());
  }
}

TEST(MidiParts, TheChoiceIsKeptInTheInterpretationAndOlderFilesStillRead) {
  song::InterpretationFile f;
  f.hasMusicianPart = true;
  f.musicianPart = 3;
  // Writes the file as text and parses it back; lastRecord goes from 28 to 29 when the part is
  // written, so the choice adds one record after all older ones.
  const auto back = song::parseInterpretation(song::interpretationText(f));
  ASSERT_TRUE(back.ok()) << back.reason;
  EXPECT_TRUE(back.file.hasMusicianPart);
  EXPECT_EQ(back.file.musicianPart, 3);
  EXPECT_EQ(back.lastRecord, 29);
  // A file written before the record: read whole, nothing chosen.
  song::InterpretationFile old;
  const auto older = song::parseInterpretation(song::interpretationText(old));
  ASSERT_TRUE(older.ok());
  EXPECT_FALSE(older.file.hasMusicianPart);
  EXPECT_EQ(older.lastRecord, 28);
  // "None" is a choice too.
  f.musicianPart = song::kNoPart;
  // kNoPart survives the round trip with hasMusicianPart still set, keeping "none chosen" apart
  // from "never chosen".
  EXPECT_EQ(song::parseInterpretation(song::interpretationText(f)).file.musicianPart, song::kNoPart);
  EXPECT_TRUE(song::parseInterpretation(song::interpretationText(f)).file.hasMusicianPart);
  // The record comes last: a reader that stops after the recording never sees it.
  const auto records = song::interpretationRecords(f);
  EXPECT_EQ(records[records.size() - 2], "FinViolonAudio");
  // With musicianPart at kNoPart the record is written with 0.
  EXPECT_EQ(records.back(), "PartieMusicien=0");
}

}  // namespace
}  // namespace lyravo
