/*
 * Checks how the settings file is written and where it is looked for. The parameterised case fills
 * a session, closes the program through Form_QueryUnload then Form_Unload, and compares the file
 * byte for byte with records built by expectedRecords, in three routing variants. The other tests
 * call appSettingsRecords, writeRecordFile, writeAppSettingsFile, findMachineFolder,
 * settingsFileToRead and strNumber directly. A TempFolder gives each test its own folder, so no
 * test sees another's file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ShellFixture.h"
#include "app/AppSettingsFile.h"
#include "app/Folders.h"
#include "app/Shell.h"
#include "i18n/Language.h"

namespace lyravo::test {
namespace {

// Reads in binary mode so the CR LF pairs come back unchanged for the byte comparison.
std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file as it must be on disk: each record quoted, CR LF, Windows-1252.
std::string recordsOnDisk(const std::vector<std::string>& records) {
  std::string out;
  // For example, {"0", "x"} gives "\"0\"\r\n\"x\"\r\n".
  for (const auto& r : records) out += "\"" + r + "\"\r\n";
  return out;
}

// One shutdown variant. name becomes the test's suffix; twoSynth and withRouting choose which
// optional record groups expectedRecords adds.
struct RoutingCase {
  const char* name;
  bool twoSynth;
  bool withRouting;
  std::vector<std::string> expected;  // Windows-1252 bytes
};

class SettingsAtShutdown : public ::testing::TestWithParam<RoutingCase> {};

// Writes through the real shutdown path with settings a musician could
// have: a MIDI-free song with 2 staffs, devices 1 and 2, negative latency.
TEST_P(SettingsAtShutdown, WritesEveryRecordInOrder) {
  const RoutingCase& c = GetParam();
  ShellFixture f;
  TempFolder pub;
  app::Session& s = f.session;
  // The layout record is built from the loaded message texts, so the messages must be loaded
  // before the file is written.
  i18n::ChargerTaal(s.messages);
  s.app.publicFolder = pub.str();
  s.app.twoSynthRouting = c.twoSynth;
  s.song.staffCount = 2;
  s.app.deviceFA = 1;
  s.app.staffDevice[0] = 2;
  // Gives staffs 1 to 4 the devices 1, 0, 1, 0 (st % 2), which become the prefixes of the four
  // "Multipiste" records.
  for (int st = 1; st <= 4; ++st) s.app.staffDevice[st] = st % 2;
  if (c.withRouting) {
    for (int st = 1; st <= 4; ++st) s.app.staffRoutingText[st] = "route" + std::to_string(st);
  }
  // Negative, so the device record shows "-35" rather than a blank-led number.
  s.settings.synthLatencyMs = -35;
  s.settings.programAllOn1 = 0;
  s.settings.programAllOn2 = 1;
  s.settings.programAccpt1 = -1;
  s.settings.programMelody2 = 40;
  s.app.songFolder = "/home/music/chansons";
  s.app.pictureNumber = 12;
  s.settings.organMode = true;
  s.app.accentTrillsOn = true;
  s.app.electronicPiano = false;
  s.app.pedalLatencyMs = 200;
  s.app.handPedalExtraMs = 30;
  s.app.uprightPiano = true;
  s.app.uprightAuto = true;
  s.app.lengthenNotesValue = 80;
  s.app.overflowNotesOn = true;
  s.app.pedalStaff = 3;

  // Form_Unload is only reached after Form_QueryUnload has allowed the close, as in a real
  // shutdown.
  ASSERT_TRUE(app::Form_QueryUnload(s, false));
  app::ShellHost host;
  app::Form_Unload(s, host);

  EXPECT_EQ(readFile(pub.path() / "Lyravo.lrv"), recordsOnDisk(c.expected));
  EXPECT_FALSE(std::filesystem::exists(pub.path() / "Lyravo.lrv.tmp"));
}

std::vector<std::string> expectedRecords(bool twoSynth, bool withRouting) {
  // The device record begins with deviceFA 1 and staffDevice[0] 2, then the latency -35; the
  // velocity ranges after it come from the fixture's settings, which this test leaves untouched.
  std::vector<std::string> r = {"0", "1//2##-35==50+70-40$70(40)70"};
  // The per-staff device group is written only without two-synthesizer routing: one record for
  // each of staffCount + 2 staffs, here 4.
  if (!twoSynth) {
    for (const char* d : {"1Multipiste", "0Multipiste", "1Multipiste", "0Multipiste"}) r.push_back(d);
  }
  // The three program records are pairs from strNumber: programAllOn1 0 and programAllOn2 1 give "
  // 0# 1", and programAccpt1 -1 gives "-1" with no blank. The layout record holds its text as a
  // single Windows-1252 byte, not UTF-8, followed by "%" and the play mode.
  for (const char* line : {"/home/music/chansons", "12frt2",
                           "Accpt sur Canal 1 - M\xE9lodie sur Canal 2%Duo", " 0# 1", "-1# 0", " 40# 1",
                           "0kf350yt0em0ch", "vraiPiano", "", "200ddt30", "60BuffetAuto20", "80",
                           "DebutPortee"}) {
    r.push_back(line);
  }
  // The staff record begins with 2 under two-synthesizer routing and 1 otherwise; the rest,
  // "-2/3", is the same in every variant here.
  r.push_back(std::string(twoSynth ? "2" : "1") + "-2/3");
  // Routing texts follow the staff record only when they were set, one per staff from 1 to 4.
  if (withRouting) {
    for (const char* t : {"route1", "route2", "route3", "route4"}) r.push_back(t);
  }
  r.push_back("FinPortee");
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Routing, SettingsAtShutdown,
    ::testing::Values(RoutingCase{"TwoSynthNoRouting", true, false, expectedRecords(true, false)},
                      RoutingCase{"PerStaffNoRouting", false, false, expectedRecords(false, false)},
                      RoutingCase{"PerStaffWithRouting", false, true, expectedRecords(false, true)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFile, MidiSongWritesItsMelodyDeviceAndPlainSeparation) {
  ShellFixture f;
  app::Session& s = f.session;
  // An imported song writes deviceFM as the second device of record 1, so "0//5#" shows 5 and not
  // staffDevice[0], which is 2.
  s.song.songSource = song::SongSource::Imported;
  s.app.deviceFM = 5;
  s.app.staffDevice[0] = 2;
  s.app.uprightPiano = false;
  auto r = app::appSettingsRecords(s);
  ASSERT_GE(r.size(), 15u);
  EXPECT_EQ(r[1].substr(0, 5), "0//5#");
  EXPECT_EQ(r[12], "60");  // no "Buffet" suffix without the upright piano
  s.app.uprightPiano = true;
  s.app.uprightAuto = false;
  // With the upright piano on but not automatic, "Buffet" and the value are appended with no
  // "Auto".
  EXPECT_EQ(app::appSettingsRecords(s)[12], "60Buffet20");
}

TEST(SettingsFile, FailedWriteKeepsThePreviousFile) {
  TempFolder pub;
  const auto file = pub.path() / "Lyravo.lrv";
  { std::ofstream(file, std::ios::binary) << "\"previous\"\r\n"; }
  // A folder where the temporary file would go makes the write fail; the
  // temporary file carries the writer's process number.
  std::filesystem::create_directory(pub.path() / ("Lyravo.lrv.tmp" + std::to_string(::getpid())));
  EXPECT_FALSE(app::writeRecordFile(file.string(), {"0", "new"}));
  EXPECT_EQ(readFile(file), "\"previous\"\r\n");
}

TEST(SettingsFile, NoPublicFolderWritesNothing) {
  ShellFixture f;
  f.session.app.publicFolder.clear();
  EXPECT_FALSE(app::writeAppSettingsFile(f.session));
}

TEST(MachineFolder, FirstExistingCandidateWinsElseNone) {
  TempFolder a, b;
  const std::string missing = a.str() + "absent/";
  // The missing candidate is skipped. A candidate given as b.path().string() comes back in the
  // TempFolder::str() form.
  EXPECT_EQ(app::findMachineFolder({missing, b.path().string()}), b.str());
  // When both exist, order decides: the first one listed is returned.
  EXPECT_EQ(app::findMachineFolder({a.str(), b.str()}), a.str());
  EXPECT_EQ(app::findMachineFolder({missing}), "");
}

// A musician who never ran the program has no configuration folder yet:
// closing the program creates it, with the file inside.
TEST(SettingsFile, TheFirstCloseCreatesTheMusiciansFolder) {
  ShellFixture f;
  TempFolder home;
  const auto folder = home.path() / "config" / "Lyravo";
  // The folder two levels below the temporary one does not exist yet, so the shutdown must create
  // it, including the "config" level.
  f.session.app.publicFolder = folder.string() + "/";
  ASSERT_TRUE(app::Form_QueryUnload(f.session, false));
  app::ShellHost host;
  app::Form_Unload(f.session, host);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Lyravo.lrv"));
}

// The musician's own file first; an administrator's machine-wide file for a
// musician who has none; nothing when neither is there.
TEST(SettingsFile, TheMusiciansFileBeforeTheMachinesOne) {
  struct Case {
    const char* name;
    bool own, machine;
    const char* expected;  // "own", "machine" or ""
  };
  const Case cases[] = {{"both", true, true, "own"},
                        {"only the musician's", true, false, "own"},
                        {"only the machine's", false, true, "machine"},
                        {"neither", false, false, ""}};
  for (const Case& c : cases) {
    TempFolder own, machine;
    app::AppSettings a;
    a.publicFolder = own.str();
    a.machineFolder = machine.str();
    if (c.own) {
      ASSERT_TRUE(app::writeRecordFile(own.file("Lyravo.lrv"), {"0"}));
    }
    if (c.machine) {
      ASSERT_TRUE(app::writeRecordFile(machine.file("Lyravo.lrv"), {"0"}));
    }
    // Maps the case's label to the path that settingsFileToRead must return; "" means no file to
    // read.
    const std::string expected = std::string(c.expected) == "own"       ? own.file("Lyravo.lrv")
                                 : std::string(c.expected) == "machine" ? machine.file("Lyravo.lrv")
                                                                        : "";
    EXPECT_EQ(app::settingsFileToRead(a), expected) << c.name;
  }
}

// strNumber puts a blank before a non-negative number and none before a negative one, so the sign
// column is always one character wide.
TEST(SettingsFile, StrNumberHasLeadingBlankOnlyWhenNotNegative) {
  EXPECT_EQ(app::strNumber(0), " 0");
  EXPECT_EQ(app::strNumber(127), " 127");
  EXPECT_EQ(app::strNumber(-1), "-1");
}

}  // namespace
}  // namespace lyravo::test
