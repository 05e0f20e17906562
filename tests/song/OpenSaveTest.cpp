// The file choice window's model: the files of a folder that match the
// pattern, the drive rules of the song library, confirm and cancel, and the
// split of the path chosen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "song/library/OpenSave.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

namespace fs = std::filesystem;
using song::library::OpenSaveChoice;
using song::library::ResultatOpenSave;

// Builds a fresh home in a temporary folder for each test: a songs folder with an empty subfolder
// and four one-byte files, plus a drive environment that knows only that home.
struct Home {
  Home() {
    fs::create_directories(songs() / "sub");
    // Only "piano.wav" and "Violin.WAV" fit "*.wav"; the text file and the song file are there to
    // be filtered out of the list.
    for (const char* f : {"piano.wav", "Violin.WAV", "notes.txt", "piano.q@n"}) std::ofstream(songs() / f) << "x";
    env.homes = {root.path() / "home"};
    // The mounts file names a path that is never created.
    env.mountsFile = root.path() / "no-mounts";
  }
  fs::path songs() const { return root.path() / "home" / "songs"; }
  // Every choice uses the same title, help, button label and "*.wav" pattern, so only the start
  // folder and the proposed name vary; an empty proposed name leaves no file selected.
  OpenSaveChoice choice(const std::string& start, const std::string& proposed = "") const {
    return OpenSaveChoice(env, {"Ouvrir fichier *.wav", "help", "Ouvrir", "*.wav", start, proposed});
  }
  TempFolder root{"lyravo-opensave"};
  song::library::DriveEnvironment env;
};

TEST(FileChoiceWindow, ListsOnlyTheWaveFilesOfTheStartFolder) {
  Home h;
  const OpenSaveChoice c = h.choice(h.songs().string());
  EXPECT_EQ(c.folders().path(), h.songs());
  // The list puts "piano.wav" before "Violin.WAV", although a plain byte comparison would put 'V'
  // (86) before 'p' (112). "Violin.WAV" is listed, so the pattern ignores case.
  EXPECT_EQ(c.files(), (std::vector<std::string>{"piano.wav", "Violin.WAV"}));
  EXPECT_EQ(c.fileIndex(), -1) << "nothing proposed, nothing selected";
}

TEST(FileChoiceWindow, SelectsTheProposedNameUpToItsFirstDot) {
  Home h;
  // The folder part "songs/" is dropped from the name box, and "violin" does not select
  // "Violin.WAV". With "piano.mp3", only "piano", the text before the first dot, is compared, so
  // it selects "piano.wav" at row 0.
  const OpenSaveChoice c = h.choice(h.songs().string(), "songs/violin.WAV");
  EXPECT_EQ(c.proposedName(), "violin.WAV") << "the name box shows no folder";
  EXPECT_EQ(c.fileIndex(), -1) << "names differ in case";
  const OpenSaveChoice d = h.choice(h.songs().string(), "piano.mp3");
  ASSERT_EQ(d.fileIndex(), 0);
}

TEST(FileChoiceWindow, CancelChoosesNothing) {
  Home h;
  OpenSaveChoice c = h.choice(h.songs().string());
  // A file is selected before cancelling, so the test shows that cancel throws a selection away.
  c.selectFile(0);
  c.cancel();
  EXPECT_FALSE(c.confirmed());
  EXPECT_TRUE(c.chosenPath().empty());
  EXPECT_FALSE(ResultatOpenSave(c.chosenPath()).chosen);
}

TEST(FileChoiceWindow, ConfirmingPianoWavGivesItsFolderAndName) {
  Home h;
  OpenSaveChoice c = h.choice(h.songs().string());
  c.selectFile(0);
  c.confirm();
  ASSERT_TRUE(c.confirmed());
  // The chosen folder ends with a slash, so the folder and the file name join directly into the
  // chosen path.
  const std::string folder = h.songs().string() + "/";
  EXPECT_EQ(c.chosenFolder(), folder);
  EXPECT_EQ(c.chosenPath(), folder + "piano.wav");
  const auto r = ResultatOpenSave(c.chosenPath());
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.folder, folder);
  EXPECT_EQ(r.fileName, "piano");
  EXPECT_EQ(ResultatOpenSave("/m/take.2.wav").fileName, "take") << "cut at the first dot";
}

TEST(FileChoiceWindow, OpensSubfoldersAndKeepsToTheUsersFoldersOnTheSystemDrive) {
  Home h;
  // "elsewhere" is never created and lies outside the home.
  OpenSaveChoice c = h.choice((h.root.path() / "elsewhere").string());
  EXPECT_EQ(c.folders().path(), h.root.path() / "home") << "a start outside the home opens the home";
  OpenSaveChoice d = h.choice(h.songs().string());
  int sub = -1;
  // The subfolder's row is found by its path rather than by an assumed position.
  for (int i = 0; i < d.folders().count(); ++i) {
    if (d.folders().folderAt(i) == h.songs() / "sub") sub = i;
  }
  ASSERT_GE(sub, 0);
  // The arrow on the row that is already open returns false and leaves the folder unchanged; on
  // the subfolder row it opens that folder and returns true.
  EXPECT_FALSE(d.rightArrow(d.folders().openIndex())) << "the open folder, not the last line";
  EXPECT_TRUE(d.rightArrow(sub));
  EXPECT_EQ(d.folders().path(), h.songs() / "sub");
  EXPECT_TRUE(d.files().empty());
  // Above the home the system drive holds no songs: the home is opened instead.
  EXPECT_TRUE(d.openFolder(0));
  EXPECT_EQ(d.folders().path(), h.root.path() / "home");
}

TEST(FileChoiceWindow, PatternsMatchAsTheFileSystemListsDo) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // The cases cover the following: case is ignored, the extension must match whole ("wave" fails),
  // and a bare "wav" lacks the dot. '*' also spans dots, '?' takes exactly one character, and an
  // empty pattern matches anything. The last case gives the stars many placements before the
  // missing 'c' fails the match.
  for (const Case c : {Case{"piano.wav", "*.wav", true}, Case{"PIANO.WAV", "*.wav", true},
                       Case{"piano.wave", "*.wav", false}, Case{"wav", "*.wav", false},
                       Case{"a.b.wav", "*.wav", true}, Case{"take1.wav", "take?.wav", true},
                       Case{"take12.wav", "take?.wav", false}, Case{"x", "", true},
                       Case{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", false}}) {
    EXPECT_EQ(song::library::matchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
  }
}

}  // namespace
}  // namespace lyravo::test
