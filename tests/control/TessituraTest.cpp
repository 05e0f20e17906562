// The tessitura screen: the summary of range, key signatures and organ
// check, its transposition and octave buttons, and the key names it shares
// with the transposition panel.
#include <gtest/gtest.h>

#include "KeyboardsRig.h"

namespace lyravo::test {
namespace {

using control::keyboard::AfficherTessiture;

struct Line {
  const char* kind;
  long note;
  int velocity = 0;
};

// A song as the loader leaves it: a preamble with the key signature and the
// melody's range after its phrase marker, then the body.
void setSong(song::Song& song, const std::vector<Line>& preamble, const std::vector<Line>& body) {
  song.events.assign(1, song::Event{});
  auto add = [&](const Line& l) {
    song::Event e;
    e.kind = l.kind;
    e.note = l.note;
    e.velocity = l.velocity;
    e.staff = 1;
    song.events.push_back(e);
  };
  add({"FMes", 0});
  for (const Line& l : preamble) add(l);
  const long start = static_cast<long>(song.events.size());
  add({"FR", 0});
  for (const Line& l : body) add(l);
  song.eventCount = static_cast<long>(song.events.size()) - 1;
  song.sectionStart = {0, 3, start};
  song.sectionOrdinal = {0, 0, 1};
  song.sectionCount = 2;
}

const std::vector<Line> kPreamble = {{"FArm", 0, 2}, {"FR", 0}, {"FM", 62}, {"FM", 74}};
// Accompaniment 30 (below the organ), 43, 100 (above); melody 62, 40 (below
// its four octaves), 98 (above); each played once, on and off.
const std::vector<Line> kBody = {{"F1E", 0},  {"FA", 30},  {"nFA", 30}, {"FA", 43},  {"nFA", 43},
                                 {"FA+", 100}, {"nFA+", 100}, {"FM", 62}, {"nFM", 62}, {"FM-", 40},
                                 {"nFM-", 40}, {"FM", 98},  {"nFM", 98}};

class TessituraSummary : public ::testing::Test {
 protected:
  TessituraSummary() {
    // The French texts, with a few short enough to read in a failure.
    m.at(154) = "Solo=";
    m.at(196) = "MLow=";
    m.at(197) = "MHigh=";
    m.at(198) = "Arm=";
    m.at(199) = "T=";
    m.at(380) = "NoMelody";
    m.at(1152) = "ALow=";
    m.at(1153) = "AHigh=";
    m.at(1154) = "NoAccpt";
    m.at(1155) = "Organ";
    m.at(1156) = "[";
    m.at(1157) = " accpt, ";
    m.at(1158) = " above]";
    m.at(1159) = " mld, ";
    m.at(1160) = "Accpt=";
    m.at(1161) = " Mld=";
    settings.soloKeyName = "Do";
  }
  std::string summary() { return AfficherTessiture(song, settings, m, false).summary; }
  song::Song song;
  song::SongSettings settings;
  i18n::MessageTable m;
};

const std::string kOrganCheck = "\r\n\r\nOrgan\r\n\r\n[1/2 accpt, 1/2 above]\r\n\r\n[1/2 mld, 1/2 above]";

// Note-on and note-off lines both count: 30, played once, is "1/2" below 36.
TEST_F(TessituraSummary, RangesKeySignaturesAndTheOrganCheck) {
  setSong(song, kPreamble, kBody);
  EXPECT_EQ(summary(),
            "Arm=2#   \r\nT=0\r\nSolo=Do\r\n\r\n"
            "MLow=Re5D5 = 62\r\nMHigh=Re6D6 = 74\r\n\r\n"
            "ALow=Fa#2F#2 = 30\r\nAHigh=Mi8E8 = 100" +
                kOrganCheck);
  settings.accompOctave = -1;
  settings.melodyOctave = 2;
  EXPECT_EQ(AfficherTessiture(song, settings, m, false).octaves, "Accpt=-1\r\n Mld=2");
}

// The signatures and the melody range follow the transposition less the
// soloist's key; the counted notes follow the transposition and the octaves.
TEST_F(TessituraSummary, TranspositionAndOctavesMoveWhatIsShownAndCounted) {
  setSong(song, kPreamble, kBody);
  struct Case {
    long transposition;
    int keyTone, melodyOctave, accompOctave;
    std::string start, counts;
  };
  const Case cases[] = {
      {1, 0, 0, 0, "Arm=3b   \r\nT=1\r\n", "ALow=Sol2G2 = 31"},
      {4, 0, 0, 0, "Arm=6# / 6b   \r\nT=4\r\n", "ALow=La#2A#2 = 34"},
      {3, 1, 1, 0, "Arm=4#   \r\nT=3\r\nSolo=Do\r\n\r\nMLow=Mi6E6 = 76", "ALow=La2A2 = 33"},
      // An octave up brings 30 into the organ's range; 100 becomes 112, still counted.
      {0, 0, 0, 1, "Arm=2#   \r\nT=0\r\n", "ALow=Fa#3F#3 = 42\r\nAHigh=Mi9E9 = 112\r\n\r\nOrgan\r\n\r\n[0/0 accpt, 1/2 above]"},
  };
  for (const Case& c : cases) {
    settings.transposition = c.transposition;
    settings.keyTone = c.keyTone;
    settings.melodyOctave = c.melodyOctave;
    settings.accompOctave = c.accompOctave;
    const std::string text = summary();
    SCOPED_TRACE(text);
    EXPECT_EQ(text.substr(0, c.start.size()), c.start);
    EXPECT_NE(text.find(c.counts), std::string::npos);
  }
}

TEST_F(TessituraSummary, WithoutTheMelodyRangeLinesOnlyTheCountsFollowMessage380) {
  std::vector<Line> preamble = kPreamble;
  preamble[3] = {"FA", 74};  // the second line after the marker is no "FM"
  setSong(song, preamble, kBody);
  EXPECT_EQ(summary(), "NoMelody\r\n\r\nALow=Fa#2F#2 = 30\r\nAHigh=Mi8E8 = 100" + kOrganCheck);
}

TEST_F(TessituraSummary, ASongWithoutAccompanimentSaysSoAndCountsNothing) {
  setSong(song, kPreamble, {{"FM", 62}, {"nFM", 62}});
  const std::string text = summary();
  EXPECT_NE(text.find("MHigh=Re6D6 = 74\r\nNoAccpt\r\n\r\nOrgan\r\n\r\n[0/0 accpt, 0/0 above]\r\n\r\n[0/0 mld, 0/0 above]"),
            std::string::npos)
      << text;
}

// The screen as the musician reaches it: pitch panel, "Tessit&ure", the
// buttons, "Fermer".
TEST(TessituraScreen, ButtonsTransposeWithinSevenSemitonesAndShiftTheTickedPartByOctaves) {
  KeyboardsRig rig;
  ASSERT_TRUE(rig.load());
  rig.click("cmdTessiture");
  ASSERT_EQ(rig.state(), app::screen::kPitch);
  rig.click("cmdTriAuteur");
  ASSERT_EQ(rig.state(), app::screen::kTessitura);
  EXPECT_EQ(rig.view.text("cmdOK"), rig.session.messages(34));
  EXPECT_TRUE(rig.view.isChecked("chkVeloTout"));
  auto& st = rig.session.settings;

  st.transposition = 6;
  st.songSettingsDirty = false;
  rig.click("cmdTriAuteur");
  EXPECT_EQ(st.transposition, 7);
  EXPECT_TRUE(st.songSettingsDirty);
  EXPECT_NE(rig.view.text("lblTessiture").find(rig.session.messages(199) + "7\r\n"), std::string::npos);
  rig.click("cmdTriAuteur");  // already at 7: a beep, nothing changes
  EXPECT_EQ(st.transposition, 7);
  EXPECT_EQ(rig.view.beeps, 1);
  st.transposition = -7;
  rig.click("cmdTriTitre");
  EXPECT_EQ(st.transposition, -7);
  EXPECT_EQ(rig.view.beeps, 2);

  rig.click("cmdHelpDefault");  // melody ticked
  EXPECT_EQ(st.melodyOctave, 1);
  rig.view.setChecked("chkVeloMax", true);
  rig.click("chkVeloMax");
  EXPECT_FALSE(rig.view.isChecked("chkVeloTout"));
  rig.click("cmdInstruments");
  rig.click("cmdInstruments");
  EXPECT_EQ(st.accompOctave, -2);
  EXPECT_EQ(st.melodyOctave, 1);
  EXPECT_EQ(rig.view.text("lblTranspoOctave"), rig.session.messages(1160) + "-2\r\n" + rig.session.messages(1161) + "1");

  rig.click("cmdOK");
  EXPECT_EQ(rig.state(), app::screen::kPerformance);
  EXPECT_EQ(rig.view.text("cmdOK"), "OK");
  EXPECT_EQ(rig.view.focus, "cmdPlay");
}

// IndiquerTon names the key chosen in the transposition panel's list.
TEST(TessituraScreen, IndiquerTonNamesTheKeyChosenInTheList) {
  KeyboardsRig rig;
  const std::pair<int, int> cases[] = {{-1, 232}, {7, 232}, {8, 233}, {0, 237}, {14, 239}, {6, 240}};
  for (auto [index, message] : cases) {
    rig.view.lists["lstListe"].assign(15, "");
    rig.view.index["lstListe"] = index;
    EXPECT_EQ(control::keyboard::IndiquerTon(rig.session), rig.session.messages(message)) << index;
  }
}

}  // namespace
}  // namespace lyravo::test
