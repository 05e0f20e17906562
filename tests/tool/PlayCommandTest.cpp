// lyravo-tool play, run as a musician or a script would, on the demo songs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/midi/smf/SmfFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The path holds a space, so every call passes it through quoted() before it reaches the shell.
const std::string kSong = std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n";

// status stays -1 when the pipe cannot be opened or the tool did not exit normally, a value no
// test expects; out gathers standard output only.
struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs the tool's play command through the shell and reads its standard output to the end; args
// are pasted in as they are, so callers quote each path themselves.
ToolRun runPlay(const std::string& args) {
  ToolRun run;
  // Standard error is thrown away, so out holds only what play prints: the journal, unless
  // --journal sends it to a file.
  const std::string command = std::string("'") + LYRAVO_TOOL + "' play " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
  // pclose comes after the pipe is drained, so the status read is that of the finished command.
  const int raw = pclose(pipe);
  // A tool killed by a signal maps to -1, never to the 0, 1 or 2 the tests compare against.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// A word for the shell, whatever it holds ("Plaisir d'amour").
std::string quoted(const std::string& s) {
  std::string out = "'";
  // Each single quote becomes '\'' (close, escaped quote, reopen), so "Plaisir d'amour" becomes
  // 'Plaisir d'\''amour'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One journal row: time in ms, MIDI status byte, two data bytes and the device name.
struct Line {
  long ms;
  int status, data1, data2;
  std::string dev;
};

// Each row must hold exactly five TAB-separated fields; a bad row adds a test failure and is
// skipped, so the checks after it see only complete lines.
std::vector<Line> parseJournal(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream f(row);
    Line l{};
    std::string ms, st, d1, d2;
    // The last getline takes the rest of the row, so a sixth field shows up as a TAB inside dev
    // and is caught here.
    if (!std::getline(f, ms, '\t') || !std::getline(f, st, '\t') || !std::getline(f, d1, '\t') ||
        !std::getline(f, d2, '\t') || !std::getline(f, l.dev) || l.dev.find('\t') != std::string::npos) {
      ADD_FAILURE() << "not five TAB-separated fields: " << row;
      continue;
    }
    // std::stol and std::stoi throw on a field that is not a number, which fails the test.
    l.ms = std::stol(ms);
    l.status = std::stoi(st);
    l.data1 = std::stoi(d1);
    l.data2 = std::stoi(d2);
    lines.push_back(l);
  }
  return lines;
}

// A note-on with velocity 0 counts as a note-off, as MIDI allows, so isNoteOn and isNoteOff never
// both hold.
bool isNoteOn(const Line& l) { return (l.status & 0xF0) == 0x90 && l.data2 > 0; }
bool isNoteOff(const Line& l) { return (l.status & 0xF0) == 0x80 || ((l.status & 0xF0) == 0x90 && l.data2 == 0); }

class PlayCommand : public ::testing::Test {
 protected:
  lyravo::test::TempFolder tmp{"lyravo-play"};
  // A reference into tmp; tmp is declared first, so it is built before dir binds to it.
  const fs::path& dir = tmp.path();
};

TEST_F(PlayCommand, DuoRoutesMelodyAndAccompanimentToTheirDevicesAndEndsSilent) {
  const ToolRun run = runPlay(quoted(kSong));
  ASSERT_EQ(run.status, 0);
  const auto lines = parseJournal(run.out);
  ASSERT_GT(lines.size(), 50u);
  std::map<std::string, int> onsByDevice;
  // Keyed by the status byte's low nibble (channel) and note number, so the same note on two
  // channels is tracked apart.
  std::map<std::pair<int, int>, int> sounding;  // (status channel, note) -> count
  long last = 0;
  for (const Line& l : lines) {
    EXPECT_GE(l.ms, last) << "journal out of time order";
    last = l.ms;
    ASSERT_TRUE(l.dev == "FA" || l.dev == "FM") << l.dev;
    if (isNoteOn(l)) {
      ++onsByDevice[l.dev];
      // Layout 23: melody on channel 2 of the melody device, accompaniment on channel 1.
      EXPECT_EQ(l.status, l.dev == "FM" ? 145 : 144);
      ++sounding[{l.status & 0x0F, l.data1}];
    } else if (isNoteOff(l) && sounding[{l.status & 0x0F, l.data1}] > 0) {
      --sounding[{l.status & 0x0F, l.data1}];
    }
  }
  EXPECT_GT(onsByDevice["FA"], 10);
  EXPECT_GT(onsByDevice["FM"], 10);
  // Any count left above zero is a note that got no note-off before the journal ended.
  for (const auto& [key, count] : sounding) EXPECT_EQ(count, 0) << "note " << key.second << " still sounds";
}

// --latency shifts every melody note-on by that much against a run without
// latency, within the play timer's resolution (entries leave on 4 ms ticks,
// one at a time), and moves nothing else. The first melody note cannot
// leave before the start and leaves with it.
TEST_F(PlayCommand, LatencyShiftsEveryMelodyNoteAndNothingElse) {
  constexpr long kTimerResolutionMs = 8;  // two periods of the play timer
  const auto melodyOns = [](const std::vector<Line>& lines) {
    std::vector<Line> ons;
    for (const Line& l : lines) {
      if (l.dev == "FM" && isNoteOn(l)) ons.push_back(l);
    }
    return ons;
  };
  const auto accompaniment = [](const std::vector<Line>& lines) {
    std::vector<std::tuple<long, int, int, int>> fa;
    for (const Line& l : lines) {
      if (l.dev == "FA") fa.emplace_back(l.ms, l.status, l.data1, l.data2);
    }
    return fa;
  };
  // A run at latency 0 is the reference that both shifted runs are compared to.
  const auto plain = parseJournal(runPlay("--latency 0 " + quoted(kSong)).out);
  const auto plainOns = melodyOns(plain);
  ASSERT_GT(plainOns.size(), 10u);
  for (long latency : {30L, -30L}) {
    const ToolRun run = runPlay("--latency " + std::to_string(latency) + " " + quoted(kSong));
    ASSERT_EQ(run.status, 0) << latency;
    const auto lines = parseJournal(run.out);
    // The accompaniment must match the reference exactly, entry by entry, time included.
    EXPECT_EQ(accompaniment(lines), accompaniment(plain)) << latency;
    const auto ons = melodyOns(lines);
    ASSERT_EQ(ons.size(), plainOns.size()) << latency;
    for (std::size_t k = 0; k < ons.size(); ++k) {
      EXPECT_EQ(ons[k].data1, plainOns[k].data1);
      // A note whose shifted time would fall before 0 leaves at the start instead: with -30, a
      // melody note at 0 stays at 0, so its shift is not checked.
      if (plainOns[k].ms + latency < 0) continue;  // before the start
      EXPECT_NEAR(ons[k].ms - plainOns[k].ms, latency, kTimerResolutionMs) << "note " << k << ", latency " << latency;
    }
  }
  // A latency of 2000 ms is refused with a non-zero status.
  EXPECT_NE(runPlay("--latency 2000 " + quoted(kSong)).status, 0);
}

TEST_F(PlayCommand, AccompanimentModeSendsNoMelody) {
  const ToolRun run = runPlay("--mode Accpt " + quoted(kSong));
  ASSERT_EQ(run.status, 0);
  int accompaniment = 0;
  for (const Line& l : parseJournal(run.out)) {
    if (!isNoteOn(l)) continue;
    EXPECT_EQ(l.dev, "FA");
    ++accompaniment;
  }
  EXPECT_GT(accompaniment, 10);
}

TEST_F(PlayCommand, OneChannelLayoutPutsEverythingOnTheAccompanimentChannel) {
  const ToolRun run = runPlay("--layout 22 " + quoted(kSong));
  ASSERT_EQ(run.status, 0);
  int ons = 0;
  for (const Line& l : parseJournal(run.out)) {
    if (!isNoteOn(l)) continue;
    EXPECT_EQ(l.status, 144);
    EXPECT_EQ(l.dev, "FA");
    ++ons;
  }
  EXPECT_GT(ons, 20);
}

TEST_F(PlayCommand, SlowerTempoStretchesTheSong) {
  // Gives -1 when the output holds no note-on.
  auto lastNoteOn = [](const std::string& out) {
    long t = -1;
    for (const Line& l : parseJournal(out)) {
      if (isNoteOn(l)) t = l.ms;
    }
    return t;
  };
  const long atSongTempo = lastNoteOn(runPlay(quoted(kSong)).out);
  const long atHalf = lastNoteOn(runPlay("--tempo 60 " + quoted(kSong)).out);
  ASSERT_GT(atSongTempo, 1000);
  // Frère Jacques is written at 120: half the tempo, twice the time (to a period per note).
  EXPECT_NEAR(static_cast<double>(atHalf), 2.0 * static_cast<double>(atSongTempo), 200.0);
}

TEST_F(PlayCommand, WavIsNotSilentAndLastsAsLongAsTheSong) {
  const fs::path wav = dir / "song.wav";
  const fs::path journal = dir / "journal.txt";
  const ToolRun run = runPlay("--wav " + quoted(wav.string()) + " --journal " + quoted(journal.string()) + " " + quoted(kSong));
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.empty());  // the journal went to its file
  std::ifstream jf(journal);
  std::stringstream js;
  js << jf.rdbuf();
  const auto lines = parseJournal(js.str());
  ASSERT_FALSE(lines.empty());
  // The song's length is the time of the journal's last row.
  const double songSeconds = static_cast<double>(lines.back().ms) / 1000.0;

  std::ifstream in(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u);
  ASSERT_EQ(std::string(bytes.data(), 4), "RIFF");
  ASSERT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
  // 16-bit stereo at 44100 Hz after a canonical 44-byte header.
  const std::size_t samples = (bytes.size() - 44) / 2;
  const double seconds = static_cast<double>(samples) / 2.0 / 44100.0;
  EXPECT_GE(seconds, songSeconds);
  EXPECT_LE(seconds, songSeconds + 3.0);  // the ring-out tail
  int peak = 0;
  long loudSamples = 0;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
    // Each sample is two bytes, low byte first, read as a signed 16-bit value.
    const int v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(v));
    // Samples above 200 in size count as audible; the share of those is checked against half the
    // song.
    if (std::abs(v) > 200) ++loudSamples;
  }
  EXPECT_GT(peak, 1000);
  // Sound throughout, not a click: at least half the song's length is audible.
  EXPECT_GT(static_cast<double>(loudSamples) / 2.0 / 44100.0, songSeconds / 2.0);
}

TEST_F(PlayCommand, MidRecordsEveryNoteAtItsJournalTime) {
  const fs::path mid = dir / "song.mid";
  const ToolRun run = runPlay("--mid " + quoted(mid.string()) + " " + quoted(kSong));
  ASSERT_EQ(run.status, 0);
  std::vector<Line> ons;
  for (const Line& l : parseJournal(run.out)) {
    if (isNoteOn(l)) ons.push_back(l);
  }
  const auto r = lyravo::smf::readSmf(mid.string());
  ASSERT_TRUE(r.ok()) << r.message;
  std::vector<lyravo::smf::SmfEvent> recorded;
  // Note-ons are gathered track after track, so the comparison by index needs the file's order to
  // match the journal's.
  for (const auto& track : r.file.tracks) {
    for (const auto& e : track.events) {
      if ((e.status & 0xF0) == 0x90 && e.data2() > 0) recorded.push_back(e);
    }
  }
  ASSERT_EQ(recorded.size(), ons.size());
  for (std::size_t i = 0; i < ons.size(); ++i) {
    EXPECT_EQ(recorded[i].data1(), ons[i].data1);
    // The recorded time may differ from the journal's whole milliseconds by at most 1 ms.
    EXPECT_NEAR(recorded[i].ms, static_cast<double>(ons[i].ms), 1.0);
  }
}

// On the virtual clock every note-on leaves at its written time, also those
// due between two 4 ms ticks: the statistics show no lateness at all, and
// the share of late notes is printed beside the other figures.
TEST_F(PlayCommand, StatsShowEveryNoteOfTheDemoSongsAtItsDueTime) {
  // Every .q@n song in the demo folder is played in turn, each writing its journal to the same
  // path.
  for (const auto& entry : fs::directory_iterator(std::string(LYRAVO_DATA_DIR) + "/songs")) {
    if (entry.path().extension() != ".q@n") continue;
    const std::string journal = (dir / "journal.txt").string();
    const ToolRun run = runPlay("--stats --journal " + quoted(journal) + " " + quoted(entry.path().string()));
    ASSERT_EQ(run.status, 0) << entry.path();
    // Only the first line holding "scheduler" is checked; without a newline after it, substr takes
    // the rest of the output.
    const auto at = run.out.find("scheduler");
    ASSERT_NE(at, std::string::npos) << run.out;
    const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
    // Both figures are matched as exact text, spacing included, so a change in the printed layout
    // fails here too.
    EXPECT_NE(line.find("p99   0.000 ms  max   0.000 ms"), std::string::npos) << entry.path() << ": " << line;
    EXPECT_NE(line.find("late >1 ms   0.00 %"), std::string::npos) << entry.path() << ": " << line;
  }
}

TEST_F(PlayCommand, RefusesBadOptionsAndMissingFiles) {
  // Each of these is a usage error and must exit 2, the empty list included: play with no song at
  // all.
  for (const std::string& args : {std::string("--mode Solo ") + quoted(kSong), "--layout 24 " + quoted(kSong),
                                  "--tempo 0 " + quoted(kSong), "--tempo 29 " + quoted(kSong),
                                  "--tempo 241 " + quoted(kSong), "--press-after x " + quoted(kSong), std::string("")}) {
    EXPECT_EQ(runPlay(args).status, 2) << args;
  }
  // A missing song is a different failure from a bad option: it exits 1, not 2.
  EXPECT_EQ(runPlay(quoted((dir / "missing.q@n").string())).status, 1);
}

}  // namespace
