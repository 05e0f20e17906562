// The settings of the previous run read back at the first song opening.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/AppSettingsFile.h"
#include "app/AppSettingsReader.h"
#include "i18n/Language.h"

namespace lyravo::test {
namespace {

// A session whose settings file holds `records` (as the writer writes them).
struct ReaderRig : ShellFixture {
  // Each rig has its own folder as the public folder, with the French messages loaded, and hooks
  // that count what the reader triggers.
  ReaderRig() {
    i18n::ChargerTaal(session.messages);
    session.app.publicFolder = folder.str();
    // Counts the first-run piano question, which is asked only when no settings file is found.
    session.loadHooks.pianoTypeQuestion = [this](app::Session&) { ++questions; };
    session.loadHooks.ListeInstruments = [this](app::Session&) { ++instrumentLists; };
    // Records settingsLoaded at the moment of each routing load, so a test can check that routing
    // is loaded before the file counts as read.
    session.loadHooks.loadStaffRouting = [this](app::Session& s) {
      routingLoads.push_back(s.app.settingsLoaded);
    };
  }
  void writeFile(const std::vector<std::string>& records) {
    ASSERT_TRUE(app::writeRecordFile(folder.file(app::kAppSettingsFileName), records));
  }
  // OuvrirLRV reads the settings file of the session's public folder (or of the machine folder)
  // into the session.
  void read() { app::OuvrirLRV(session); }

  TempFolder folder;
  int questions = 0;
  int instrumentLists = 0;
  std::vector<bool> routingLoads;  // settingsLoaded as the routing loader saw it
};

// A whole file as a musician's last run leaves it, line by line.
std::vector<std::string> fullFile() {
  // Seventeen records with no per-staff device group and no routing records. The tests below
  // replace records by index: 1 devices, 2 folder, 3 picture, 4 layout, 12 separation.
  return {"0",
          "3//1##-120==30+90-35$80(40)100",
          "/home/musician/Songs/",
          "4frt2",
          "Accpt1_Mld2%Accpt",
          " 5# 6",
          " 7# 8",
          " 9# 10",
          "1kf300yt20em10ch",
          "vraiPiano",
          "",
          "250ddt80",
          "60BuffetAuto25",
          "45",
          "DebutPortee",
          "2-2/3",
          "FinPortee"};
}

// With no file, each velocity range becomes 40 to 64, the piano question is asked, both flags are
// set, and the devices are opened here, not at the start of play.
TEST(SettingsReader, WithoutAFileTheFirstRunRangesTheQuestionAndOpenDevices) {
  ReaderRig r;
  r.read();
  const auto& st = r.session.settings;
  EXPECT_EQ(st.fmVelocityMin, 40);
  EXPECT_EQ(st.fmVelocityMax, 64);
  EXPECT_EQ(st.faVelocityMin, 40);
  EXPECT_EQ(st.faVelocityMax, 64);
  EXPECT_EQ(r.questions, 1);
  EXPECT_TRUE(r.session.app.settingsFileMissing);
  EXPECT_TRUE(r.session.app.settingsLoaded);
  EXPECT_GT(r.devices.openCount(0), 0) << "the devices are opened for the first run";
  EXPECT_EQ(r.instrumentLists, 0) << "the instrument list is not rebuilt by the reader";

  // Each later MIDI opening looks again and asks again, without reopening.
  r.session.settings.fmVelocityMax = 99;
  const int opened = r.devices.openCount(0);
  r.read();
  EXPECT_EQ(r.questions, 2);
  EXPECT_EQ(r.session.settings.fmVelocityMax, 64);
  EXPECT_EQ(r.devices.openCount(0), opened);
}

// One device record with what it must give: fm, fa and mid are {min, max} pairs.
struct DevicesLine {
  const char* line;
  int deviceFA, melody;
  long latency;
  int fm[2], fa[2], mid[2];
};

class SettingsReaderDevices : public ::testing::TestWithParam<DevicesLine> {};

TEST_P(SettingsReaderDevices, ReadsDevicesLatencyAndRanges) {
  const DevicesLine& c = GetParam();
  ReaderRig r;
  auto& st = r.session.settings;
  // A record without the bracketed MIDI range must leave these two values exactly as they were.
  st.midVelocityMin = 45;  // what a line without "(" and ")" must keep
  st.midVelocityMax = 99;
  std::vector<std::string> records = fullFile();
  records[1] = c.line;
  r.writeFile(records);
  r.read();
  EXPECT_EQ(r.session.app.deviceFA, c.deviceFA);
  EXPECT_EQ(r.session.app.staffDevice[0], c.melody);
  EXPECT_EQ(st.synthLatencyMs, c.latency);
  EXPECT_EQ(r.session.app.savedSynthLatencyMs, c.latency);
  EXPECT_EQ(st.fmVelocityMin, c.fm[0]);
  EXPECT_EQ(st.fmVelocityMax, c.fm[1]);
  EXPECT_EQ(st.faVelocityMin, c.fa[0]);
  EXPECT_EQ(st.faVelocityMax, c.fa[1]);
  EXPECT_EQ(st.midVelocityMin, c.mid[0]);
  EXPECT_EQ(st.midVelocityMax, c.mid[1]);
}

// The first line is fullFile's own record, so every field is read as written.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsReaderDevices,
    ::testing::Values(DevicesLine{"3//1##-120==30+90-35$80(40)100", 3, 1, -120, {30, 90}, {35, 80}, {40, 100}},
                      // A zero bound gives the usual range; the MIDI range is not in the line.
                      DevicesLine{"0//0##0==0+90-35$80", 0, 0, 0, {40, 70}, {35, 80}, {45, 99}},
                      // One device only: the melody goes where the accompaniment goes.
                      DevicesLine{"5", 5, 5, 0, {50, 70}, {40, 70}, {45, 99}},
                      // Written by hand: a velocity no note can have is the loudest there is.
                      DevicesLine{"2//1##0==30+300-35$80(40)100", 2, 1, 0, {30, 127}, {35, 80}, {40, 100}}));

TEST(SettingsReader, MultiTrackLinesGiveTheStaffDevicesAndCount) {
  ReaderRig r;
  std::vector<std::string> records = fullFile();
  // Three device records after the device record give staffCount 1: the group holds staffCount + 2
  // records, so 3 - 2 = 1.
  records.insert(records.begin() + 2, {"4Multipiste", "2Multipiste", "7Multipiste"});
  r.writeFile(records);
  r.read();
  EXPECT_EQ(r.session.song.staffCount, 1);
  EXPECT_EQ(r.session.app.storedStaffDevice[1], 4);
  EXPECT_EQ(r.session.app.storedStaffDevice[2], 2);
  EXPECT_EQ(r.session.app.storedStaffDevice[3], 7);
  EXPECT_EQ(r.session.app.songFolder, "/home/musician/Songs/") << "the line after the group is the folder";
}

// The layout text matches only when it equals messages(22) in the loaded language. Under English
// the French text does not match and the layout ends as Accpt1, while the play mode after "%" is
// kept either way.
TEST(SettingsReader, LayoutIsRecognisedOnlyInTheLanguageItWasWrittenIn) {
  for (const int language : {i18n::kFrench, i18n::kEnglish}) {
    ReaderRig r;
    std::vector<std::string> records = fullFile();
    records[4] = r.session.messages(22) + "%Accpt";  // written in French
    r.writeFile(records);
    if (language != i18n::kFrench) {
      ASSERT_EQ(i18n::loadLanguage(r.session.messages, language, std::string(LYRAVO_DATA_DIR) + "/lang").status,
                i18n::LanguageLoadStatus::Ok);
      // Guards the test itself: the English text must differ from the French one, or the mismatch
      // would never happen.
      ASSERT_NE(r.session.messages(22), records[4].substr(0, records[4].find('%')));
    }
    r.read();
    const song::ChannelLayout expected = language == i18n::kFrench ? song::ChannelLayout::AllOn1 : song::ChannelLayout::Accpt1;
    EXPECT_EQ(r.session.settings.channelLayout, expected) << "language " << language;
    EXPECT_EQ(r.session.app.songFileLayout, expected);
    EXPECT_EQ(r.session.app.favouriteSnapshot.channelLayout, expected);
    EXPECT_EQ(r.session.app.songFilePlayMode, "Accpt");
    // The layout list is filled in its order, in the language of the day.
    ASSERT_EQ(r.view.listCount("lstCanal"), 4);
    EXPECT_EQ(r.view.listItem("lstCanal", 2), r.session.messages(22));
  }
}

// One separation record with what it must give: the notes' separation value, the two upright
// flags, and the upright value.
struct SeparationLine {
  const char* line;
  long separation;
  bool upright, automatic;
  long value;
};

class SettingsReaderSeparation : public ::testing::TestWithParam<SeparationLine> {};

TEST_P(SettingsReaderSeparation, ReadsTheUprightPiano) {
  const SeparationLine& c = GetParam();
  ReaderRig r;
  // Preset so the "70" case, which has no "Buffet", can be seen to keep 20.
  r.session.app.uprightValue = 20;
  std::vector<std::string> records = fullFile();
  records[12] = c.line;
  r.writeFile(records);
  r.read();
  const auto& a = r.session.app;
  EXPECT_EQ(a.separateNotesValue, c.separation);
  EXPECT_EQ(a.uprightPiano, c.upright);
  EXPECT_EQ(a.uprightAuto, c.automatic);
  EXPECT_EQ(a.uprightValue, c.value);
  EXPECT_EQ(r.view.isChecked("mnuPianoBuffet"), c.upright);
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsReaderSeparation,
                         ::testing::Values(SeparationLine{"60BuffetAuto25", 60, true, true, 25},
                                           SeparationLine{"45Buffet12", 45, true, false, 12},
                                           SeparationLine{"70", 70, false, false, 20}));

// A present file rebuilds the instrument list once and leaves the devices closed, unlike the
// no-file path of the first test.
TEST(SettingsReader, AFullFileRestoresEveryLine) {
  ReaderRig r;
  r.writeFile(fullFile());
  r.read();
  const auto& a = r.session.app;
  const auto& st = r.session.settings;
  EXPECT_EQ(a.pictureNumber, 4);
  EXPECT_TRUE(st.organMode);
  EXPECT_TRUE(r.view.isChecked("mnuDecapPrgChg"));
  EXPECT_EQ(st.programAllOn1, 5);
  EXPECT_EQ(st.programAllOn2, 6);
  EXPECT_EQ(st.programAccpt1, 7);
  EXPECT_EQ(st.programAccpt2, 8);
  EXPECT_EQ(st.programMelody2, 9);
  EXPECT_EQ(st.programMelody1, 10);
  EXPECT_EQ(a.favouriteSnapshot.programMelody1, 10);
  EXPECT_EQ(a.samplePreload, 1);
  EXPECT_EQ(a.trillWindowMs, 300);
  EXPECT_EQ(a.trillAccentValue, 20);
  EXPECT_EQ(a.trillAccentShort, 10);
  EXPECT_TRUE(a.accentTrillsOn);
  EXPECT_TRUE(r.view.isChecked("mnuAccentTrilles"));
  EXPECT_FALSE(a.electronicPiano);
  EXPECT_EQ(a.pedalLatencyMs, 250);
  EXPECT_EQ(a.handPedalExtraMs, 80);
  EXPECT_EQ(a.lengthenNotesValue, 45);
  EXPECT_TRUE(a.twoSynthRouting);
  EXPECT_TRUE(a.overflowNotesOn);
  EXPECT_EQ(a.pedalStaff, 3);
  EXPECT_EQ(st.playMode, "Accpt") << "two synthesizers keep the mode of the layout line";
  EXPECT_FALSE(a.settingsFileMissing);
  EXPECT_TRUE(a.settingsLoaded);
  EXPECT_EQ(r.instrumentLists, 1);
  EXPECT_EQ(r.devices.openCount(0), 0) << "the start of play opens the devices";
  EXPECT_TRUE(r.routingLoads.empty()) << "no routing records";
}

TEST(SettingsReader, AFileEndingAfterThePictureLineLeavesTheRestAsItWas) {
  ReaderRig r;
  auto& a = r.session.app;
  auto& st = r.session.settings;
  st.channelLayout = song::ChannelLayout::Accpt2;
  st.programAccpt1 = 33;
  a.trillWindowMs = 123;
  a.pedalLatencyMs = 321;
  a.separateNotesValue = 77;
  a.electronicPiano = false;
  a.lengthenNotesValue = 5;
  const std::vector<std::string> all = fullFile();
  // Keeps only records 0 to 3: the language, devices, folder and picture records.
  r.writeFile({all.begin(), all.begin() + 4});
  r.read();
  EXPECT_EQ(st.channelLayout, song::ChannelLayout::Accpt2);
  EXPECT_EQ(st.programAccpt1, 33);
  EXPECT_EQ(a.trillWindowMs, 123);
  EXPECT_EQ(a.pedalLatencyMs, 321);
  EXPECT_EQ(a.separateNotesValue, 77);
  // The records that are absent do not all leave their fields alone: electronicPiano becomes true
  // and lengthenNotesValue 60, as asserted here.
  EXPECT_TRUE(a.electronicPiano);
  EXPECT_EQ(a.lengthenNotesValue, 60);
  EXPECT_TRUE(r.routingLoads.empty());
  EXPECT_TRUE(st.organMode);
}

TEST(SettingsReader, RoutingRecordsReachTheRoutingLoaderBeforeTheFileCountsAsRead) {
  ReaderRig r;
  std::vector<std::string> records = fullFile();
  // Four device records mean two staffs. The staff record becomes "1-1/0", so it is followed by
  // the four routing records inserted after it.
  records.insert(records.begin() + 2, {"0Multipiste", "1Multipiste", "0Multipiste", "1Multipiste"});
  const auto at = std::find(records.begin(), records.end(), "2-2/3");
  *at = "1-1/0";
  records.insert(at + 1, {"r1", "r2", "r3", "r4"});
  r.writeFile(records);
  r.read();
  const auto& a = r.session.app;
  EXPECT_FALSE(a.twoSynthRouting);
  // Without two-synthesizer routing, the play mode is "Portée" whatever the layout record holds.
  EXPECT_EQ(r.session.settings.playMode, "Portée");
  EXPECT_FALSE(a.overflowNotesOn);
  EXPECT_EQ(a.staffRoutingText[4], "r4");
  EXPECT_EQ(r.session.song.staffCount, 2);
  ASSERT_EQ(r.routingLoads.size(), 1u);
  // One routing load, seen while settingsLoaded was still false: the routing must be loaded before
  // the reader marks the file as read.
  EXPECT_FALSE(r.routingLoads[0]) << "the loader returns at once once the file counts as read";
}

// A file written by hand, cut anywhere, or of another program: what can be
// read is read, and nothing stops the program.
TEST(SettingsReader, DamagedFilesNeverStopTheProgram) {
  std::string whole;
  for (const auto& rec : fullFile()) whole += "\"" + rec + "\"\r\n";
  // A fixed seed makes the noise the same on every run, so a failure can be repeated.
  std::mt19937 random(16);
  std::vector<std::string> files;
  // Every prefix of a valid file, from empty to whole, cutting inside quotes and between CR and
  // LF.
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) files.push_back(whole.substr(0, cut));
  for (int n = 0; n < 50; ++n) {
    // Up to 399 random bytes, zeros and quotes included.
    std::string noise(static_cast<std::size_t>(random() % 400), '\0');
    for (char& c : noise) c = static_cast<char>(random() % 256);
    files.push_back(noise);
  }
  for (const std::string& content : files) {
    ReaderRig r;
    {
      std::ofstream out(r.folder / app::kAppSettingsFileName, std::ios::binary);
      out << content;
    }
    r.read();
    const auto& st = r.session.settings;
    EXPECT_TRUE(r.session.app.settingsLoaded);
    for (int v : {st.fmVelocityMin, st.fmVelocityMax, st.faVelocityMin, st.faVelocityMax, st.midVelocityMin,
                  st.midVelocityMax}) {
      // Whatever the file holds, each velocity bound must stay in the MIDI range 1 to 127.
      EXPECT_TRUE(v >= 1 && v <= 127) << v << " read from a file of " << content.size() << " bytes";
    }
    EXPECT_GE(r.session.song.staffCount, 0);
  }
}

// --- Round trip: what the shutdown writes, the next start gives back ----------

std::string pick(std::mt19937& random, std::initializer_list<const char*> choices) {
  // Returns one of the choices, using random() modulo their count.
  return *(choices.begin() + random() % choices.size());
}

// Inclusive at both ends: within(r, -500, 500) can return 1001 values.
int within(std::mt19937& random, int low, int high) {
  return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
}

void randomSettings(app::Session& s, std::mt19937& random) {
  auto& a = s.app;
  auto& st = s.settings;
  a.deviceFA = within(random, 0, 5);
  a.staffDevice[0] = within(random, 0, 5);
  st.synthLatencyMs = within(random, -500, 500);
  for (int* v : {&st.fmVelocityMin, &st.fmVelocityMax, &st.faVelocityMin, &st.faVelocityMax, &st.midVelocityMin,
                 &st.midVelocityMax}) {
    *v = within(random, 1, 127);
  }
  a.twoSynthRouting = random() % 2 == 0;
  s.song.staffCount = within(random, 0, 6);
  // Fills staffs 1 to staffCount + 2, the count of per-staff device records the writer writes.
  for (int k = 1; k <= s.song.staffCount + 2; ++k) a.staffDevice[k] = within(random, 0, 5);
  a.songFolder = pick(random, {"/home/élise/Chansons/", "/media/usb/songs/", "/home/u/My Songs/"});
  a.pictureNumber = within(random, 0, 20);
  st.organMode = random() % 2 == 0;
  // One of four fixed codes, cast to a layout.
  st.channelLayout = static_cast<song::ChannelLayout>(std::stoi(pick(random, {"22", "23", "1143", "1166"})));
  // Per-staff routing always reads back as "Portée", so only two-synthesizer routing may draw
  // another mode and still round-trip.
  st.playMode = a.twoSynthRouting ? pick(random, {"Accpt", "Duo", "Mélodie", "Audio"}) : std::string("Portée");
  for (int* v : {&st.programAllOn1, &st.programAllOn2, &st.programAccpt1, &st.programAccpt2, &st.programMelody1,
                 &st.programMelody2}) {
    *v = within(random, 0, 127);
  }
  a.samplePreload = within(random, 0, 1);
  a.trillWindowMs = within(random, 100, 600);
  a.trillAccentValue = within(random, 0, 60);
  a.trillAccentShort = within(random, 0, 60);
  a.accentTrillsOn = random() % 2 == 0;
  a.electronicPiano = random() % 2 == 0;
  a.pedalLatencyMs = within(random, 0, 1600);
  a.handPedalExtraMs = within(random, 0, 500);
  a.separateNotesValue = within(random, 21, 200);
  a.uprightPiano = random() % 2 == 0;
  a.uprightAuto = random() % 2 == 0;
  a.uprightValue = within(random, 1, 70);
  a.lengthenNotesValue = within(random, 0, 200);
  a.overflowNotesOn = random() % 2 == 0;
  // The pedal staff may be any staff from 0 to staffCount + 2.
  a.pedalStaff = within(random, 0, static_cast<int>(s.song.staffCount) + 2);
  const bool routing = random() % 2 == 0;
  // Routing texts are all set or all empty, so their records are written for every staff or for
  // none.
  for (int k = 1; k <= s.song.staffCount + 2; ++k) {
    a.staffRoutingText[k] = routing ? "Portée " + std::to_string(k) + ";" + std::to_string(within(random, 1, 16)) : "";
  }
}

// An administrator's file gives a musician who has no preferences of their
// own the machine's; once the musician's own file is written, it is theirs
// that the next run reads, and the machine's file is left as it was.
TEST(SettingsReader, TheMachinesFileGivesTheDefaultsUntilTheMusicianHasTheirOwn) {
  TempFolder machine;
  std::vector<std::string> machineFile = fullFile();
  // A folder distinct from fullFile's, so the test can tell which file was read.
  machineFile[2] = "/srv/shared-songs/";
  ASSERT_TRUE(app::writeRecordFile(machine.file(app::kAppSettingsFileName), machineFile));

  ReaderRig first;
  first.session.app.machineFolder = machine.str();
  first.read();
  EXPECT_EQ(first.session.app.songFolder, "/srv/shared-songs/");
  // A machine file counts as a settings file, so no first-run question is asked.
  EXPECT_EQ(first.questions, 0) << "the machine's file is a settings file: no first-run question";
  first.session.app.songFolder = "/home/musician/Mine/";
  // Writes to the musician's public folder only; the machine folder is not written.
  ASSERT_TRUE(app::writeAppSettingsFile(first.session));

  ReaderRig next;
  // The same public folder, so this read finds the file written just before.
  next.session.app.publicFolder = first.session.app.publicFolder;
  next.session.app.machineFolder = machine.str();
  next.read();
  EXPECT_EQ(next.session.app.songFolder, "/home/musician/Mine/");
  std::vector<std::string> machineAfter;
  ASSERT_TRUE(app::readAppSettingsFile(machine.file(app::kAppSettingsFileName), machineAfter));
  EXPECT_EQ(machineAfter[2], "/srv/shared-songs/");
}

TEST(SettingsReader, TheLanguageOfTheLastRunIsTheFilesFirstLine) {
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{"0", "x"}, i18n::kFrench}, {{"1", "x"}, i18n::kDutch}, {{"2"}, i18n::kEnglish},
      {{"3"}, -1},                 {{"", "1"}, -1},            {{"1x"}, -1},
  };
  for (const auto& [records, language] : cases) {
    TempFolder folder;
    ASSERT_TRUE(app::writeRecordFile(folder.file(app::kAppSettingsFileName), records));
    EXPECT_EQ(app::savedLanguage(folder.file(app::kAppSettingsFileName)), language) << records.front();
  }
  TempFolder empty;
  EXPECT_EQ(app::savedLanguage(empty.file(app::kAppSettingsFileName)), -1);
  EXPECT_EQ(app::savedLanguage(""), -1);
}

TEST(SettingsReader, WhatTheShutdownWritesTheNextStartGivesBackInEveryLanguage) {
  for (const int language : {i18n::kFrench, i18n::kDutch, i18n::kEnglish}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      std::mt19937 random(seed);
      ReaderRig before;
      ReaderRig after;
      // Both rigs load the same language, since the layout record is written and matched in the
      // loaded messages.
      for (ReaderRig* rig : {&before, &after}) {
        if (language != i18n::kFrench) {
          ASSERT_EQ(
              i18n::loadLanguage(rig->session.messages, language, std::string(LYRAVO_DATA_DIR) + "/lang").status,
              i18n::LanguageLoadStatus::Ok);
        }
      }
      randomSettings(before.session, random);
      // The reading rig uses the writer's folder, so it reads the file just written.
      after.session.app.publicFolder = before.session.app.publicFolder;
      ASSERT_TRUE(app::writeAppSettingsFile(before.session));
      const std::vector<std::string> written = app::appSettingsRecords(before.session);
      after.read();
      // Writing the read session again must give the same records, so every field survives the
      // round trip.
      EXPECT_EQ(app::appSettingsRecords(after.session), written) << "language " << language << ", seed " << seed;
      // The values the songs take, beyond the records themselves.
      EXPECT_EQ(after.session.app.songFilePlayMode, before.session.settings.playMode.text());
      EXPECT_EQ(after.session.app.songFileLayout, before.session.settings.channelLayout);
    }
  }
}

}  // namespace
}  // namespace lyravo::test
