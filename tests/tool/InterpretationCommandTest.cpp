// lyravo-tool interpretation, and the --interpretation option of dump and
// play, on the demo interpretation shipped beside Greensleeves.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"

namespace {

using lyravo::test::runLyravoTool;

// Both paths carry their own single quotes so each passes to the shell as one argument despite its
// spaces; kWithout is a song without interpretation a.
const std::string kSong = "'" + std::string(LYRAVO_DATA_DIR) + "/songs/Greensleeves.q@n'";
const std::string kWithout = "'" + std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n'";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The dump's "event" rows by line: local tempo, fermata start and end.
std::map<long, std::string> marksOf(const std::string& dump) {
  std::map<long, std::string> marks;
  for (const auto& row : linesOf(dump)) {
    std::vector<std::string> f;
    std::istringstream in(row);
    for (std::string field; std::getline(in, field, '\t');) f.push_back(field);
    // Rows are split on tabs; an "event" row needs at least 13 fields and is keyed by field 1 as a
    // number, valued by fields 10 to 12 joined with spaces, such as "0 311 0".
    if (f.size() > 12 && f[0] == "event") marks[std::stol(f[1])] = f[10] + " " + f[11] + " " + f[12];
  }
  return marks;
}

std::string valueOf(const std::string& dump, const std::string& key) {
  for (const auto& row : linesOf(dump)) {
    // rfind from position 0 is a prefix test: the row must begin with the key and a tab, and the
    // rest of the row is the value; the first match wins and a missing key gives an empty string.
    if (row.rfind(key + "\t", 0) == 0) return row.substr(key.size() + 1);
  }
  return {};
}

TEST(InterpretationCommand, PrintsTheSevenLinesInEachLanguage) {
  // The default language matches the English case on the first line but not on the ritardando
  // line; the fourth and fifth lines are the same in every language.
  const struct {
    const char* lang;
    const char* first;
    const char* ritardando;
  } cases[] = {{"", "SynthAccpt = ", "Ritardando=oui"},
               {"--lang nl", "SynthBgldg = ", "Ritardando=ja"},
               {"--lang en", "SynthAccpt = ", "Ritardando=yes"}};
  for (const auto& c : cases) {
    const auto run = runLyravoTool("interpretation", kSong + " a " + c.lang);
    ASSERT_EQ(run.status, 0) << c.lang << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 7U) << run.out;
    EXPECT_EQ(lines[0].rfind(c.first, 0), 0U) << c.lang;
    EXPECT_EQ(lines[2], c.ritardando);
    EXPECT_EQ(lines[3], "VeloDuoMinMax=55-95   VeloAccptMinMax=35k40-60k70");
    EXPECT_EQ(lines[4], "   Tempo=100   Transpo=-2");
  }
}

TEST(InterpretationCommand, AMissingInterpretationFailsWithAMessage) {
  const auto run = runLyravoTool("interpretation", kWithout + " a");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("no interpretation a"), std::string::npos);
  // A wrong-case or missing interpretation name is a usage error (status 2), unlike a song that
  // lacks the interpretation (status 1).
  EXPECT_EQ(runLyravoTool("interpretation", kSong + " A").status, 2);
  EXPECT_EQ(runLyravoTool("interpretation", kSong).status, 2);
}

TEST(InterpretationCommand, DumpAppliesTheInterpretation) {
  const auto plain = runLyravoTool("dump", "--stage loaded " + kSong);
  const auto applied = runLyravoTool("dump", "--stage loaded --interpretation a " + kSong);
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(valueOf(plain.out, "songTempo"), "120");
  EXPECT_EQ(valueOf(applied.out, "songTempo"), "100");
  // Tempo 100 instead of 120 makes the song last longer.
  EXPECT_GT(std::stol(valueOf(applied.out, "totalSeconds")), std::stol(valueOf(plain.out, "totalSeconds")));
  const auto marks = marksOf(applied.out);
  EXPECT_EQ(marks.at(82), "0 311 0");   // the musician's Long passage
  EXPECT_EQ(marks.at(92), "0 0 312");
  EXPECT_EQ(marks.at(298), "-66 0 0");  // the end of the ritardando ramp
  EXPECT_EQ(marksOf(plain.out).at(82), "0 0 0");

  const auto none = runLyravoTool("dump", "--interpretation a " + kWithout);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("has no interpretation a"), std::string::npos);
  // --interpretation together with --stage raw is a usage error.
  EXPECT_EQ(runLyravoTool("dump", "--stage raw --interpretation a " + kSong).status, 2);
}

// The first note-on of the melody, as "status data1".
std::string firstMelodyNote(const std::string& journal) {
  // Journal rows are split on tabs, with the device as the rest of the row; the first note-on with
  // velocity above 0 on "FM" gives its key, and an empty result means none was found.
  for (const auto& row : linesOf(journal)) {
    std::istringstream in(row);
    std::string ms, status, data1, data2, dev;
    std::getline(in, ms, '\t');
    std::getline(in, status, '\t');
    std::getline(in, data1, '\t');
    std::getline(in, data2, '\t');
    std::getline(in, dev);
    if (dev == "FM" && (std::stoi(status) & 0xF0) == 0x90 && std::stoi(data2) > 0) return data1;
  }
  return {};
}

TEST(InterpretationCommand, PlayAppliesTheInterpretation) {
  const auto plain = runLyravoTool("play", kSong);
  const auto applied = runLyravoTool("play", "--interpretation a " + kSong);
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(applied.status, 0) << applied.err;
  const std::string written = firstMelodyNote(plain.out);
  ASSERT_FALSE(written.empty());
  // The interpretation's Transpo=-2 lowers the first melody note by two semitones.
  EXPECT_EQ(std::stoi(firstMelodyNote(applied.out)), std::stoi(written) - 2);  // transposed two semitones down
  // An interpretation name the song lacks fails play with status 1.
  EXPECT_EQ(runLyravoTool("play", "--interpretation q " + kSong).status, 1);
}

}  // namespace
