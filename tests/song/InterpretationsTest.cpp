// Interpretations applied to a loaded song: each record group reaches the
// setting it belongs to, older and damaged files, the staff-count check,
// the summary in three languages, and the round trip of every demo song.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/InterpretationRig.h"
#include "control/tempo/Tempo.h"
#include "i18n/Language.h"
#include "platform/text/Cp1252.h"
#include "song/SongTestSupport.h"

namespace {

using namespace lyravo;
using test::InterpretationRig;
namespace screen = app::screen;

// Quotes each record, turns it from UTF-8 into Windows-1252 and ends it with CRLF, as an
// interpretation file holds it; {"FinLong", "é"} gives the quoted "FinLong" line, then a quoted
// line of the single byte 0xE9.
std::string fileOf(std::initializer_list<std::string> records) {
  std::string text;
  for (const auto& r : records) text += "\"" + text::utf8ToCp1252(r) + "\"\r\n";
  return text;
}

// Binary mode keeps the CRLF endings byte for byte; the temporary stream closes at the end of the
// statement, so the file is complete before the next load reads it.
void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Opens the song with interpretation `letter` already in its folder and
// answers the choice dialogue with it.
void openWith(InterpretationRig& r, char letter) {
  ASSERT_TRUE(r.load());
  ASSERT_EQ(r.state(), screen::kInterpretationChoice);
  // The list index is the letter's place in the song's letters: with letters "abd", letter 'd' is
  // entry 2.
  r.pick("lstListe", static_cast<int>(r.song().interpretationLetters.find(letter)));
  r.click("cmdOK");
  ASSERT_EQ(r.state(), screen::kPerformance);
}

// Opens the song once without interpretation, so that its name and folder
// are known, then writes `bytes` as interpretation `letter`.
void prepare(InterpretationRig& r, char letter, const std::string& bytes) {
  // This first load leaves the choice dialogue out, since no interpretation exists yet, and makes
  // r.qun() name the file beside the song; the boxes are cleared so that later checks see only
  // what reopening shows.
  ASSERT_TRUE(r.load());
  put(r.qun(letter), bytes);
  r.view.boxes.clear();
}

TEST(InterpretationApply, UserFermatasStayAndSongFermatasGo) {
  InterpretationRig r;
  ASSERT_TRUE(r.load());
  auto& song = r.song();
  song.at(5).longStartMark = 311;
  song.at(9).longEndMark = 312;
  song.at(12).longStartMark = 321;
  song.at(15).longEndMark = 322;
  // Marks 311 to 322 are the ones the test expects back from the interpretation; 111 and 222 are
  // expected to be cleared once it is applied.
  song.at(20).longStartMark = 111;
  song.at(22).longEndMark = 222;
  r.writeCurrent('a');
  // The song file itself holds the song's fermatas; here they are put back
  // by hand after the reload wiped them with the table.
  ASSERT_TRUE(r.load());
  song.at(20).longStartMark = 111;
  song.at(22).longEndMark = 222;
  // Entry 0 is 'a', the one interpretation written above.
  r.pick("lstListe", 0);
  r.click("cmdOK");
  EXPECT_EQ(song.at(5).longStartMark, 311);
  EXPECT_EQ(song.at(9).longEndMark, 312);
  EXPECT_EQ(song.at(12).longStartMark, 321);
  EXPECT_EQ(song.at(15).longEndMark, 322);
  EXPECT_EQ(song.at(20).longStartMark, 0);
  EXPECT_EQ(song.at(22).longEndMark, 0);
}

TEST(InterpretationApply, OlderRecordsSevenAndTen) {
  InterpretationRig r;
  prepare(r, 'a', fileOf({"FinLong", "50#0", "75", "40zz0", "70zz0", "22", "Mélodie + Accpt sur Canal 1", "3#4f",
                          "0#0", "0#1", "127", "127", "127", "100", "2", "0", "300", "FinDollars", "4", "110",
                          "FinRitardando"}));
  // Non-default values set before applying, so that seeing 0 afterwards proves the older layout
  // record reset them.
  r.session.app.deviceFA = 1;
  r.session.app.staffDevice[0] = 1;
  r.session.app.lengthenNotesValue = 0;
  openWith(r, 'a');
  EXPECT_EQ(r.session.settings.velocityOffset, 22);
  EXPECT_EQ(r.session.app.lengthenNotesValue, 0);
  EXPECT_EQ(r.session.settings.channelLayout, song::ChannelLayout::AllOn1);
  EXPECT_EQ(r.session.app.deviceFA, 0);
  EXPECT_EQ(r.session.app.staffDevice[0], 0);
  EXPECT_EQ(r.session.settings.songTempo, 100);
  EXPECT_EQ(r.song().at(4).localTempo, 110);
  // The file ends after "FinRitardando": the later groups keep their values
  // and nothing is said to be wrong.
  EXPECT_EQ(r.session.settings.scoreName, "");
  EXPECT_EQ(r.session.settings.playMode, song::SongSettings{}.playMode);
  // 0 marks a file read without damage; the damaged case below leaves -1.
  EXPECT_EQ(r.song().currentInterpretation, 0);
  // 288 and 310 joined by "|" are the damage message the next test expects as the last box.
  for (const auto& b : r.view.boxLines()) EXPECT_NE(b, r.session.messages(288) + "|" + r.session.messages(310));
}

TEST(InterpretationApply, ADamagedFileKeepsWhatWasReadAndSaysSo) {
  InterpretationRig r;
  prepare(r, 'a', fileOf({"E6", "FinLong", "50#0", "75#1", "40k40zz0", "70k70zz0", "Piano1et2", "15#60", "#0",
                          "23@@0//1##0", "3#4f", "0#0", "0#1", "127frt200", "127", "127", "88"}));
  openWith(r, 'a');
  // The record "127frt200" is not a number; the reading still keeps what it read, such as tempo 88
  // and program 3 from "3#4f".
  EXPECT_EQ(r.view.boxLines().back(), r.session.messages(288) + "|" + r.session.messages(310));
  EXPECT_EQ(r.session.settings.songTempo, 88);
  EXPECT_EQ(r.session.settings.programAllOn1, 3);
  EXPECT_EQ(r.song().at(6).longStartMark, 311);
  EXPECT_EQ(r.song().currentInterpretation, -1);
  // A damaged interpretation also changes the caption of cmdDefault to message 251.
  EXPECT_EQ(r.view.text("cmdDefault"), r.session.messages(251));
}

TEST(InterpretationApply, AFileWrittenInFrenchReadInDutch) {
  InterpretationRig r;
  ASSERT_TRUE(r.load());
  r.session.settings.channelLayout = song::ChannelLayout::Accpt2;
  r.session.settings.synthLatencyMs = 40;
  r.song().at(30).localTempo = 90;
  r.writeCurrent('a');
  ASSERT_EQ(i18n::loadLanguage(r.session.messages, i18n::kDutch, std::string(LYRAVO_DATA_DIR) + "/lang").status,
            i18n::LanguageLoadStatus::Ok);
  // Set to a different layout first, so the check below can only pass if the file's layout is
  // applied after the switch to Dutch.
  r.session.settings.channelLayout = song::ChannelLayout::Accpt1;
  openWith(r, 'a');
  EXPECT_EQ(r.session.settings.channelLayout, song::ChannelLayout::Accpt2);
  const std::string summary = song::LireQun(r.session, 0);
  // The first summary line in Dutch is 21 characters plus CRLF, hence the 23-character prefix.
  EXPECT_EQ(summary.substr(0, 23), "SynthBgldg = Synth FA\r\n");
  EXPECT_NE(summary.find("Latentie = 40"), std::string::npos);
  EXPECT_NE(summary.find("Ritardando=ja"), std::string::npos);
}

TEST(InterpretationApply, SummaryLinesInEachLanguage) {
  const struct {
    int language;
    const char* pedal;
    const char* ritardando;
  } cases[] = {{i18n::kFrench, "  Pas de pédale forte", "Ritardando=non"},
               {i18n::kEnglish, "  No Sustain pedal", "Ritardando=no"},
               {i18n::kDutch, "  Geen sustain pedaal", "Ritardando=nee"}};
  for (const auto& c : cases) {
    InterpretationRig r;
    ASSERT_TRUE(r.load());
    r.session.settings.fmVelocityMin = 33;
    r.writeCurrent('a');
    // French needs no loading: the rig starts with French messages, as the first case expects.
    if (c.language != i18n::kFrench) {
      i18n::loadLanguage(r.session.messages, c.language, std::string(LYRAVO_DATA_DIR) + "/lang");
    }
    ASSERT_TRUE(r.load());
    // The choice dialogue shows the summary of the interpretation in lblSlider.
    const std::string summary = r.view.text("lblSlider");
    std::vector<std::string> lines;
    // Splits on CRLF; when no CRLF is left, find gives npos and substr takes the rest, so "a\r\nb"
    // yields "a" and "b".
    for (std::size_t from = 0;;) {
      const auto at = summary.find("\r\n", from);
      lines.push_back(summary.substr(from, at - from));
      if (at == std::string::npos) break;
      from = at + 2;
    }
    ASSERT_EQ(lines.size(), 7U) << summary;
    EXPECT_EQ(lines[2], c.ritardando);
    // 33 is the minimum set above, 70 the unchanged maximum.
    EXPECT_EQ(lines[3], "VeloDuoMinMax=33-70   VeloAccptMinMax=40k40-70k70");
    EXPECT_EQ(lines[4], "   Tempo=120   Transpo=0");
    EXPECT_EQ(lines[5], c.pedal);
    EXPECT_EQ(lines[6], r.session.messages(456) + "/");
  }
}

TEST(InterpretationApply, ThePedalGroupHoldsEveryLineEvenWhenEmpty) {
  InterpretationRig r;
  ASSERT_TRUE(r.load());
  const auto records = song::interpretationRecords(song::captureInterpretation(r.session));
  const auto begin = std::find(records.begin(), records.end(), "DebutDureePed");
  const auto end = std::find(records.begin(), records.end(), "FinDureePed");
  ASSERT_NE(begin, records.end());
  // Three records per line of the table lie strictly between the two markers even with no pedal
  // values: a song of 100 lines gives 300.
  EXPECT_EQ(end - begin - 1, 3 * r.song().eventCount);
}

TEST(InterpretationApply, AStaffCountThatDiffersResetsTheRouting) {
  InterpretationRig r;
  int resets = 0;
  // Counts each time the load resets the staff routing.
  r.session.loadHooks.resetStaffRouting = [&resets](app::Session&) { ++resets; };
  ASSERT_TRUE(r.load());
  r.session.app.twoSynthRouting = false;
  auto saved = song::captureInterpretation(r.session);
  // One staff more than the song has, with a device entry added to match, so the saved routing no
  // longer fits the song.
  saved.savedStaffCount = r.song().staffCount + 1;
  saved.staffDevices.push_back(0);
  ASSERT_TRUE(song::writeInterpretationFile(r.qun('a'), saved));
  openWith(r, 'a');
  const auto boxes = r.view.boxLines();
  // Message 1255 alone in its box tells the musician the routing was reset.
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), r.session.messages(1255) + "|"), boxes.end());
  EXPECT_GE(resets, 1);
}

TEST(InterpretationApply, AnInterpretationOfTheNextSongStartsFromTheRangesBeforeIt) {
  InterpretationRig r;
  ASSERT_TRUE(r.load());
  r.session.settings.faVelocityMin = 20;
  r.session.settings.faVelocityMax = 110;
  r.writeCurrent('a');
  // Ranges changed after saving: applying must bring back 20, and leaving must bring back these.
  r.session.settings.faVelocityMin = 45;
  r.session.settings.faVelocityMax = 65;
  openWith(r, 'a');
  EXPECT_EQ(r.session.settings.faVelocityMin, 20);
  // cmdOK1 leaves the performance; loading the same song again restores the ranges held before the
  // interpretation was applied.
  r.click("cmdOK1");
  ASSERT_TRUE(r.load());  // the same song again: the ranges before the interpretation come back
  EXPECT_EQ(r.session.settings.faVelocityMin, 45);
  EXPECT_EQ(r.session.settings.faVelocityMax, 65);
}

// Every group filled with values a musician could have set.
void fillEveryGroup(app::Session& s) {
  auto& song = s.song;
  auto& st = s.settings;
  auto& a = s.app;
  const long n = song.eventCount;
  // Two fermata pairs, at 5 to n/2 and n/2+2 to n-3.
  song.at(5).longStartMark = 311;
  song.at(n / 2).longEndMark = 312;
  song.at(n / 2 + 2).longStartMark = 321;
  song.at(n - 3).longEndMark = 322;
  st.fmVelocityMin = 35;
  st.fmVelocityMax = 95;
  st.pedalMeasures = 2;
  st.pseudoPedalOn = true;
  st.faVelocityMin = 30;
  st.faVelocityMax = 80;
  st.accompOctave = -1;
  st.melodyOctave = 1;
  st.velocityOffset = 10;
  a.lengthenNotesValue = 25;
  st.channelLayout = song::ChannelLayout::Accpt2;
  a.deviceFA = 1;
  a.staffDevice[0] = 0;
  st.synthLatencyMs = 30;
  a.twoSynthRouting = false;
  // Goes two staves past the song's count, so routing entries beyond the song's staves are filled
  // too.
  for (long k = 1; k <= song.staffCount + 2; ++k) {
    a.staffDevice[static_cast<int>(k)] = static_cast<int>(k % 2);
    a.staffRoutingText[static_cast<int>(k)] = std::to_string(k) + "g" + std::to_string(k % 3);
  }
  a.pedalStaff = 1;
  st.programAllOn1 = 4;
  st.programAllOn2 = 5;
  st.organMode = true;
  st.programAccpt1 = 6;
  st.programAccpt2 = 7;
  st.programMelody1 = 8;
  st.programMelody2 = 9;
  st.volumeSingleText = "101";
  st.volumeChannel1Text = "102";
  st.volumeChannel2Text = "103";
  a.pedalLatencyMs = 180;
  st.songTempo = 104;
  st.transposition = -3;
  st.keyTone = 2;
  st.reactionTimeMs = 400;
  song.at(n / 3).flashMark = -5;
  for (long i = 1; i <= n; i += 7) {
    song.at(i).editExtras().pedalPercent = static_cast<float>(i % 5) * 12.5F - 25.0F;
    song.at(i).editExtras().pedalPercentKind = i % 2 ? "a" : "b";
  }
  song.at(n / 4).localTempo = 90;
  song.at(n / 4 + 6).localTempo = -110;
  st.scoreName = "partition";
  st.audioStartMs = 1200;
  st.audioFileName = "violon";
  // The velocity maps and each line's delayMs depend on these settings and appear in the snapshot,
  // so they are brought up to date before the save.
  song::rebuildVelocityMaps(s);
  control::tempo::DureeReelle(s);
}

// What a dump of the loaded song shows, one text per line of the table
// (entry 0: the settings and the maps).
std::vector<std::string> snapshot(const app::Session& s) {
  // Entry 0: tempo, transposition, then the melody and accompaniment map values for velocities 1
  // to 127.
  std::string head = std::to_string(s.settings.songTempo) + "|" + std::to_string(s.settings.transposition) + "|";
  for (int v = 1; v <= 127; ++v) {
    head += std::to_string(s.song.velocityMapFM[static_cast<std::size_t>(v)]) + "," +
            std::to_string(s.song.velocityMapFA[static_cast<std::size_t>(v)]) + " ";
  }
  std::vector<std::string> out{head};
  for (long i = 1; i <= s.song.eventCount; ++i) {
    const auto& e = s.song.at(i);
    out.push_back(std::to_string(e.delayMs) + " " + std::to_string(e.localTempo) + " " +
                  std::to_string(e.longStartMark) + " " + std::to_string(e.longEndMark) + " " +
                  std::to_string(e.flashMark) + " " + std::to_string(e.extras().pedalPercent) + e.extras().pedalPercentKind);
  }
  return out;
}

// The first line where two snapshots differ, or -1.
long firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  // When one snapshot is a prefix of the other, the first missing entry is the difference: sizes 5
  // and 7 with equal first 5 give 5.
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

TEST(InterpretationRoundTrip, EveryDemoSongSavesAppliesAndSavesTheSame) {
  for (const std::string& path : test::demoSongs()) {
    const std::string demo = std::filesystem::path(path).filename().string();
    InterpretationRig r(demo);
    ASSERT_TRUE(r.load()) << demo;
    fillEveryGroup(r.session);
    // cmdLong then cmdOK saves the settings as a new interpretation; in a folder without one it
    // takes letter 'a'.
    r.click("cmdLong");
    r.click("cmdOK");
    ASSERT_EQ(r.song().interpretationLetters, "a") << demo;
    const auto whenSaved = snapshot(r.session);

    openWith(r, 'a');
    const auto reopened = snapshot(r.session);
    // Applying 'a' must rebuild the exact settings, maps and per-line values seen when it was
    // saved.
    const long at = firstDifference(reopened, whenSaved);
    auto lineOf = [at](const std::vector<std::string>& v) {
      return at >= 0 && at < static_cast<long>(v.size()) ? v[static_cast<std::size_t>(at)] : std::string();
    };
    EXPECT_EQ(at, -1) << demo << ": " << lineOf(reopened) << " / " << lineOf(whenSaved);
    r.click("cmdLong");
    r.click("cmdOK");
    ASSERT_EQ(r.song().interpretationLetters, "ab") << demo;
    // Saving the applied interpretation again as 'b' must give the same bytes as 'a', so a save
    // and apply round trip loses nothing.
    EXPECT_TRUE(test::readFile(r.qun('a')) == test::readFile(r.qun('b'))) << demo;
  }
}

}  // namespace
