// The interpretation dialogues as the musician drives them: saving under the
// first free letter or over an existing one, choosing one when the song
// opens, deleting, the default settings, the help and cancelling.
#include <gtest/gtest.h>

#include <filesystem>

#include "control/InterpretationRig.h"
#include "song/SongTestSupport.h"
#include "support/SentMessages.h"

namespace {

using namespace lyravo;
using test::InterpretationRig;
namespace fs = std::filesystem;
namespace screen = app::screen;

// Joins a box's text and title with "|", the form boxLines() records, so each box can be checked
// in one comparison; for example, box(r, 287, 310) is message 287, a bar, then message 310, and a
// box with no title ends in a bare "|".
std::string box(const InterpretationRig& r, int message, int title) {
  return r.session.messages(message) + "|" + r.session.messages(title);
}

// Opens the song with no interpretation and settles on the performance screen.
void openWithout(InterpretationRig& r) {
  // A failed ASSERT here returns only from this helper, not from the calling test, so a caller
  // keeps running on a song that did not open.
  ASSERT_TRUE(r.load());
  ASSERT_EQ(r.state(), screen::kPerformance);
}

TEST(InterpretationSave, TheFirstSaveIsLetterA) {
  InterpretationRig r;
  openWithout(r);
  // No interpretation yet: message 287 at opening.
  ASSERT_EQ(r.view.boxLines().size(), 1U);
  EXPECT_EQ(r.view.boxLines()[0], box(r, 287, 310));
  // Set before cmdLong so the saved file can be checked for this tempo: letter a's file must read
  // back 90.
  r.session.settings.songTempo = 90;
  r.click("cmdLong");
  ASSERT_EQ(r.state(), screen::kSaveInterpretation);
  EXPECT_EQ(r.view.text("lblTessiture"), r.session.messages(278));
  r.click("cmdOK");
  EXPECT_EQ(r.state(), screen::kPerformance);
  EXPECT_EQ(r.song().interpretationLetters, "a");
  EXPECT_EQ(r.song().currentInterpretation, 0);
  // A successful save clears the dirty flag, and cmdDefault's caption gets the saved letter on a
  // new line.
  EXPECT_FALSE(r.session.settings.songSettingsDirty);
  EXPECT_EQ(song::readInterpretationFile(r.qun('a')).file.songTempo, 90);
  EXPECT_EQ(r.view.text("cmdDefault"), r.session.messages(251) + "\r\na");
}

TEST(InterpretationSave, TheFirstFreeLetterFillsTheGap) {
  InterpretationRig r;
  openWithout(r);
  // Letters a, b and d exist, so c is the first gap. It is offered through message 279, and after
  // the save the letters stay in alphabetical order, "abcd", which puts c at index 2.
  for (char l : {'a', 'b', 'd'}) r.writeCurrent(l);
  ASSERT_TRUE(r.load());
  r.click("cmdOK1");  // keep the song's own settings
  ASSERT_EQ(r.state(), screen::kPerformance);
  r.click("cmdLong");
  EXPECT_EQ(r.view.text("lblTessiture"), r.session.messages(279) + "c");
  EXPECT_EQ(r.view.items("lstListe"), (std::vector<std::string>{"a", "b", "d"}));
  EXPECT_TRUE(r.view.isChecked("optDuo"));
  EXPECT_FALSE(r.view.isEnabled("lstListe"));
  r.click("cmdOK");
  EXPECT_EQ(r.song().interpretationLetters, "abcd");
  EXPECT_EQ(r.song().currentInterpretation, 2);
  EXPECT_TRUE(fs::exists(r.qun('c')));
}

TEST(InterpretationSave, AllTwentySixUsedOverwritesTheLetterChosen) {
  InterpretationRig r;
  openWithout(r);
  // With every letter from a to z taken there is no free one, so the dialogue changes to
  // overwriting (message 283) and waits for a choice.
  for (char l = 'a'; l <= 'z'; ++l) r.writeCurrent(l);
  ASSERT_TRUE(r.load());
  r.click("cmdOK1");
  r.session.settings.transposition = 3;
  r.click("cmdLong");
  EXPECT_EQ(r.view.text("lblTessiture"), r.session.messages(283));
  // OK waits for the letter to replace.
  EXPECT_FALSE(r.view.isEnabled("cmdOK"));
  r.click("cmdOK");
  EXPECT_EQ(r.state(), screen::kSaveInterpretation);
  // Index 3 in the list a–z is 'd'. Only d receives transposition 3, and its neighbour c keeps 0.
  r.pick("lstListe", 3);
  EXPECT_TRUE(r.view.isEnabled("cmdOK"));
  r.click("cmdOK");
  EXPECT_EQ(r.state(), screen::kPerformance);
  EXPECT_EQ(r.song().interpretationLetters.size(), 26U);
  EXPECT_EQ(r.song().currentInterpretation, 3);
  EXPECT_EQ(song::readInterpretationFile(r.qun('d')).file.transposition, 3);
  EXPECT_EQ(song::readInterpretationFile(r.qun('c')).file.transposition, 0);
}

TEST(InterpretationSave, OverwriteWithoutALetterWritesNothing) {
  InterpretationRig r;
  openWithout(r);
  r.writeCurrent('a');
  ASSERT_TRUE(r.load());
  r.click("cmdOK1");
  const std::string before = test::readFile(r.qun('a'));
  r.session.settings.songTempo = 70;
  r.click("cmdLong");
  r.view.setChecked("optDuo", false);
  r.view.setChecked("optAccpt", true);
  // Radio buttons are switched to Accpt before the click is raised, so the handler finds overwrite
  // chosen. It shows message 282 and preselects the first letter.
  r.click("optAccpt");
  EXPECT_EQ(r.view.text("lblTessiture"), r.session.messages(282));
  EXPECT_EQ(r.view.listIndex("lstListe"), 0);
  // The musician clears the selection: OK is refused until a letter is chosen.
  r.pick("lstListe", -1);
  EXPECT_FALSE(r.view.isEnabled("cmdOK"));
  r.click("cmdOK");
  EXPECT_EQ(r.state(), screen::kSaveInterpretation);
  EXPECT_EQ(test::readFile(r.qun('a')), before);
  // Leaving with cmdOK1 goes back to the performance screen and writes nothing, so the file's
  // bytes match the copy taken before.
  r.click("cmdOK1");
  EXPECT_EQ(r.state(), screen::kPerformance);
  EXPECT_EQ(test::readFile(r.qun('a')), before);
}

TEST(InterpretationSave, ASaveThatFailsKeepsTheListAndSaysSo) {
  InterpretationRig r;
  openWithout(r);
  // The "gone" folder is never created, so the write fails. The letter list stays empty and
  // lblExecution shows messages 67 and 66 on two lines.
  r.song().songName = (r.folder / "gone" / "Frere Jacques").string();
  r.click("cmdLong");
  r.click("cmdOK");
  EXPECT_TRUE(r.song().interpretationLetters.empty());
  EXPECT_EQ(r.view.text("lblExecution"), r.session.messages(67) + "\r\n" + r.session.messages(66));
  EXPECT_EQ(r.state(), screen::kPerformance);
}

// The fixture saves letter a with tempo 96, transposition -2 and melody velocities 30 to 90. It
// then resets the settings to SongSettings{} so that values seen later can only come from applying
// a, clears the boxes, and reopens the song, which stops at the choice dialogue.
class InterpretationChoice : public ::testing::Test {
 protected:
  // Interpretation "a": tempo 96, a transposition, melody velocities 30..90.
  void SetUp() override {
    openWithout(r);
    auto& st = r.session.settings;
    st.songTempo = 96;
    st.transposition = -2;
    st.fmVelocityMin = 30;
    st.fmVelocityMax = 90;
    r.writeCurrent('a');
    st = song::SongSettings{};
    r.view.boxes.clear();
    ASSERT_TRUE(r.load());
  }
  InterpretationRig r;
};

TEST_F(InterpretationChoice, OpensWithTheLettersAndTheFirstSummary) {
  EXPECT_EQ(r.state(), screen::kInterpretationChoice);
  EXPECT_TRUE(r.song().postLoadPending);
  EXPECT_EQ(r.view.items("lstListe"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(r.view.text("Frame1"), r.session.messages(285));
  EXPECT_NE(r.view.text("lblSlider").find("Tempo=96   Transpo=-2"), std::string::npos);
  EXPECT_NE(r.view.text("lblSlider").find("SynthAccpt = Synth FA"), std::string::npos);
}

TEST_F(InterpretationChoice, OkAppliesItAndTheLoadGoesOn) {
  r.click("cmdOK");
  EXPECT_EQ(r.view.boxLines().back(), box(r, 1057, 1058));
  EXPECT_EQ(r.state(), screen::kPerformance);
  EXPECT_FALSE(r.song().postLoadPending);
  EXPECT_EQ(r.session.settings.songTempo, 96);
  EXPECT_EQ(r.session.settings.transposition, -2);
  // The song's lowest melody velocity now maps to a's minimum of 30.
  EXPECT_EQ(r.song().velocityMapFM[static_cast<std::size_t>(r.song().songFMVelocityMin)], 30);
  EXPECT_EQ(r.view.text("cmdDefault"), r.session.messages(251) + "\r\na");
}

TEST_F(InterpretationChoice, CancelKeepsTheSongsOwnSettings) {
  r.click("cmdOK1");
  EXPECT_EQ(r.state(), screen::kPerformance);
  EXPECT_FALSE(r.song().postLoadPending);
  // 120 is the song's own tempo, not a's 96, and no letter is current (-1).
  EXPECT_EQ(r.session.settings.songTempo, 120);
  EXPECT_EQ(r.song().currentInterpretation, -1);
}

TEST_F(InterpretationChoice, EveryWayOutOfTheChoiceAsksForTheScore) {
  // OK, Annuler and Par Défaut each leave the song ready: its score is
  // opened once the dialogue has closed.
  for (const char* button : {"cmdOK", "cmdOK1", "cmdTriTitre"}) {
    SCOPED_TRACE(button);
    int requests = 0;
    // The counter and hook are set again on each pass, and the song is reopened so that the choice
    // dialogue is showing before each button is clicked.
    r.session.loadHooks.requestScoreOpening = [&](app::Session&) { ++requests; };
    ASSERT_TRUE(r.load());
    ASSERT_EQ(r.state(), screen::kInterpretationChoice);
    r.click(button);
    EXPECT_EQ(requests, 1);
  }
}

TEST_F(InterpretationChoice, DeletingTheCurrentLetterLeavesNoneChosen) {
  // The scripted Yes confirms the deletion. The confirmation box is message 384 followed by the
  // letter, with an empty title.
  r.view.answers = {app::Answer::Yes};
  r.click("cmdTriAuteur");
  EXPECT_EQ(r.view.boxLines().back(), r.session.messages(384) + "a|");
  EXPECT_FALSE(fs::exists(r.qun('a')));
  EXPECT_TRUE(r.song().interpretationLetters.empty());
  EXPECT_TRUE(r.view.items("lstListe").empty());
  EXPECT_EQ(r.song().currentInterpretation, -1);
  EXPECT_EQ(r.view.text("cmdDefault"), r.session.messages(251));
  // With no letter left, OK and delete are disabled and cmdDefault's caption loses its letter.
  EXPECT_FALSE(r.view.isEnabled("cmdOK"));
  EXPECT_FALSE(r.view.isEnabled("cmdTriAuteur"));
  // Answering No deletes nothing.
  InterpretationRig other;
  openWithout(other);
  other.writeCurrent('b');
  ASSERT_TRUE(other.load());
  other.view.answers = {app::Answer::No};
  other.click("cmdTriAuteur");
  EXPECT_TRUE(fs::exists(other.qun('b')));
  EXPECT_EQ(other.song().interpretationLetters, "b");
}

TEST_F(InterpretationChoice, DefaultsRemoveUserFermatasAndKeepVolumes) {
  auto& song = r.song();
  // A fermata placed with F7, and a song fermata switched to autoskip.
  song.at(10).longStartMark = 311;
  song.at(14).longEndMark = 312;
  song.at(20).longStartMark = 221;
  song.at(24).longEndMark = 222;
  song.at(30).localTempo = 80;
  r.session.settings.volumeChannel1Text = "90";
  r.session.settings.songTempo = 140;
  r.click("cmdTriTitre");
  EXPECT_EQ(r.state(), screen::kPerformance);
  EXPECT_EQ(song.at(10).longStartMark, 0);
  EXPECT_EQ(song.at(14).longEndMark, 0);
  EXPECT_EQ(song.at(20).longStartMark, 111);
  EXPECT_EQ(song.at(24).longEndMark, 112);
  EXPECT_EQ(song.at(30).localTempo, 0);
  EXPECT_EQ(r.session.settings.songTempo, 120);
  EXPECT_EQ(r.session.settings.channelLayout, song::ChannelLayout::AllOn1);
  EXPECT_EQ(r.session.settings.volumeChannel1Text, "90");
  EXPECT_EQ(song.currentInterpretation, -1);
  EXPECT_FALSE(song.postLoadPending);
}

TEST_F(InterpretationChoice, HelpExplainsInFivePartsAndCopiesThem) {
  r.view.boxes.clear();
  r.click("cmdHelpDefault");
  ASSERT_EQ(r.view.boxLines().size(), 5U);
  // The help is five boxes, messages 290 to 294, each titled 289. The clipboard receives the text,
  // including message 293 and the default tempo 120, and the dialogue stays open.
  for (int part = 0; part < 5; ++part) EXPECT_EQ(r.view.boxLines()[part], box(r, 290 + part, 289));
  EXPECT_NE(r.view.clipboard.find(r.session.messages(293)), std::string::npos);
  EXPECT_NE(r.view.clipboard.find("120"), std::string::npos);
  EXPECT_EQ(r.state(), screen::kInterpretationChoice);
}

TEST_F(InterpretationChoice, CmdDefaultOpensTheChoiceAgainLater) {
  r.click("cmdOK");
  ASSERT_EQ(r.state(), screen::kPerformance);
  // Reopened from the performance screen after loading finished, the choice dialogue does not set
  // postLoadPending again. cmdTriTitre then undoes a's 96 and -2.
  r.click("cmdDefault");
  EXPECT_EQ(r.state(), screen::kInterpretationChoice);
  EXPECT_FALSE(r.song().postLoadPending);
  r.click("cmdTriTitre");
  EXPECT_EQ(r.session.settings.songTempo, 120);
  EXPECT_EQ(r.session.settings.transposition, 0);
}

}  // namespace
