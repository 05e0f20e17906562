// Opening Standard MIDI Files: the table the import makes, its timing along
// a long file, the files it refuses and the damaged files it reads as far
// as it can, and the way the loader opens them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "SongTestSupport.h"
#include "control/song/LoadPipeline.h"
#include "song/MidiImport.h"
#include "control/song/MidiOpening.h"
#include "song/SongTable.h"
#include "support/MidiFileBuilder.h"

namespace lyravo {
namespace {

using test::MidiFileBuilder;
using Bytes = std::vector<std::uint8_t>;

// "kind note velocity delay" of lines from..eventCount, one string a line.
std::vector<std::string> rows(const song::Song& s, long from = 5) {
  std::vector<std::string> out;
  // Lines run from 1 to eventCount inclusive; from defaults to 5, which skips the four lines of
  // the fixed head.
  for (long i = from; i <= s.eventCount; ++i) {
    const song::Event& e = s.at(i);
    std::ostringstream o;
    // An empty kind prints as "-", so a blank line stays visible in the expected lists.
    o << (e.kind.empty() ? "-" : e.kind) << ' ' << e.note << ' ' << e.velocity << ' ' << e.delay;
    out.push_back(o.str());
  }
  return out;
}

// A short name, so the cases read as import(s, bytes).
song::MidiImportResult import(song::Song& s, const Bytes& b) { return song::importMidi(s, b); }

// Lines of a kind, as their indexes.
std::vector<long> linesOf(const song::Song& s, const std::string& kind) {
  std::vector<long> out;
  for (long i = 1; i <= s.eventCount; ++i) {
    if (s.at(i).kind == kind) out.push_back(i);
  }
  return out;
}

// A format 0 file with no tempo event: the four head lines come first, then a blank line and the
// first measure, and the delays stay in file ticks.
TEST(MidiImport, FormatZeroWithoutTempoKeepsItsTicksAfterTheFixedHead) {
  MidiFileBuilder f(0, 480);
  f.track().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).noteOn(0, 0, 62, 90).noteOn(240, 0, 62, 0).end();
  song::Song s;
  const auto r = import(s, f.bytes());
  ASSERT_EQ(r.status, song::MidiImportStatus::Imported) << r.reason;
  EXPECT_EQ(r.songTempo, 240) << "half the division";
  EXPECT_EQ(r.noteOns, 2);
  // A line's delay is the wait until the next line: the 480 ticks between the first note-on and
  // its note-off sit on the FA line, and the note-on of velocity 0 becomes an nFA line that keeps
  // velocity 0.
  EXPECT_EQ(rows(s, 1), (std::vector<std::string>{"FR 0 0 0", "FM 127 60 120", "FM 1 64 120", "FR 0 0 0",
                                                  "- 0 0 0", "F1E 0 0 0", "FA 60 100 480", "nFA 60 64 0",
                                                  "FA 62 90 240", "nFA 62 0 0"}));
  EXPECT_EQ(s.at(7).delayMs, 500) << "480 ticks at 480 a quarter and 120 beats a minute";
  // The range covers only the note-ons that sound, 100 and 90; the note-on of velocity 0 is not
  // counted.
  EXPECT_EQ(s.songMidVelocityMin, 90);
  EXPECT_EQ(s.songMidVelocityMax, 100);
}

// The time and key signatures of the tempo track become FMes and FArm lines, placed on the track
// that holds the most notes, just before its first note.
TEST(MidiImport, TheTempoTrackSignaturesGoIntoTheBusiestTrack) {
  MidiFileBuilder f(1, 96);
  f.track().timeSignature(0, 3, 2).keySignature(0, -2).end();
  f.track().noteOn(0, 0, 48, 80).noteOff(96, 0, 48).end();
  f.track().noteOn(0, 1, 60, 80).noteOff(48, 1, 60).noteOn(0, 1, 62, 80).noteOff(48, 1, 62).end();
  song::Song s;
  ASSERT_TRUE(import(s, f.bytes()).imported());
  const auto mes = linesOf(s, "FMes");
  const auto arm = linesOf(s, "FArm");
  ASSERT_EQ(mes.size(), 1u);
  ASSERT_EQ(arm.size(), 1u);
  // The FMes line carries the 3 in its velocity field and the 4 in its delay field, so its delay
  // field is not a wait.
  EXPECT_EQ(s.at(mes[0]).velocity, 3);
  EXPECT_EQ(s.at(mes[0]).delay, 4);
  EXPECT_EQ(s.at(mes[0]).delayMs, 0) << "a signature takes no time";
  EXPECT_EQ(s.at(arm[0]).velocity, -2);
  // Track 2 has two notes against one for track 1, and staff numbers follow the track order.
  EXPECT_EQ(s.at(mes[0]).staff, 2) << "the track with the most notes";
  EXPECT_EQ(s.at(arm[0] + 1).kind, "FA");
  EXPECT_EQ(s.at(arm[0] + 1).note, 60) << "in front of that track's first note";
}

// Lines of all tracks are merged by time; at tick 0, track 1's note 50 comes before track 2's note
// 70, and at tick 120 both note-offs fall together, again track 1 first.
TEST(MidiImport, TracksMergeInTimeOrderAndAtOneTimeTheEarlierTrackComesFirst) {
  MidiFileBuilder f(1, 120);
  f.track().end();
  f.track().noteOn(0, 0, 50, 70).noteOff(120, 0, 50).end();
  f.track().noteOn(0, 1, 70, 70).noteOff(60, 1, 70).noteOn(0, 1, 72, 70).noteOff(60, 1, 72).end();
  song::Song s;
  ASSERT_TRUE(import(s, f.bytes()).imported());
  // The delays read 0 from note 50 to note 70 at the same tick, then 60 to note 72, then 60 more
  // to tick 120.
  EXPECT_EQ(rows(s), (std::vector<std::string>{"- 0 0 0", "F1E 0 0 0", "FA 50 70 0", "FA 70 70 60", "nFA 70 64 0",
                                               "FA 72 70 60", "nFA 50 64 0", "nFA 72 64 0"}));
  EXPECT_EQ(s.at(7).staff, 1);
  EXPECT_EQ(s.at(8).staff, 2);
}

TEST(MidiImport, NotesPedalsAndTheirEdges) {
  struct Case {
    const char* what;
    std::function<void(test::MidiTrackBuilder&)> events;
    std::vector<std::string> lines;  // after the lead-in line and the first measure's start
  } cases[] = {
      {"a note-on of velocity 0 ends the note",
       [](auto& t) { t.noteOn(0, 0, 60, 90).noteOn(10, 0, 60, 0); },
       {"FA 60 90 10", "nFA 60 0 0"}},
      {"a note-off without its note-on makes no line",
       [](auto& t) { t.noteOff(0, 0, 61).noteOn(5, 0, 60, 90).noteOff(10, 0, 60); },
       {"FA 60 90 10", "nFA 60 64 0"}},
      {"the sustain pedal of channel 1, down and up",
       [](auto& t) { t.control(0, 0, 64, 127).control(10, 0, 64, 0); },
       {"Ped 1 127 10", "Ped* 1 0 0"}},
      {"the soft pedal of channel 1",
       [](auto& t) { t.control(0, 0, 67, 64).control(10, 0, 67, 63); },
       {"Ped 3 64 10", "Ped* 3 63 0"}},
      {"a pedal of a channel that plays no note makes no line; a controller that shapes the sound passes",
       [](auto& t) { t.control(0, 1, 64, 127).control(0, 0, 7, 100).control(0, 0, 2, 5).noteOn(10, 0, 60, 90).noteOff(10, 0, 60); },
       {"FCtl 7 100 10", "FA 60 90 10", "nFA 60 64 0"}},
      {"note 127 is music",
       [](auto& t) { t.noteOn(0, 0, 127, 80).noteOff(10, 0, 127); },
       {"FA 127 80 10", "nFA 127 64 0"}},
      {"running status across note-on and note-off",
       [](auto& t) { t.noteOn(0, 0, 60, 90).running(0, 64, 91).running(10, 60, 0).noteOff(5, 0, 64).running(0, 99, 0); },
       {"FA 60 90 0", "FA 64 91 10", "nFA 60 0 5", "nFA 64 64 0"}},
      {"notes still held when the track ends are released there",
       [](auto& t) { t.noteOn(0, 0, 60, 90).noteOn(0, 0, 60, 91).noteOn(0, 0, 67, 92).end(30); },
       {"FA 60 90 0", "FA 60 91 0", "FA 67 92 30", "nFA 60 64 0", "nFA 60 64 0", "nFA 67 64 0"}},
      {"a text and a system exclusive are skipped; a program change is a line",
       [](auto& t) { t.text(0, "Title").sysex(0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).raw(0, {0xC0, 5}).noteOn(0, 0, 60, 90).noteOff(10, 0, 60); },
       {"FPrg 5 0 0", "FA 60 90 10", "nFA 60 64 0"}},
  };
  // Among the cases: controllers 64 and 67 of channel 1 give Ped lines numbered 1 and 3;
  // controller 7 passes as FCtl, while 2 leaves no line; a note-off whose note never sounded, even
  // under running status, is dropped; and held notes are released at the track's end, each
  // repeated note-on getting its own release.
  for (const auto& c : cases) {
    MidiFileBuilder f(0, 120);
    auto& t = f.track();
    c.events(t);
    t.end();
    song::Song s;
    const auto r = import(s, f.bytes());
    ASSERT_EQ(r.status, song::MidiImportStatus::Imported) << c.what << ": " << r.reason;
    ASSERT_EQ(s.at(6).kind, "F1E") << c.what;
    std::vector<std::string> got = rows(s, 7);
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

// Tempo rescales delays to ticks at 500000 microseconds a quarter: 480 ticks at 652173 give 480 ×
// 652173 / 500000 = 626.08, stored as 626, and 652.173 ms, stored as 652.
TEST(MidiImport, TempoIsFoldedIntoTheDelays) {
  struct Case {
    std::uint32_t microsPerQuarter;
    long delay;    // of a quarter note of 480 ticks, in units of the table
    long delayMs;  // the same in milliseconds
  } cases[] = {{500000, 480, 500}, {1000000, 960, 1000}, {250000, 240, 250}, {652173, 626, 652}};
  for (const auto& c : cases) {
    MidiFileBuilder f(0, 480);
    f.track().tempo(0, c.microsPerQuarter).noteOn(0, 0, 60, 90).noteOff(480, 0, 60).end();
    song::Song s;
    ASSERT_TRUE(import(s, f.bytes()).imported());
    const auto on = linesOf(s, "FA");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(s.at(on[0]).delay, c.delay) << c.microsPerQuarter;
    EXPECT_EQ(s.at(on[0]).delayMs, c.delayMs) << c.microsPerQuarter;
  }
}

// At 100 ticks a quarter, the first note runs 100 ticks at the default 500000 µs, which is 500 ms;
// after the change to 1000000 µs, the same 100 ticks last 1000 ms and count as 200 in the table.
TEST(MidiImport, ATempoChangeInTheMiddleOfATrackTimesWhatFollowsIt) {
  MidiFileBuilder f(0, 100);
  f.track()
      .noteOn(0, 0, 60, 90)
      .noteOff(100, 0, 60)
      .tempo(0, 1000000)
      .noteOn(0, 0, 62, 90)
      .noteOff(100, 0, 62)
      .end();
  song::Song s;
  ASSERT_TRUE(import(s, f.bytes()).imported());
  const auto on = linesOf(s, "FA");
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(s.at(on[0]).delayMs, 500);
  EXPECT_EQ(s.at(on[1]).delayMs, 1000);
  EXPECT_EQ(s.at(on[1]).delay, 200);
}

// Seconds of every note-on of the loaded table, from the start of the song.
std::vector<double> noteOnTimes(const song::Song& s) {
  std::vector<double> out;
  // A note-on's time is taken before its own delay is added, so it is the moment the note starts.
  double t = 0;
  for (long i = 5; i <= s.eventCount; ++i) {
    if (s.at(i).kind == "FA") out.push_back(t);
    t += static_cast<double>(s.at(i).delayMs);
  }
  return out;
}

// A half-hour file whose tempo and division make every line's delay a
// fraction of a millisecond off: after loading, the last note is where the
// file puts it, as the first one is.
TEST(MidiImport, AHalfHourFileKeepsItsTimingToTheEnd) {
  constexpr int kDivision = 96;
  constexpr std::uint32_t kMicros = 652173;  // about 92 beats a minute
  constexpr std::uint32_t kStep = 7;         // ticks between notes: 47.55... ms
  MidiFileBuilder f(1, kDivision);
  // More than two thousand tempo changes, all to the same tempo, in the tempo track.
  auto& map = f.track();
  // All 2500 changes repeat one tempo, 7 ticks apart, up to tick 17500, so they must not shift the
  // notes they span.
  for (int i = 0; i < 2500; ++i) map.tempo(i == 0 ? 0 : kStep, kMicros);
  map.end();
  auto& notes = f.track();
  const int count = 38000;
  // Each note lasts 6 ticks and the next follows 1 tick later, 7 ticks a note, so 38000 notes take
  // 266000 ticks.
  for (int i = 0; i < count; ++i) notes.noteOn(i == 0 ? 0 : 1, 0, 60 + i % 12, 80).noteOff(kStep - 1, 0, 60 + i % 12);
  notes.end();
  test::SongSession t;
  // Installing the importer lets loadSongFile open the .mid file written below.
  song::installMidiImport(t.session.loadHooks);
  const std::string path = (std::filesystem::temp_directory_path() / "lyravo-half-hour.mid").string();
  f.write(path);
  ASSERT_TRUE(song::loadSongFile(t.session, path).ok());
  std::filesystem::remove(path);
  const std::vector<double> times = noteOnTimes(t.song());
  ASSERT_EQ(times.size(), static_cast<std::size_t>(count));
  // 652173 / 1000 / 96 ≈ 6.7935 ms a tick, so 7 ticks ≈ 47.55 ms, and 38000 notes ≈ 1807 s, just
  // over the half hour checked next.
  const double msPerTick = kMicros / 1000.0 / kDivision;
  EXPECT_GT(times.back(), 30 * 60 * 1000.0);
  // Times are measured from the first note, so whatever precedes it does not count.
  const double first = times.front();
  for (std::size_t i = 0; i < times.size(); ++i) {
    const double expected = static_cast<double>(i * kStep) * msPerTick;
    // Rounding each line to whole milliseconds on its own, 40.76 to 41 and 6.79 to 7, would add
    // about 0.45 ms a note, some 17 s by the end, far beyond the 1 ms allowed.
    ASSERT_NEAR(times[i] - first, expected, 1.0) << "note " << i;
  }
}

// Each refused file is imported over a table set to 3 lines, and the count must still be 3
// afterwards.
TEST(MidiImport, FilesThatCannotBePlayedChangeNothing) {
  MidiFileBuilder format2(2, 96);
  format2.track().noteOn(0, 0, 60, 90).noteOff(96, 0, 60).end();
  MidiFileBuilder noDivision(0, 0);
  noDivision.track().end();
  // A header that reads well and nothing after it that reads as a track.
  MidiFileBuilder oneTrack(1, 96);
  oneTrack.track().noteOn(0, 0, 60, 90).noteOff(96, 0, 60).end();
  // The header takes 14 bytes, so the first track's name fills bytes 14 to 17, and byte 17 is its
  // last letter.
  Bytes badTrackName = oneTrack.bytes();
  badTrackName[17] = 'X';  // "MTrX"
  // Byte 7 is the low byte of the header's length, which 200 stretches past the track.
  Bytes headerPastTheTracks = oneTrack.bytes();
  headerPastTheTracks[7] = 200;  // a header length that swallows the track
  struct Case {
    const char* what;
    Bytes bytes;
    song::MidiImportStatus status;
  } cases[] = {
      {"format 2", format2.bytes(), song::MidiImportStatus::UnsupportedFormat},
      {"empty", {}, song::MidiImportStatus::NotMidi},
      {"a text file", {'h', 'e', 'l', 'l', 'o', '\n'}, song::MidiImportStatus::NotMidi},
      {"a header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1}, song::MidiImportStatus::Unreadable},
      {"a division of 0", noDivision.bytes(), song::MidiImportStatus::Unreadable},
      {"no chunk named as a track", badTrackName, song::MidiImportStatus::Unreadable},
      {"a header length past the tracks", headerPastTheTracks, song::MidiImportStatus::Unreadable},
  };
  for (const auto& c : cases) {
    song::Song s;
    song::resetEvents(s, 3, 3);
    const auto r = import(s, c.bytes);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_FALSE(r.imported()) << c.what;
    EXPECT_EQ(s.eventCount, 3) << c.what;
  }
  song::Song s;
  // A path that cannot be opened also reports Unreadable.
  EXPECT_EQ(song::OuvrirFichierMidi(s, "/nonexistent/song.mid").status, song::MidiImportStatus::Unreadable);
}

// Chunks are found by their lengths, and damage ends what it touches with
// what was read before it kept.
TEST(MidiImport, DamagedFilesKeepWhatWasRead) {
  auto notes = [](test::MidiTrackBuilder& t) { t.noteOn(0, 0, 60, 90).noteOff(10, 0, 60); };
  auto withTracks = [&](int n) {
    MidiFileBuilder f(1, 96);
    for (int i = 0; i < n; ++i) {
      auto& t = f.track();
      notes(t);
      t.end();
    }
    return f.bytes();
  };
  // A chunk of another kind between the tracks is passed over.
  Bytes skipped = withTracks(1);
  const Bytes second = withTracks(1);
  // The foreign chunk's three bytes look like a note-on; its length lets them be passed over, so
  // only the two tracks' notes are read.
  Bytes extra = {'X', 'F', 'I', 'H', 0, 0, 0, 3, 0x90, 60, 100};
  skipped.insert(skipped.end(), extra.begin(), extra.end());
  // Bytes 14 onward of the second file are its track without its header, appended after the
  // foreign chunk.
  skipped.insert(skipped.end(), second.begin() + 14, second.end());
  // Byte 11 is the low byte of the header's track count.
  skipped[11] = 2;  // two tracks announced

  // The first note-on loses its velocity: 90 3C 80 3C 40, the note-off's
  // status stands where the velocity belongs.
  MidiFileBuilder damaged(0, 96);
  damaged.track().raw(0, {0x90, 60, 0x80, 60, 64}).noteOn(0, 0, 62, 90).noteOff(10, 0, 62).end();

  MidiFileBuilder many(1, 96);
  notes(many.track());
  // Only one track follows a header that claims 65535.
  many.announceTracks(65535);

  Bytes cut = withTracks(2);
  cut.resize(cut.size() - 6);  // the second track's note-off and end are gone

  Bytes longLength = withTracks(1);
  // Byte 18 is the high byte of the first track's length.
  longLength[18] = 0x7F;  // the track says it is far longer than the file

  MidiFileBuilder overlong(0, 96);
  // The meta event's length is a variable-length number of five bytes.
  overlong.track().noteOn(0, 0, 62, 90).noteOff(10, 0, 62).raw(0, {0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01});

  MidiFileBuilder bigSysex(0, 96);
  // The system exclusive declares a length far past the end of the file.
  bigSysex.track().noteOn(0, 0, 62, 90).noteOff(10, 0, 62).raw(0, {0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 1, 2, 3});

  struct Case {
    const char* what;
    Bytes bytes;
    song::MidiImportStatus status;
    long noteOns;
  } cases[] = {
      {"a chunk of another kind between the tracks", skipped, song::MidiImportStatus::Imported, 2},
      {"a status byte where a data byte belongs", damaged.bytes(), song::MidiImportStatus::Damaged, 1},
      {"a header announcing 65535 tracks", many.bytes(), song::MidiImportStatus::Damaged, 1},
      {"a track cut short", cut, song::MidiImportStatus::Damaged, 2},
      {"a track length past the end of the file", longLength, song::MidiImportStatus::Damaged, 1},
      {"a variable-length number of five bytes", overlong.bytes(), song::MidiImportStatus::Damaged, 1},
      {"a system exclusive longer than the file", bigSysex.bytes(), song::MidiImportStatus::Damaged, 1},
  };
  // Each file must keep the note-ons read before the damage, report them in noteOns, and begin
  // with the head.
  for (const auto& c : cases) {
    song::Song s;
    const auto r = import(s, c.bytes);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.reason;
    EXPECT_EQ(r.noteOns, c.noteOns) << c.what;
    EXPECT_EQ(static_cast<long>(linesOf(s, "FA").size()), c.noteOns) << c.what;
    EXPECT_EQ(s.at(1).kind, "FR") << c.what << ": the head is there";
    // A damaged import must give a reason.
    if (c.status == song::MidiImportStatus::Damaged) {
      EXPECT_FALSE(r.reason.empty()) << c.what;
    }
  }
  // The damaged note-on is dropped; the note-off that interrupted it is read.
  song::Song s;
  import(s, damaged.bytes());
  EXPECT_EQ(rows(s, 6), (std::vector<std::string>{"F1E 0 0 0", "FA 62 90 10", "nFA 62 64 0"}));
}

TEST(MidiImport, WithoutATimeSignatureMeasuresAreFourBeatsAndAPhraseStartsEveryTenth) {
  // At 20 ticks a quarter, a 4/4 measure is 80 ticks; 15-tick notes rarely end on a measure
  // boundary, so the exact sums below show each F1E line stands at its own tick, inside a note.
  MidiFileBuilder f(0, 20);  // 80 ticks a 4/4 measure
  auto& t = f.track();
  for (int i = 0; i < 60; ++i) t.noteOn(0, 0, 60, 90).noteOff(15, 0, 60);  // 900 ticks
  t.end();
  song::Song s;
  ASSERT_TRUE(import(s, f.bytes()).imported());
  const auto measures = linesOf(s, "F1E");
  ASSERT_EQ(measures.size(), 12u) << "at 0, 80, ... 880 ticks";
  for (std::size_t k = 0; k < measures.size(); ++k) {
    long sum = 0;
    for (long i = 5; i < measures[k]; ++i) {
      // FMes lines are left out, since their delay field holds a signature value, not a wait.
      if (s.at(i).kind != "FMes") sum += s.at(i).delay;
    }
    EXPECT_EQ(sum, static_cast<long>(k) * 80) << "measure " << k + 1;
  }
  const auto phrases = linesOf(s, "FR");
  ASSERT_EQ(phrases.size(), 3u) << "the two of the head and one at the eleventh measure";
  // The third FR directly follows the F1E line of the eleventh measure.
  EXPECT_EQ(phrases[2], measures[10] + 1);
}

// The loader opens MIDI files through the hook, from any list, with any
// letter case and either extension, and says why one cannot be played.
TEST(MidiImport, TheLoaderOpensMidiFilesAndSaysWhyOneCannotBePlayed) {
  // One folder for the files written by the cases below, removed at the end.
  const auto dir = std::filesystem::temp_directory_path() / "lyravo-midi-open";
  std::filesystem::create_directories(dir);
  MidiFileBuilder good(0, 480);
  good.track().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).noteOn(0, 0, 64, 60).noteOff(480, 0, 64).end();
  MidiFileBuilder format2(2, 96);
  format2.track().end();
  MidiFileBuilder cut(0, 480);
  // The track ends on a lone note-on status with no data after it.
  cut.track().noteOn(0, 0, 60, 100).noteOff(480, 0, 60).raw(0, {0x90});

  {
    test::SongSession t;
    song::installMidiImport(t.session.loadHooks);
    // write returns the path; the upper-case .MIDI extension is accepted, and the song's name is
    // the path without its extension.
    const auto r = song::loadSongFile(t.session, good.write((dir / "Song.MIDI").string()));
    ASSERT_TRUE(r.ok()) << r.reason;
    EXPECT_EQ(t.song().songSource, song::SongSource::Imported);
    EXPECT_EQ(t.song().songName, (dir / "Song").string());
    EXPECT_EQ(t.session.settings.songTempo, 120);
    EXPECT_EQ(t.session.screen.screenState, 14);
    EXPECT_TRUE(t.view.boxes.empty());
    const auto on = linesOf(t.song(), "FA");
    ASSERT_EQ(on.size(), 2u);
    // Unlike the import alone, the loader leaves delays in milliseconds: 480 ticks at tempo 120
    // become 500.
    EXPECT_EQ(t.song().at(on[0]).delay, 500) << "a quarter note in milliseconds at tempo 120";
  }
  {
    test::SongSession t;
    // The box title comes from message 310, and the text is the refusal message, a blank line and
    // the file name.
    t.session.messages.at(310) = "Lyravo";
    t.session.messages.at(song::kMsgMidiFormatRefused) = "format refused";
    song::installMidiImport(t.session.loadHooks);
    // This screen state, set before loading, is the one the failed load must leave.
    t.session.screen.screenState = 214;
    const auto r = song::loadSongFile(t.session, format2.write((dir / "Suite.mid").string()));
    EXPECT_EQ(r.status, song::LoadStatus::Failed);
    ASSERT_EQ(t.view.boxes.size(), 1u);
    EXPECT_EQ(t.view.boxes[0].title, "Lyravo");
    EXPECT_EQ(t.view.boxes[0].text, "format refused\r\n\r\nSuite.mid");
    EXPECT_EQ(t.session.screen.screenState, 214) << "back in the MIDI file list";
    EXPECT_EQ(t.song().eventCount, 0);
  }
  {
    // A valid header and no track that can be read: refused, not opened empty.
    test::SongSession t;
    t.session.messages.at(song::kMsgMidiUnreadable) = "unreadable";
    song::installMidiImport(t.session.loadHooks);
    t.session.screen.screenState = 214;
    std::vector<std::uint8_t> bytes = good.bytes();
    // Breaking the track name leaves a valid header and no readable track.
    bytes[17] = 'X';  // "MTrX"
    const std::string path = (dir / "NoTrack.mid").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto r = song::loadSongFile(t.session, path);
    EXPECT_EQ(r.status, song::LoadStatus::Failed);
    ASSERT_EQ(t.view.boxes.size(), 1u);
    EXPECT_EQ(t.view.boxes[0].text, "unreadable\r\n\r\nNoTrack.mid");
    EXPECT_EQ(t.song().eventCount, 0);
  }
  {
    test::SongSession t;
    t.session.messages.at(song::kMsgMidiDamaged) = "damaged";
    song::installMidiImport(t.session.loadHooks);
    // A file that ends in the middle of an event still opens, with the note read before the cut,
    // and shows the damaged message as well.
    const auto r = song::loadSongFile(t.session, cut.write((dir / "Cut.mid").string()));
    ASSERT_TRUE(r.ok()) << "what was read is played";
    ASSERT_EQ(t.view.boxes.size(), 1u);
    EXPECT_EQ(t.view.boxes[0].text, "damaged\r\n\r\nCut.mid");
    EXPECT_EQ(linesOf(t.song(), "FA").size(), 1u);
    EXPECT_EQ(t.session.screen.screenState, 14);
  }
  {
    // A song suite reaches the file through the same loader.
    test::SongSession t;
    song::installMidiImport(t.session.loadHooks);
    const std::string path = good.write((dir / "Next.mid").string());
    t.session.loadHooks.selectedSongPath = [&](app::Session&) { return path; };
    // With suite mode on and a suite starting, OuvrirSongChoisi opens the path the selection hook
    // returns, here a MIDI file.
    t.session.app.suiteMode = true;
    t.session.app.suiteStarting = true;
    ASSERT_TRUE(song::OuvrirSongChoisi(t.session).ok());
    EXPECT_EQ(t.song().songSource, song::SongSource::Imported);
    EXPECT_EQ(linesOf(t.song(), "FA").size(), 2u);
  }
  std::filesystem::remove_all(dir);
}

// Truncated and mutated files never crash or hang the import, and what it
// makes stays in proportion to the file.
TEST(MidiImportFuzz, TruncatedAndMutatedFiles) {
  // A format 1 file with signatures, a tempo, running status, pedals, system exclusives and texts
  // gives the mutations varied material.
  MidiFileBuilder f(1, 96);
  f.track().tempo(0, 600000).timeSignature(0, 6, 3).keySignature(0, 3).end();
  auto& t = f.track();
  for (int i = 0; i < 40; ++i) {
    t.noteOn(3, i % 16, 40 + i, 60 + i).running(5, 41 + i, 70).control(2, 0, 64, i % 2 ? 0 : 127).noteOff(7, i % 16, 40 + i);
    if (i % 10 == 0) t.sysex(0, {1, 2, 3, 0xF7}).text(0, "x");
  }
  t.end();
  const Bytes base = f.bytes();
  // The second source is the first 3000 bytes of a real file from the test data.
  const Bytes real = [] {
    const std::string b = test::readFile(std::string(LYRAVO_TEST_DATA) + "/midi/blupi-music004.mid");
    return Bytes(b.begin(), b.begin() + std::min<std::size_t>(b.size(), 3000));
  }();
  // A fixed seed makes every run mutate the files the same way.
  std::uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (const Bytes* source : {&base, &real}) {
    // Every prefix, three bytes apart, from empty to the whole file.
    for (std::size_t n = 0; n <= source->size(); n += 3) {
      song::Song s;
      import(s, Bytes(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(n)));
      // At most 4 lines a byte plus 64, so what the import makes grows with the file, not with the
      // counts the file claims.
      ASSERT_LE(s.eventCount, static_cast<long>(4 * n + 64)) << "cut at " << n;
    }
    for (int round = 0; round < 1500; ++round) {
      Bytes b = *source;
      // One to eight changes, each an overwrite, a deletion, or an insertion of a random byte at a
      // random place.
      const int changes = 1 + static_cast<int>(rnd() % 8);
      for (int k = 0; k < changes; ++k) {
        const std::size_t at = rnd() % b.size();
        switch (rnd() % 3) {
          case 0: b[at] = static_cast<std::uint8_t>(rnd()); break;
          case 1: b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
          default: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rnd())); break;
        }
      }
      song::Song s;
      const auto r = import(s, b);
      ASSERT_LE(s.eventCount, static_cast<long>(4 * b.size() + 64)) << "round " << round;
      // An import that reports success must have written the head.
      if (r.imported()) {
        ASSERT_EQ(s.at(1).kind, "FR") << "round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace lyravo
