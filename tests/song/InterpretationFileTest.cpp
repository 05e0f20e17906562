// The interpretation file format on its own: every record group written and
// read back, the older layouts, files that stop early or are damaged, the
// save that must never lose the previous file, and the letter list.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/text/Cp1252.h"
#include "song/InterpretationFile.h"
#include "song/SongTestSupport.h"

namespace {

using namespace lyravo;
using song::InterpretationFile;
using song::InterpretationReadError;
namespace fs = std::filesystem;

// An interpretation with every group filled and values that are not the defaults.
InterpretationFile everyGroup() {
  InterpretationFile f;
  f.fermatas = {{'A', 3}, {'D', 9}, {'E', 12}, {'H', 20}};
  f.fmVelocityMin = 44;
  f.pedalMeasures = 2;
  f.fmVelocityMax = 99;
  f.pseudoPedal = 1;
  f.faVelocityMin = 33;
  f.midVelocityMin = 41;
  f.accompOctave = -1;
  f.faVelocityMax = 88;
  f.midVelocityMax = 71;
  f.melodyOctave = 1;
  f.hasMidVelocityMin = f.hasMidVelocityMax = true;
  f.velocityOffset = -12;
  f.separateNotesValue = 60;
  f.lengthenNotesValue = 30;
  f.layoutCode = "1143";
  f.deviceFA = 1;
  f.melodyDevice = 2;
  f.synthLatencyMs = -35;
  f.latencyText = "-35";
  f.multiTrack = true;
  f.savedStaffCount = 2;
  f.staffDevices = {1, 0, 1, 1};
  f.pedalStaff = 2;
  f.programAllOn1 = 5;
  f.programAllOn2 = 6;
  f.organMode = true;
  f.programAccpt1 = 7;
  f.programAccpt2 = 8;
  f.programMelody2 = 9;
  f.programMelody1 = 10;
  f.volumeSingleText = "100";
  f.pedalLatencyMs = 180;
  f.volumeChannel1Text = "90";
  f.volumeChannel2Text = "80";
  f.songTempo = 96;
  f.transposition = -3;
  f.keyTone = 2;
  f.reactionTimeMs = 450;
  f.cueLines = {14, 30};
  f.pedalStore = {{1, 0.0, ""}, {2, 12.5, "a"}, {3, -0.25, "b"}, {4, 0.0, "!"}};
  f.trillWindowMs = 300;
  f.trillAccentValue = 12;
  f.localTempos = {{5, 120}, {18, -100}, {25, 80}};
  f.hasScoreName = true;
  f.scoreName = "Plaisir d'amour é";
  f.hasStaffRouting = true;
  f.twoSynthRouting = false;
  f.staffRoutingTexts = {"1g5", "2d1", "101g0", "102g0"};
  f.hasAudio = true;
  f.audioStartMs = 1500;
  f.audioFileName = "violon";
  return f;
}

// Records joined as a file holds them, in Windows-1252.
std::string fileOf(std::initializer_list<std::string> records) {
  std::string text;
  for (const auto& r : records) text += "\"" + text::utf8ToCp1252(r) + "\"\r\n";
  return text;
}

// Records 1 to 25 of an older file: no "Piano1et2", routing without "@@",
// no pedal store nor trill group, and nothing after "FinRitardando".
std::string olderFile() {
  return fileOf({"E4", "F7", "FinLong", "50#0", "75", "40zz0", "70zz0", "22", "Mélodie + Accpt sur Canal 1",
                 "3#4f", "0#0", "0#1", "127", "127", "127", "100", "2", "0", "300", "FinDollars", "4", "110",
                 "FinRitardando"});
}

TEST(InterpretationFile, EveryGroupIsReadBackAsWritten) {
  const InterpretationFile f = everyGroup();
  const std::string text = song::interpretationText(f);
  const auto read = song::parseInterpretation(text);
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(read.lastRecord, 28);
  EXPECT_EQ(read.file, f);
  EXPECT_EQ(song::interpretationText(read.file), text);
  // The summary's texts come as written.
  EXPECT_EQ(read.velocityText3, "44");
  EXPECT_EQ(read.velocityText5, "33k41");
}

// The musician's part of a MIDI song is the last record, after the ones an
// older reader stops at; part 0 (none) is a part as well; a file without it
// says nothing of it.
TEST(InterpretationFile, TheMusiciansPartOfAMidiSongIsReadBackAfterEveryOlderRecord) {
  for (int part : {3, 0}) {
    InterpretationFile f = everyGroup();
    f.hasMusicianPart = true;
    f.musicianPart = part;
    const std::string text = song::interpretationText(f);
    const auto read = song::parseInterpretation(text);
    ASSERT_TRUE(read.ok()) << read.reason;
    EXPECT_EQ(read.lastRecord, 29);
    EXPECT_EQ(read.file, f);
    const std::string tail = "\"FinViolonAudio\"\r\n\"PartieMusicien=" + std::to_string(part) + "\"\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
  const auto without = song::parseInterpretation(song::interpretationText(everyGroup()));
  ASSERT_TRUE(without.ok());
  EXPECT_FALSE(without.file.hasMusicianPart);
}

// The verse sung comes after the musician's part, as a new last record: a
// reader that stops at the part reads the same file as before, and a file
// without the verse reads as the first.
TEST(InterpretationFile, TheVerseSungIsTheLastRecordAndOlderFilesReadWithout) {
  InterpretationFile f = everyGroup();
  f.hasMusicianPart = true;
  f.musicianPart = 1;
  const std::string before = song::interpretationText(f);
  f.hasVerse = true;
  f.verse = 2;
  const std::string text = song::interpretationText(f);
  EXPECT_EQ(text, before + "\"Couplet=2\"\r\n");
  const auto read = song::parseInterpretation(text);
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(read.lastRecord, 30);
  EXPECT_EQ(read.file, f);
  const auto older = song::parseInterpretation(before);
  ASSERT_TRUE(older.ok());
  EXPECT_EQ(older.lastRecord, 29);
  EXPECT_FALSE(older.file.hasVerse);
  EXPECT_EQ(older.file.musicianPart, 1);
}

TEST(InterpretationFile, RecordsAreQuotedLinesInWindows1252) {
  InterpretationFile f;
  f.scoreName = "é";
  const std::string text = song::interpretationText(f);
  EXPECT_EQ(text.substr(0, 11), "\"FinLong\"\r\n");
  EXPECT_NE(text.find("\"\xE9\"\r\n"), std::string::npos);
  EXPECT_NE(text.find("\"120\"\r\n\"0\"\r\n\"0\"\r\n\"300\"\r\n\"FinDollars\""), std::string::npos);
}

TEST(InterpretationFile, NumbersAreWrittenWithoutBlanksOrLeadingZero) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.25, ".25"}, {-0.5, "-.5"}, {12.0, "12"}, {0.0, "0"}, {-33.75, "-33.75"}};
  for (const auto& c : cases) {
    EXPECT_EQ(song::qunDecimal(c.value), c.text) << c.value;
    EXPECT_DOUBLE_EQ(song::leadingDecimal(c.text), c.value) << c.text;
  }
  EXPECT_EQ(song::qunNumber(-7), "-7");
  EXPECT_EQ(song::qunNumber(7), "7");
}

TEST(InterpretationFile, OlderLayoutsAreRead) {
  const auto read = song::parseInterpretation(olderFile());
  ASSERT_TRUE(read.ok()) << read.reason;
  const InterpretationFile& f = read.file;
  EXPECT_FALSE(f.piano1et2);
  EXPECT_EQ(f.velocityOffset, 22);
  EXPECT_EQ(f.lengthenNotesValue, 0);
  EXPECT_FALSE(f.hasDevices);
  EXPECT_EQ(f.layoutCode, "Mélodie + Accpt sur Canal 1");
  EXPECT_EQ(f.deviceFA, 0);
  EXPECT_EQ(f.melodyDevice, 0);
  EXPECT_EQ(f.pseudoPedal, -1);  // record 4 without "#" says nothing
  EXPECT_FALSE(f.hasPedalStore);
  EXPECT_FALSE(f.hasTrill);
  EXPECT_FALSE(f.hasMidVelocityMin);
  EXPECT_EQ(f.faVelocityMin, 40);
  EXPECT_EQ((std::vector<std::pair<long, long>>{{4, 110}}), f.localTempos);
  // Ends right after "FinRitardando": complete, the optional groups absent.
  EXPECT_EQ(read.lastRecord, 25);
  EXPECT_FALSE(f.hasScoreName);
  EXPECT_FALSE(f.hasStaffRouting);
  EXPECT_FALSE(f.hasAudio);
  // "FinLong" is the end of the list, not an "F" record.
  EXPECT_EQ(f.fermatas, (std::vector<InterpretationFile::Fermata>{{'E', 4}, {'F', 7}}));
}

TEST(InterpretationFile, RoutingRecordForms) {
  const struct {
    const char* record;
    long fa, fm, latency;
    const char* latencyText;
  } cases[] = {
      {"23@@2//1##40", 2, 1, 40, "40"},
      {"23@@2##40", 2, 2, 40, "40"},  // no "//": the melody goes with the accompaniment
      {"23@@2//1", 2, 1, 0, "0"},     // no "##": no latency
      {"@@1//1##-5", 1, 1, -5, "-5"},
  };
  for (const auto& c : cases) {
    auto read = song::parseInterpretation(
        fileOf({"FinLong", "50#0", "70#1", "40k40zz0", "70k70zz0", "Piano1et2", "15#60", "#0", c.record}));
    EXPECT_EQ(read.file.deviceFA, c.fa) << c.record;
    EXPECT_EQ(read.file.melodyDevice, c.fm) << c.record;
    EXPECT_EQ(read.file.synthLatencyMs, c.latency) << c.record;
    EXPECT_EQ(read.file.latencyText, c.latencyText) << c.record;
    EXPECT_EQ(read.lastRecord, 10) << c.record;
    EXPECT_EQ(read.error, InterpretationReadError::Truncated) << c.record;
  }
}

// Cut at every record boundary before the score name: the reading stops
// there, says the file is short, and keeps what came before.
TEST(InterpretationFile, AFileCutShortKeepsWhatWasRead) {
  const std::string full = song::interpretationText(everyGroup());
  const std::size_t scoreName = full.find("\"FinRitardando\"\r\n") + 17;
  long cuts = 0;
  for (std::size_t at = full.find("\r\n"); at != std::string::npos && at + 2 < scoreName; at = full.find("\r\n", at + 2)) {
    const auto read = song::parseInterpretation(std::string_view(full).substr(0, at + 2));
    ASSERT_EQ(read.error, InterpretationReadError::Truncated) << "cut at " << at;
    if (read.lastRecord >= 17) {
      EXPECT_EQ(read.file.songTempo, 96);
    }
    if (read.lastRecord >= 3) {
      EXPECT_EQ(read.file.fmVelocityMin, 44);
    }
    ++cuts;
  }
  EXPECT_GT(cuts, 30);
}

TEST(InterpretationFile, FuzzedFilesNeverCrashNorGrowBeyondTheirSize) {
  std::mt19937 rng(1512);
  const std::string full = song::interpretationText(everyGroup());
  const std::string older = olderFile();
  for (int n = 0; n < 3000; ++n) {
    std::string bytes = (n % 2 ? full : older);
    const int kind = n % 3;
    if (kind == 0) {
      bytes.resize(std::uniform_int_distribution<std::size_t>(0, bytes.size())(rng));
    } else {
      const int changes = std::uniform_int_distribution<int>(1, 8)(rng);
      for (int c = 0; c < changes; ++c) {
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(rng);
        const char pool[] = "\"\r\n#@/kzt-9.0aFinLongmultipiste";
        bytes[at] = kind == 1 ? static_cast<char>(rng()) : pool[rng() % (sizeof pool - 1)];
      }
    }
    const auto read = song::parseInterpretation(bytes);
    const std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) +
                              static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\r')) + 1;
    const auto& f = read.file;
    const std::size_t entries = f.fermatas.size() + f.cueLines.size() + f.pedalStore.size() +
                                f.localTempos.size() + f.staffDevices.size() + f.staffRoutingTexts.size();
    ASSERT_LE(entries, lines) << "case " << n;
  }
}

TEST(InterpretationFile, AnOverlongRecordIsDamage) {
  const std::string bytes = "\"" + std::string(song::kMaxInterpretationRecord + 10, '7') + "\"\r\n";
  const auto read = song::parseInterpretation(bytes);
  EXPECT_EQ(read.error, InterpretationReadError::Damaged);
  EXPECT_TRUE(read.file.fermatas.empty());
}

class InterpretationFolder : public ::testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() / ("lyravo-qun-" + std::to_string(::getpid()));
  std::string songName;
  void SetUp() override {
    fs::create_directories(dir);
    songName = (dir / "Song").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  void touch(const std::string& name) { std::ofstream(dir / name) << "\"FinLong\"\r\n"; }
};

TEST_F(InterpretationFolder, AnInterruptedSaveLeavesThePreviousFile) {
  const std::string path = song::interpretationPath(songName, 'a');
  ASSERT_TRUE(song::writeInterpretationFile(path, everyGroup()));
  const std::string before = test::readFile(path);
  InterpretationFile changed = everyGroup();
  changed.songTempo = 60;
  const std::size_t records = song::interpretationRecords(changed).size();
  for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{17}, records / 2, records - 1}) {
    const song::WriteFault fault{after};
    EXPECT_FALSE(song::writeInterpretationFile(path, changed, &fault)) << after;
    EXPECT_EQ(test::readFile(path), before) << after;
    EXPECT_FALSE(fs::exists(path + ".tmp")) << after;
  }
  ASSERT_TRUE(song::writeInterpretationFile(path, changed));
  EXPECT_EQ(song::readInterpretationFile(path).file.songTempo, 60);
}

// The save goes through the writer every file of ours shares (temporary
// file flushed to the disk, then renamed): it also clears what a save cut
// off by a power cut or a kill left behind.
TEST_F(InterpretationFolder, ASaveClearsTheLeftoversOfAnInterruptedOne) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);  // a writer that is gone
  const std::string path = song::interpretationPath(songName, 'a');
  const std::string leftover = path + ".tmp" + std::to_string(child);
  std::ofstream(leftover) << "\"Fin";
  ASSERT_TRUE(song::writeInterpretationFile(path, everyGroup()));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(song::readInterpretationFile(path).file.songTempo, everyGroup().songTempo);
}

TEST_F(InterpretationFolder, ASaveIntoAFolderThatIsGoneFailsCleanly) {
  EXPECT_FALSE(song::writeInterpretationFile((dir / "no" / "Songa.qun").string(), everyGroup()));
  EXPECT_EQ(song::readInterpretationFile((dir / "no" / "Songa.qun").string()).error,
            InterpretationReadError::Missing);
}

TEST_F(InterpretationFolder, LettersAreTheFilesOfTheSongAscending) {
  for (const char* name : {"Songd.qun", "Songa.qun", "Songb.qun", "Song.qun", "Songab.qun", "Other a.qun",
                           "Songc.qun.tmp", "Song1.qun"}) {
    touch(name);
  }
  EXPECT_EQ(song::listInterpretationLetters(songName), "abd");
}

TEST(InterpretationLetters, FirstFreeLetter) {
  const struct {
    const char* letters;
    char free;
  } cases[] = {{"", 'a'}, {"abd", 'c'}, {"bc", 'a'}, {"abc", 'd'}, {"abcdefghijklmnopqrstuvwxyz", 0}};
  for (const auto& c : cases) EXPECT_EQ(song::firstFreeLetter(c.letters), c.free) << c.letters;
}

}  // namespace
