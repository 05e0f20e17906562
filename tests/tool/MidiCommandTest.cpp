// lyravo-tool dump and play on MIDI files, as a script would run them: the
// stages, the refused ones, and for every real MIDI file of the fixtures
// the notes and their times against the file's own tempo map.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "platform/midi/smf/SmfFile.h"
#include "playback/Scheduler.h"

namespace {

namespace fs = std::filesystem;
using lyravo::test::ToolRun;

const fs::path kMidi = fs::path(LYRAVO_TEST_DATA) / "midi";
constexpr double kPeriodMs = lyravo::playback::Scheduler::kPeriodMs;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<fs::path> realMidiFiles() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(kMidi)) {
    if (e.path().extension() == ".mid") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::vector<std::string>> rows(const std::string& out) {
  std::vector<std::vector<std::string>> result;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    std::string field;
    while (std::getline(f, field, '\t')) fields.push_back(field);
    result.push_back(fields);
  }
  return result;
}

// Milliseconds of every note-on of the file, ascending, worked out here from
// the file's ticks and its tempo changes.
std::vector<double> fileNoteOnTimes(const fs::path& path) {
  const auto r = lyravo::smf::readSmf(path.string());
  EXPECT_TRUE(r.ok()) << path << ": " << r.message;
  std::map<long, double> tempos;  // tick -> microseconds a quarter
  std::vector<long> ticks;
  for (const auto& t : r.file.tracks) {
    for (const auto& e : t.events) {
      if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3) {
        tempos[e.tick] = (e.data[0] << 16) | (e.data[1] << 8) | e.data[2];
      } else if ((e.status & 0xF0) == 0x90 && e.data2() > 0) {
        ticks.push_back(e.tick);
      }
    }
  }
  std::sort(ticks.begin(), ticks.end());
  std::vector<double> out;
  long tick = 0;
  double ms = 0, us = 500000;
  auto next = tempos.begin();
  for (long t : ticks) {
    for (; next != tempos.end() && next->first <= t; ++next) {
      ms += static_cast<double>(next->first - tick) * us / r.file.division / 1000.0;
      tick = next->first;
      us = next->second;
    }
    out.push_back(ms + static_cast<double>(t - tick) * us / r.file.division / 1000.0);
  }
  return out;
}

TEST(MidiCommand, DumpShowsTheImportAtStageExpandedAndTheLoadedSongAtStageLoaded) {
  const fs::path file = realMidiFiles().front();
  const ToolRun expanded = lyravo::test::runLyravoTool("dump", "--stage expanded " + quoted(file));
  ASSERT_EQ(expanded.status, 0) << expanded.err;
  const auto e = rows(expanded.out);
  ASSERT_GT(e.size(), 10u);
  EXPECT_EQ(e[0], (std::vector<std::string>{"lyravo-dump", "1", "expanded"}));
  const auto division = lyravo::smf::readSmf(file.string()).file.division;
  EXPECT_EQ(e[3], (std::vector<std::string>{"songTempo", std::to_string(division / 2)}));
  const ToolRun loaded = lyravo::test::runLyravoTool("dump", "--stage loaded " + quoted(file));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("songTempo\t120\n"), std::string::npos);
  EXPECT_NE(loaded.out.find("staffList\t"), std::string::npos);

  // Either extension, in any letter case, opens the same song.
  const fs::path upper = fs::temp_directory_path() / "LYRAVO-TOOL-TEST.MIDI";
  fs::copy_file(file, upper, fs::copy_options::overwrite_existing);
  const ToolRun again = lyravo::test::runLyravoTool("dump", "--stage loaded " + quoted(upper));
  fs::remove(upper);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, loaded.out);
}

TEST(MidiCommand, RefusedStagesAndFiles) {
  const fs::path file = realMidiFiles().front();
  for (const std::string& args : {"--stage raw " + quoted(file), "--tempo 90 " + quoted(file)}) {
    const ToolRun run = lyravo::test::runLyravoTool("dump", args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find("usage:"), std::string::npos) << args;
  }
  const fs::path text = fs::temp_directory_path() / "lyravo-tool-not-midi.mid";
  std::ofstream(text) << "not a MIDI file\n";
  for (const char* command : {"dump", "play"}) {
    const ToolRun run = lyravo::test::runLyravoTool(command, quoted(text));
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_NE(run.err.find("Ce fichier n'est pas un fichier MIDI."), std::string::npos) << command << run.err;
  }
  fs::remove(text);
}

// Every real MIDI file: as many note-ons in the song as in the file, each
// placed by the loaded table within a millisecond of its time in the file,
// and played on the virtual clock no earlier than that and never drifting
// away. The scheduler plays one line a timer period, so a note right after
// lines closer together than a period waits for them: that delay stays
// within a few periods and does not add up.
TEST(MidiCommand, RealFilesKeepEveryNoteAndItsTime) {
  const auto files = realMidiFiles();
  ASSERT_GE(files.size(), 3u);
  for (const fs::path& file : files) {
    const std::vector<double> expected = fileNoteOnTimes(file);
    ASSERT_FALSE(expected.empty()) << file;

    const ToolRun dump = lyravo::test::runLyravoTool("dump", "--stage loaded " + quoted(file));
    ASSERT_EQ(dump.status, 0) << file << dump.err;
    std::vector<double> table;
    double t = 0;
    bool started = false;
    for (const auto& r : rows(dump.out)) {
      if (r.size() < 8 || r[0] != "event") continue;
      started = started || r[1] == "4";  // play starts at the head's second phrase mark
      if (!started) continue;
      // The part proposed as the musician's is melody, the others accompaniment.
      if ((r[3] == "FA" || r[3] == "FM") && std::stol(r[5]) > 0) table.push_back(t);
      t += std::stod(r[7]);
    }
    ASSERT_EQ(table.size(), expected.size()) << file;
    std::sort(table.begin(), table.end());
    for (std::size_t i = 0; i < table.size(); ++i) {
      ASSERT_NEAR(table[i], expected[i], 1.0) << file << " note-on " << i;
    }

    const fs::path journal = fs::temp_directory_path() / "lyravo-tool-midi-journal.txt";
    const ToolRun play =
        lyravo::test::runLyravoTool("play", "--mode Accpt --layout 22 --part none --journal " + quoted(journal) + " " + quoted(file));
    ASSERT_EQ(play.status, 0) << file << play.err;
    std::vector<double> sent;
    std::ifstream in(journal);
    for (std::string line; std::getline(in, line);) {
      const auto f = rows(line).front();
      if (f.size() >= 4 && (std::stoi(f[1]) & 0xF0) == 0x90 && std::stoi(f[3]) > 0) sent.push_back(std::stod(f[0]));
    }
    fs::remove(journal);
    ASSERT_EQ(sent.size(), expected.size()) << file;
    std::sort(sent.begin(), sent.end());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      // The journal counts whole milliseconds.
      ASSERT_GE(sent[i], expected[i] - 1.0) << file << " note-on " << i;
      ASSERT_LE(sent[i], expected[i] + 3 * kPeriodMs) << file << " note-on " << i;
    }
    // No drift: the notes of the last tenth are as late as those of the first.
    const std::size_t tenth = sent.size() / 10;
    auto medianLateness = [&](std::size_t from) {
      std::vector<double> late;
      for (std::size_t i = from; i < from + tenth; ++i) late.push_back(sent[i] - expected[i]);
      std::nth_element(late.begin(), late.begin() + static_cast<std::ptrdiff_t>(late.size() / 2), late.end());
      return late[late.size() / 2];
    };
    EXPECT_NEAR(medianLateness(sent.size() - tenth), medianLateness(0), 1.0) << file << ": the end has drifted";
  }
}

}  // namespace
