// The violin set-up: a recording of the song's folder attached, where the
// solo starts found by ear, and OK switching the song to the "Audio" mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AudioRig.h"
#include "playback/Scheduler.h"
#include "song/SongTable.h"

namespace lyravo::test {
namespace {

using app::Answer;

constexpr int kHelpBoxes = 4;

// Chooses `name` in the file window, or cancels when it is not listed.
std::function<void(song::library::OpenSaveChoice&)> choose(const std::string& name) {
  return [name](song::library::OpenSaveChoice& c) {
    const auto& files = c.files();
    const auto it = std::find(files.begin(), files.end(), name);
    if (it == files.end()) return c.cancel();
    c.selectFile(static_cast<int>(it - files.begin()));
    c.confirm();
  };
}

class ViolinSetup : public ::testing::Test, protected AudioRig {
 protected:
  ViolinSetup() { EXPECT_TRUE(load("modes_two_parts.q@n")); }
  void attach(const std::string& name) {
    view.fileChoice = choose(name);
    click("mnuViolon");
  }
  void button(app::GeneralButton b) { app::GeneralButton_Click(session, b); }
};

TEST_F(ViolinSetup, AttachesARecordingOfTheSongsFolderAndPlaysItAloneFromTheTypedPosition) {
  const std::string path = recording(songFolder(), "violin.wav");
  recording(songFolder(), "other.txt");  // not offered
  attach("violin.wav");
  EXPECT_EQ(view.boxes.size(), static_cast<std::size_t>(kHelpBoxes));
  ASSERT_EQ(session.screen.screenState, app::screen::kViolin);
  EXPECT_EQ(session.settings.audioFilePath, path);
  EXPECT_EQ(session.settings.audioFileName, "violin");
  EXPECT_EQ(wave.mode(), audio::kModeStopped) << "opened for the set-up";
  EXPECT_EQ(view.text("txtNMeasures"), "0");
  EXPECT_EQ(view.focus, "txtNMeasures");
  EXPECT_FALSE(view.isEnabled("cmdTriAuteur"));

  view.setText("txtNMeasures", "2350");
  session.events.raise("txtNMeasures", app::ControlEvent::LostFocus);
  button(app::kCmdOK);  // "Play violin"
  EXPECT_EQ(wave.mode(), audio::kModePlaying);
  EXPECT_EQ(wave.positionMs(), 2350) << "the recording starts 2.35 s from its beginning";
  EXPECT_EQ(session.settings.audioMode, 4);
  EXPECT_TRUE(view.isEnabled("cmdTriAuteur"));
  EXPECT_EQ(view.focus, "cmdTriAuteur");
  EXPECT_FALSE(session.screen.isPlaying) << "the song does not play";
}

TEST_F(ViolinSetup, ALetterStopsTheRecordingAndShowsWhereItWasTakenWhenTheBoxIsLeft) {
  recording(songFolder(), "violin.wav");
  attach("violin.wav");
  button(app::kCmdOK);
  wave.elapse(4812);
  app::EventArgs letter;
  letter.keyCode = 'x';
  session.events.raise("cmdTriAuteur", app::ControlEvent::KeyPress, letter);
  EXPECT_EQ(wave.mode(), audio::kModeStopped);
  EXPECT_EQ(view.text("txtNMeasures"), "4812");
  EXPECT_EQ(session.settings.audioStartMs, 0) << "the musician may still correct it";
  EXPECT_TRUE(view.isEnabled("cmdOK"));
  session.events.raise("txtNMeasures", app::ControlEvent::LostFocus);
  EXPECT_EQ(session.settings.audioStartMs, 4812);
}

// The box keeps the focus when Enter presses "Play violin", and never gets
// it when the musician clicks OK right after a letter showed the position:
// the number on the screen is the one used all the same.
TEST_F(ViolinSetup, TheStartUsedIsTheNumberInTheBoxWithoutItLosingTheFocus) {
  recording(songFolder(), "violin.wav");
  attach("violin.wav");
  view.setText("txtNMeasures", "2350");
  button(app::kCmdOK);  // Enter: the default button
  EXPECT_EQ(wave.positionMs(), 2350);
  wave.elapse(1200);
  app::EventArgs letter;
  letter.keyCode = 'x';
  session.events.raise("cmdTriAuteur", app::ControlEvent::KeyPress, letter);
  ASSERT_EQ(view.text("txtNMeasures"), "3550");
  button(app::kCmdTriTitre);  // OK
  EXPECT_EQ(session.settings.audioStartMs, 3550);
  EXPECT_EQ(session.settings.playMode, "Audio");
}

TEST_F(ViolinSetup, OkPutsTheSongInAudioModeFromItsFirstMelodyNote) {
  // A song table whose first melody note-on after the body start is line 37.
  auto& song = session.song;
  song::resetEvents(song, 40, 41);
  for (long i = 1; i <= 40; ++i) song.at(i).kind = "FA";
  song.at(20).kind = "FM";  // before the body: not the solo's start
  song.at(37).kind = "FM";
  song.sectionStart = {0, 1, 25};
  song.sectionCount = 2;
  recording(songFolder(), "violin.wav");
  attach("violin.wav");
  session.settings.audioStartMs = 1200;
  button(app::kCmdTriTitre);  // "&OK"
  EXPECT_EQ(session.scheduler().audioStartLine(), 37);
  EXPECT_EQ(song.currentLine, 37);
  EXPECT_EQ(session.settings.playMode, "Audio");
  EXPECT_EQ(session.settings.audioMode, 2);
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_EQ(wave.mode(), audio::kModeNotOpen) << "the start of play opens it again";
  EXPECT_TRUE(session.settings.songSettingsDirty) << "to be saved with the interpretation";
  EXPECT_EQ(view.focus, "cmdPlay");
}

TEST_F(ViolinSetup, KeepingTheAttachedRecordingShowsItsStartWithoutTheFileWindow) {
  recording(songFolder(), "violin.wav");
  attach("violin.wav");
  button(app::kCmdTriTitre);
  session.settings.audioStartMs = 3100;
  view.boxes.clear();
  view.answers = {Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Yes};  // help, then keep
  const int windows = view.fileChoices;
  click("mnuViolon");
  EXPECT_EQ(view.fileChoices, windows);
  EXPECT_EQ(view.boxes.back().text, session.messages(1114));
  EXPECT_EQ(session.screen.screenState, app::screen::kViolin);
  EXPECT_EQ(view.text("txtNMeasures"), "3100");

  // Cancel leaves the mode and the recording as they were.
  click("cmdHelpDefault");
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_EQ(session.settings.audioMode, 2);
  EXPECT_EQ(session.settings.playMode, "Audio");
}

// The recording kept attached (closed since OK, as every stop of the song
// closes it) plays from its start; one whose file is gone is refused with a
// beep and leaves the start as it was.
TEST_F(ViolinSetup, PlayViolinWithTheKeptRecordingPlaysItOrRefusesWithoutLosingTheStart) {
  for (const bool fileGone : {false, true}) {
    const std::string path = recording(songFolder(), "violin.wav");
    attach("violin.wav");
    button(app::kCmdTriTitre);
    ASSERT_EQ(wave.mode(), audio::kModeNotOpen) << "OK closed the recording";
    session.settings.audioStartMs = 3100;
    if (fileGone) std::filesystem::remove(path);
    view.answers = {Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Yes};  // help, then keep
    view.setForeColor("Frame1", base::colours::kRed);  // as the interpretations' dialogue leaves it
    click("mnuViolon");
    ASSERT_EQ(session.screen.screenState, app::screen::kViolin) << fileGone;
    EXPECT_EQ(view.foreColor.at("Frame1"), app::kColorButtonText) << "the panel's texts are no warning";
    const int beeps = view.beeps;
    button(app::kCmdOK);  // "Play violin"
    if (!fileGone) {
      EXPECT_EQ(wave.mode(), audio::kModePlaying);
      EXPECT_EQ(wave.positionMs(), 3100);
      EXPECT_EQ(session.settings.audioMode, 4);
      EXPECT_TRUE(view.isEnabled("cmdTriAuteur"));
    } else {
      EXPECT_EQ(view.beeps, beeps + 1);
      EXPECT_NE(session.settings.audioMode, 4);
      EXPECT_FALSE(view.isEnabled("cmdTriAuteur")) << "nothing plays that could be stopped";
      EXPECT_TRUE(view.isEnabled("cmdTriTitre"));
      app::EventArgs letter;
      letter.keyCode = 'x';
      session.events.raise("cmdTriAuteur", app::ControlEvent::KeyPress, letter);
      session.events.raise("txtNMeasures", app::ControlEvent::LostFocus);
      EXPECT_EQ(view.text("txtNMeasures"), "3100");
      EXPECT_EQ(session.settings.audioStartMs, 3100) << "the start found before is kept";
    }
    wave.command("stop");
    click("cmdHelpDefault");
    ASSERT_EQ(session.screen.screenState, app::screen::kPerformance);
    wave.command("close");
  }
}

// With the score hidden before, its button would show it over the panel in
// the middle of the set-up: it is out of reach until the set-up ends.
TEST_F(ViolinSetup, TheShowScoreButtonWaitsForTheEndOfTheSetup) {
  recording(songFolder(), "violin.wav");
  for (const char* end : {"cmdTriTitre", "cmdHelpDefault"}) {
    view.setVisible("cmdJpegCachee", true);
    view.setEnabled("cmdJpegCachee", true);
    attach("violin.wav");
    ASSERT_EQ(session.screen.screenState, app::screen::kViolin) << end;
    EXPECT_FALSE(view.isEnabled("cmdJpegCachee")) << end;
    click(end);
    EXPECT_EQ(session.screen.screenState, app::screen::kPerformance) << end;
    EXPECT_TRUE(view.isEnabled("cmdJpegCachee")) << end;
  }
}

struct Refused {
  const char* name;
  const char* file;     // created in the folder below, then chosen
  bool inSongFolder;
  int message;          // 0: the file window was cancelled, no message
};

class ViolinSetupRefuses : public ViolinSetup, public ::testing::WithParamInterface<Refused> {};

TEST_P(ViolinSetupRefuses, ClosesThePanelAndKeepsWhatWasAttached) {
  const Refused& c = GetParam();
  const auto other = home.path() / "elsewhere";
  std::filesystem::create_directories(other);
  if (c.file[0] != '\0') recording(c.inSongFolder ? songFolder() : other, c.file);
  view.fileChoice = [&](song::library::OpenSaveChoice& ch) {
    auto open = [&ch](const std::filesystem::path& folder) {
      for (int i = 0; i < ch.folders().count(); ++i) {
        if (ch.folders().folderAt(i) == folder) ch.openFolder(i);
      }
    };
    if (!c.inSongFolder) {
      // The musician walks to another folder of the home.
      open(home.path());
      open(other);
    }
    choose(c.file)(ch);
  };
  click("mnuViolon");
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_TRUE(session.settings.audioFilePath.empty());
  EXPECT_EQ(session.settings.playMode, "Duo");
  if (c.message != 0) {
    EXPECT_EQ(view.boxes.back().text, session.messages(c.message));
  } else {
    EXPECT_EQ(view.boxes.size(), static_cast<std::size_t>(kHelpBoxes));
  }
  EXPECT_EQ(view.focus, "cmdPlay");
  EXPECT_TRUE(view.isEnabled("mnuViolon"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViolinSetupRefuses,
    ::testing::Values(Refused{"Cancelled", "", true, 0},
                      // 21 characters before the dot.
                      Refused{"NameTooLong", "violin_take_number_21.wav", true, 1096},
                      Refused{"OutsideTheSongFolder", "violin.wav", false, 1254}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lyravo::test
