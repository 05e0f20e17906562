// MIDI files played as their authors made them, checked with lyravo-tool
// against the files themselves: every note-on on its own channel, with the
// program and bank in force at its time in the file, at that time; no note
// lost or doubled; the drums never moved; the musician's part kept out of
// the accompaniment and alone in the melody; the parts listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ToolRunner.h"
#include "platform/midi/smf/SmfFile.h"
#include "playback/Scheduler.h"
#include "song/InterpretationFile.h"
#include "support/MidiFileBuilder.h"

namespace {

namespace fs = std::filesystem;
using lyravo::test::MidiFileBuilder;
using lyravo::test::MidiTrackBuilder;
using lyravo::test::ToolRun;

constexpr double kPeriodMs = lyravo::playback::Scheduler::kPeriodMs;
constexpr int kDrums = 9;  // channel 10, counted from 0

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream f(line);
  for (std::string field; std::getline(f, field, '\t');) out.push_back(field);
  return out;
}

MidiTrackBuilder& program(MidiTrackBuilder& t, std::uint32_t delta, int channel, int p) {
  return t.raw(delta, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(p)});
}

MidiTrackBuilder& named(MidiTrackBuilder& t, const std::string& name) {
  std::vector<std::uint8_t> b = {0xFF, 0x03, static_cast<std::uint8_t>(name.size())};
  b.insert(b.end(), name.begin(), name.end());
  return t.raw(0, b);
}

// One note-on: where and when it sounds, and with what instrument.
struct NoteOn {
  int channel = 0;  // 0..15
  int note = 0;
  double ms = 0;
  int program = -1;  // -1: none given before it
  int bank = -1;
};

// The note-ons of a file as its own events say: the channel state followed
// in time order over all tracks.
std::vector<NoteOn> fileNoteOns(const fs::path& path) {
  const auto r = lyravo::smf::readSmf(path.string());
  EXPECT_TRUE(r.ok()) << path << ": " << r.message;
  std::vector<const lyravo::smf::SmfEvent*> events;
  for (const auto& t : r.file.tracks) {
    for (const auto& e : t.events) events.push_back(&e);
  }
  std::stable_sort(events.begin(), events.end(), [](auto* a, auto* b) { return a->tick < b->tick; });
  std::array<int, 16> prog{}, msb{}, lsb{}, bank{};
  prog.fill(-1), msb.fill(-1), lsb.fill(-1), bank.fill(-1);
  std::vector<NoteOn> out;
  for (const auto* e : events) {
    if (!e->isChannelMessage()) continue;
    const int c = e->status & 0x0F;
    switch (e->status & 0xF0) {
      case 0xB0:
        if (e->data1() == 0) msb[c] = e->data2();
        if (e->data1() == 32) lsb[c] = e->data2();
        break;
      case 0xC0:
        prog[c] = e->data1();
        bank[c] = msb[c] < 0 && lsb[c] < 0 ? -1 : std::max(msb[c], 0) * 128 + std::max(lsb[c], 0);
        break;
      case 0x90:
        if (e->data2() > 0) out.push_back({c, e->data1(), e->ms, prog[c], bank[c]});
        break;
      default: break;
    }
  }
  return out;
}

struct Played {
  std::vector<NoteOn> notes;  // bank and program as last sent to that device and channel
  std::vector<std::string> devices;
};

Played play(const fs::path& file, const std::string& options) {
  // One journal per test process: ctest runs the cases side by side.
  const fs::path journal =
      fs::temp_directory_path() / ("lyravo-parts-journal-" + std::to_string(::getpid()) + ".txt");
  const ToolRun run = lyravo::test::runLyravoTool("play", options + " --journal " + quoted(journal) + " " + quoted(file));
  EXPECT_EQ(run.status, 0) << file << ": " << run.err;
  Played p;
  std::map<std::pair<std::string, int>, std::array<int, 4>> state;  // program, bank msb, lsb, bank of program
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line);) {
    const auto f = fields(line);
    if (f.size() < 5) continue;
    const int status = std::stoi(f[1]), d1 = std::stoi(f[2]), d2 = std::stoi(f[3]);
    const int c = status & 0x0F;
    auto& s = state.try_emplace({f[4], c}, std::array<int, 4>{-1, -1, -1, -1}).first->second;
    if ((status & 0xF0) == 0xB0 && d1 == 0) s[1] = d2;
    if ((status & 0xF0) == 0xB0 && d1 == 32) s[2] = d2;
    if ((status & 0xF0) == 0xC0) {
      s[0] = d1;
      s[3] = s[1] < 0 && s[2] < 0 ? -1 : std::max(s[1], 0) * 128 + std::max(s[2], 0);
    }
    if ((status & 0xF0) == 0x90 && d2 > 0) {
      p.notes.push_back({c, d1, std::stod(f[0]), s[0], s[3]});
      p.devices.push_back(f[4]);
    }
  }
  fs::remove(journal);
  return p;
}

// Every note of the file leaves once, on its channel, with its program and
// bank, within a timer period of its time (the journal counts whole
// milliseconds); the drums at their own note numbers, the other notes
// moved by `shift` semitones.
void expectPlayedAsWritten(const fs::path& file, const std::string& options, int shift = 0) {
  std::vector<NoteOn> expected = fileNoteOns(file);
  ASSERT_FALSE(expected.empty()) << file;
  for (auto& n : expected) {
    if (n.channel != kDrums) n.note += shift;
  }
  std::vector<NoteOn> sent = play(file, options).notes;
  auto order = [](const NoteOn& a, const NoteOn& b) {
    return std::tie(a.channel, a.note, a.ms) < std::tie(b.channel, b.note, b.ms);
  };
  std::sort(expected.begin(), expected.end(), order);
  std::sort(sent.begin(), sent.end(), order);
  ASSERT_EQ(sent.size(), expected.size()) << file << " " << options << ": notes lost or doubled";
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const NoteOn& e = expected[i];
    const NoteOn& s = sent[i];
    ASSERT_EQ(s.channel, e.channel) << file << " note " << i;
    ASSERT_EQ(s.note, e.note) << file << " channel " << e.channel + 1 << " at " << e.ms << " ms";
    ASSERT_GE(s.ms, e.ms - 1.0) << file << " channel " << e.channel + 1 << " note " << e.note;
    ASSERT_LE(s.ms, e.ms + kPeriodMs) << file << " channel " << e.channel + 1 << " note " << e.note;
    // A channel the file gives no program plays the synthesizer's default.
    if (e.program >= 0) {
      ASSERT_EQ(s.program, e.program) << file << " channel " << e.channel + 1 << " at " << e.ms << " ms";
      ASSERT_EQ(s.bank, e.bank) << file << " channel " << e.channel + 1 << " at " << e.ms << " ms";
    } else {
      ASSERT_LE(s.program, 0) << file << " channel " << e.channel + 1 << " note " << e.note << " at " << e.ms << " ms";
    }
  }
}

class MidiFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lyravo-parts-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path write(const MidiFileBuilder& f, const std::string& name) { return f.write((dir_ / name).string()); }

  // Programs changed in the middle of a track (0, then 1 with a bank, then
  // 56), a melody, the drums; tempo changes in the tempo track.
  fs::path programChanges() {
    MidiFileBuilder f(1, 96);
    f.track().tempo(0, 500000).tempo(384, 400000).tempo(384, 700000).end();
    auto& melody = f.track();
    named(melody, "Melody");
    program(melody, 0, 0, 73);
    for (int k = 0; k < 12; ++k) melody.noteOn(0, 0, 67 + k % 5, 90).noteOff(96, 0, 67 + k % 5);
    melody.end();
    auto& keys = f.track();
    program(keys, 0, 2, 0);
    keys.noteOn(0, 2, 48, 70).noteOn(0, 2, 52, 70).noteOff(288, 2, 48).noteOff(0, 2, 52);
    keys.control(0, 2, 0, 8).control(0, 2, 32, 2);
    program(keys, 0, 2, 1);
    keys.noteOn(0, 2, 50, 70).noteOn(0, 2, 53, 70).noteOff(384, 2, 50).noteOff(0, 2, 53);
    program(keys, 0, 2, 56);
    keys.noteOn(0, 2, 55, 70).control(0, 2, 7, 80).noteOff(384, 2, 55).end();
    auto& drums = f.track();
    for (int k = 0; k < 12; ++k) drums.noteOn(0, kDrums, k % 2 ? 38 : 36, 100).noteOff(96, kDrums, k % 2 ? 38 : 36);
    drums.end();
    return write(f, "programs.mid");
  }

  fs::path dir_;
};

TEST_F(MidiFiles, EveryNoteLeavesOnItsChannelWithItsProgramAtItsTime) {
  const fs::path programs = programChanges();

  MidiFileBuilder mixed(1, 120);  // one track mixing channels 8 and 10
  mixed.track().end();
  auto& t = mixed.track();
  program(t, 0, 7, 33);
  for (int k = 0; k < 8; ++k) {
    t.noteOn(0, 7, 40 + k, 80).noteOn(0, kDrums, 42, 90).noteOff(60, kDrums, 42).noteOff(60, 7, 40 + k);
  }
  t.end();
  named(mixed.track(), "Voice").noteOn(0, 0, 72, 80).noteOff(960, 0, 72).end();

  MidiFileBuilder eight(0, 96);  // format 0, eight channels
  auto& e = eight.track();
  const int channels[] = {0, 1, 2, 3, 4, 5, 6, kDrums};
  for (int c : channels) {
    if (c != kDrums) program(e, 0, c, 8 * c + 1);
  }
  for (int step = 0; step < 6; ++step) {
    for (int c : channels) e.noteOn(0, c, 40 + 4 * c + step, 80);
    for (int c : channels) e.noteOff(c == 0 ? 48 : 0, c, 40 + 4 * c + step);
  }
  e.end();

  // A generated General MIDI file: sixteen channels, programs and banks
  // changed at random times, controllers and bends between the notes.
  MidiFileBuilder gm(1, 192);
  gm.track().tempo(0, 600000).timeSignature(0, 3, 2).tempo(2000, 450000).end();
  std::mt19937 random(7);
  for (int c = 0; c < 16; ++c) {
    auto& tr = gm.track();
    int held = -1;
    for (int k = 0; k < 40; ++k) {
      const auto delta = static_cast<std::uint32_t>(random() % 100);
      if (held >= 0) tr.noteOff(delta, c, held);
      else tr.raw(delta, {0xFF, 0x01, 0x00});
      if (c != kDrums && random() % 7 == 0) {
        tr.control(0, c, 0, static_cast<int>(random() % 3)).control(0, c, 32, static_cast<int>(random() % 2));
        program(tr, 0, c, static_cast<int>(random() % 128));
      }
      if (random() % 5 == 0) tr.control(0, c, static_cast<int>(std::array{1, 7, 10, 11, 64, 91}[random() % 6]), static_cast<int>(random() % 128));
      if (random() % 9 == 0) tr.raw(0, {static_cast<std::uint8_t>(0xE0 | c), 0, static_cast<std::uint8_t>(random() % 128)});
      held = 30 + static_cast<int>(random() % 60);
      tr.noteOn(0, c, held, 1 + static_cast<int>(random() % 127));
    }
    tr.noteOff(50, c, held).end();
  }

  std::vector<fs::path> files = {programs, write(mixed, "mixed.mid"), write(eight, "eight.mid"), write(gm, "gm.mid")};
  for (const auto& entry : fs::directory_iterator(fs::path(LYRAVO_TEST_DATA) / "midi")) {
    if (entry.path().extension() == ".mid") files.push_back(entry.path());
  }
  for (const fs::path& file : files) {
    // Both parts (Duo) on one synthesizer and on two, and every layout.
    for (const std::string options : {"--mode Duo", "--mode Duo --layout 22", "--mode Duo --layout 1143 --part none"}) {
      SCOPED_TRACE(file.filename().string() + " " + options);
      expectPlayedAsWritten(file, options);
    }
  }
}

TEST_F(MidiFiles, TheDrumsStayWhereTheFileHasThemWhateverTheTranspositionAndOctave) {
  const fs::path file = programChanges();
  lyravo::song::InterpretationFile f;
  f.transposition = 2;
  f.accompOctave = 1;
  f.melodyOctave = 1;
  ASSERT_TRUE(lyravo::song::writeInterpretationFile((dir_ / "programsa.qun").string(), f));
  expectPlayedAsWritten(file, "--mode Duo --interpretation a", 2 + 12);
}

TEST_F(MidiFiles, TheMusiciansPartIsKeptOutOfTheAccompanimentAndAloneInTheMelody) {
  const fs::path file = programChanges();
  // Part 1 the melody on channel 1, part 2 the keys on channel 3, part 3 the drums.
  const ToolRun parts = lyravo::test::runLyravoTool("parts", quoted(file));
  ASSERT_EQ(parts.status, 0) << parts.err;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(parts.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(fields(line));
  ASSERT_EQ(rows.size(), 3u) << parts.out;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "Melody", "1", "73", "67-71", "12", "preselected"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "Acoustic Grand Piano", "3", "0", "48-55", "5"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "Drums", "10", "-1", "36-38", "12"}));

  auto channels = [](const Played& p) {
    std::map<int, int> perChannel;
    for (const auto& n : p.notes) ++perChannel[n.channel + 1];
    return perChannel;
  };
  struct Case {
    std::string options;
    std::map<int, int> notesPerChannel;
  } cases[] = {
      {"--mode Accpt", {{3, 5}, {10, 12}}},                    // the proposed part: the melody
      {"--mode Accpt --part 1", {{3, 5}, {10, 12}}},
      {"--mode Mélodie", {{1, 12}}},
      {"--mode Accpt --part 2", {{1, 12}, {10, 12}}},
      {"--mode Mélodie --part 2", {{3, 5}}},
      {"--mode Accpt --part none", {{1, 12}, {3, 5}, {10, 12}}},
      {"--mode Mélodie --part none", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(channels(play(file, c.options)), c.notesPerChannel) << c.options;
  }
  // In Duo the musician's part goes to the melody synthesizer, the others to the accompaniment's.
  const Played duo = play(file, "--mode Duo --part 2");
  for (std::size_t i = 0; i < duo.notes.size(); ++i) {
    EXPECT_EQ(duo.devices[i], duo.notes[i].channel == 2 ? "FM" : "FA") << "channel " << duo.notes[i].channel + 1;
  }
  // A part the file does not have is refused.
  EXPECT_EQ(lyravo::test::runLyravoTool("play", "--part 4 " + quoted(file)).status, 1);
  EXPECT_EQ(lyravo::test::runLyravoTool("play", "--part x " + quoted(file)).status, 2);
}

TEST_F(MidiFiles, TheChoiceOfPartComesBackWithTheInterpretation) {
  const fs::path file = programChanges();
  lyravo::song::InterpretationFile f;
  f.hasMusicianPart = true;
  f.musicianPart = 2;
  ASSERT_TRUE(lyravo::song::writeInterpretationFile((dir_ / "programsb.qun").string(), f));
  f.musicianPart = 0;
  ASSERT_TRUE(lyravo::song::writeInterpretationFile((dir_ / "programsc.qun").string(), f));
  std::map<int, int> perChannel;
  for (const auto& n : play(file, "--mode Accpt --interpretation b").notes) ++perChannel[n.channel + 1];
  EXPECT_EQ(perChannel, (std::map<int, int>{{1, 12}, {10, 12}})) << "part 2 is the musician's";
  perChannel.clear();
  for (const auto& n : play(file, "--mode Accpt --interpretation c").notes) ++perChannel[n.channel + 1];
  EXPECT_EQ(perChannel, (std::map<int, int>{{1, 12}, {3, 5}, {10, 12}})) << "none: every part plays";
}

// A Long passage saved in a MIDI song's interpretation, with the musician's
// part: in accompaniment play the song holds at it until the musician
// presses, then goes on with every note, each as far from the next as
// written.
TEST_F(MidiFiles, ALongPassageOfTheInterpretationHoldsTheSongUntilThePress) {
  const fs::path file = programChanges();
  // The third note of the melody (channel 1) is the passage's line.
  const ToolRun dump = lyravo::test::runLyravoTool("dump", quoted(file));
  ASSERT_EQ(dump.status, 0) << dump.err;
  std::vector<long> melodyLines;
  std::istringstream rows(dump.out);
  for (std::string row; std::getline(rows, row);) {
    const auto f = fields(row);
    if (f.size() > 14 && f[0] == "event" && f[3] == "FA" && f[14] == "1") melodyLines.push_back(std::stol(f[1]));
  }
  ASSERT_GE(melodyLines.size(), 3u);
  const long passage = melodyLines[2];
  lyravo::song::InterpretationFile f;
  f.fermatas = {{'G', passage}, {'H', passage + 1}};  // placed by the musician, waiting for a press
  f.hasMusicianPart = true;
  f.musicianPart = 2;
  ASSERT_TRUE(lyravo::song::writeInterpretationFile((dir_ / "programse.qun").string(), f));

  constexpr double kPressAfterMs = 2000;
  const Played written = play(file, "--mode Accpt --part 2");
  const Played held = play(file, "--mode Accpt --press-after 2000 --interpretation e");
  ASSERT_EQ(held.notes.size(), written.notes.size()) << "notes lost or doubled";
  ASSERT_FALSE(written.notes.empty());
  // The melody's third note; the drum beside it comes from a later line,
  // after the passage, as does everything after it.
  constexpr std::size_t kHeldNote = 4;
  const double heldAt = written.notes[kHeldNote].ms;
  ASSERT_EQ(written.notes[kHeldNote].channel, 0);
  ASSERT_EQ(written.notes[kHeldNote].note, 69);
  for (std::size_t i = 0; i < held.notes.size(); ++i) {
    const NoteOn& w = written.notes[i];
    const NoteOn& h = held.notes[i];
    ASSERT_EQ(h.channel, w.channel) << "note " << i;
    ASSERT_EQ(h.note, w.note) << "note " << i;
    EXPECT_NE(h.channel, 2) << "the musician's part is not accompaniment";
    if (i <= kHeldNote) {
      EXPECT_NEAR(h.ms, w.ms, kPeriodMs) << "note " << i << " before the passage";
    } else if (i == kHeldNote + 1) {
      // The first note after the passage leaves at the press.
      EXPECT_NEAR(h.ms, heldAt + kPressAfterMs, kPeriodMs) << "note " << i;
    } else {
      EXPECT_NEAR(h.ms - held.notes[i - 1].ms, w.ms - written.notes[i - 1].ms, kPeriodMs) << "note " << i;
    }
  }
}

TEST_F(MidiFiles, TheMainVolumeScalesTheVolumesTheFileSets) {
  const fs::path file = programChanges();
  lyravo::song::InterpretationFile f;
  f.volumeSingleText = "64";  // about half
  ASSERT_TRUE(lyravo::song::writeInterpretationFile((dir_ / "programsd.qun").string(), f));
  const fs::path journal = dir_ / "volumes.txt";
  const ToolRun run = lyravo::test::runLyravoTool(
      "play", "--mode Duo --layout 22 --interpretation d --journal " + quoted(journal) + " " + quoted(file));
  ASSERT_EQ(run.status, 0) << run.err;
  std::map<int, std::vector<int>> volumes;  // channel -> main volumes sent
  std::ifstream in(journal);
  for (std::string line; std::getline(in, line);) {
    const auto r = fields(line);
    if ((std::stoi(r[1]) & 0xF0) == 0xB0 && r[2] == "7") volumes[(std::stoi(r[1]) & 0x0F) + 1].push_back(std::stoi(r[3]));
  }
  // The file's 80 on channel 3 leaves as 40; the channels it never set start at half the General MIDI 100.
  EXPECT_EQ(volumes, (std::map<int, std::vector<int>>{{1, {50}}, {3, {50, 40}}, {10, {50}}}));
}

TEST_F(MidiFiles, DumpShowsChannelsProgramsAndWords) {
  MidiFileBuilder f(0, 96);
  auto& t = f.track();
  program(t, 0, 4, 19);
  t.text(0, "Hel").noteOn(0, 4, 60, 90).text(48, "lo").noteOff(48, 4, 60).text(0, "/World").end();
  const ToolRun run = lyravo::test::runLyravoTool("dump", quoted(write(f, "words.mid")));
  ASSERT_EQ(run.status, 0) << run.err;
  bool noteSeen = false;
  std::vector<std::string> lyrics;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto r = fields(line);
    const auto tabs = std::count(line.begin(), line.end(), '\t');
    if (r[0] == "event" && r[3] == "FA" && r[4] == "60") {
      noteSeen = true;
      ASSERT_EQ(tabs, 16) << line;
      EXPECT_EQ(r[14], "5") << "its channel";
      EXPECT_EQ(r[15], "19") << "its program";
      EXPECT_EQ(r[16], "-1") << "no bank";
    }
    if (r[0] == "event" && r[3] == "FR") {
      EXPECT_EQ(tabs, 13) << "lines of no channel keep their columns";
    }
    if (r[0] == "lyrics") lyrics.push_back(line);
  }
  EXPECT_TRUE(noteSeen);
  EXPECT_EQ(lyrics, (std::vector<std::string>{"lyrics\t1\tHel|lo", "lyrics\t2\tWorld"}));
}

}  // namespace
