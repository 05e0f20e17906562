/*
 * Tests the picture panel: reading numbered RedUdado pictures from a folder, choosing the next
 * number after the previous one, showing it once per run, and the caption Photo writes. A
 * PicturePanel keeps the .bmp numbers first and the .jpg numbers after them, with firstJpgPosition
 * marking where the .jpg part begins, so listOf can build that shape without files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "app/Pictures.h"

namespace lyravo::test {
namespace {

app::PicturePanel listOf(std::vector<int> bmp, std::vector<int> jpg) {
  app::PicturePanel p;
  p.numbers = bmp;
  // firstJpgPosition is 1-based: bmp {3, 12} puts the first .jpg at position 3; 0 means there is
  // no .jpg part.
  p.firstJpgPosition = jpg.empty() ? 0 : static_cast<int>(bmp.size()) + 1;
  p.numbers.insert(p.numbers.end(), jpg.begin(), jpg.end());
  return p;
}

struct NextCase {
  int current;
  int number;
  bool jpg;
};

class NextPicture : public ::testing::TestWithParam<NextCase> {};

// 3.bmp, 12.bmp, 5.jpg, 12.jpg: ties go to the .bmp, and past the largest
// number the choice wraps to the smallest.
TEST_P(NextPicture, PicksSmallestAboveCurrent) {
  // Traced: from 4 the smallest above is 5.jpg; from 5 it is 12, where the .bmp wins the tie; from
  // 12 or 150 nothing is larger, so it wraps to 3.
  const auto list = listOf({3, 12}, {5, 12});
  const auto c = app::nextPicture(list, GetParam().current);
  EXPECT_EQ(c.number, GetParam().number);
  EXPECT_EQ(c.jpg, GetParam().jpg);
}

INSTANTIATE_TEST_SUITE_P(Cases, NextPicture,
                         ::testing::Values(NextCase{0, 3, false}, NextCase{4, 5, true}, NextCase{5, 12, false},
                                           NextCase{12, 3, false}, NextCase{150, 3, false}));

TEST(PictureList, ReadsBmpThenJpgAscendingAndIgnoresLargeNumbers) {
  TempFolder dir;
  for (const char* name : {"RedUdado12.bmp", "RedUdado3.bmp", "RedUdado250.bmp", "RedUdado7.jpg",
                           "RedUdado1.jpg", "Other5.bmp", "RedUdado4.png", "RedUdado199.JPG"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  const auto list = app::buildPictureList(dir.str());
  // Other prefixes, the .png and 250 are left out, while 199 and the upper-case .JPG are kept;
  // each part is sorted on its own.
  EXPECT_EQ(list.numbers, (std::vector<int>{3, 12, 1, 7, 199}));
  EXPECT_EQ(list.firstJpgPosition, 3);
}

TEST(PictureList, EmptyFolderGivesNoPictureAndNoChoice) {
  TempFolder dir;
  ShellFixture f;
  f.session.shell.pictures = app::buildPictureList(dir.str());
  app::AfficherPoule(f.session);
  EXPECT_TRUE(f.session.shell.pictures.numbers.empty());
  // With no pictures, pouleState becomes 1 and no control gets a picture.
  EXPECT_EQ(f.session.shell.pictures.pouleState, 1);
  EXPECT_TRUE(f.view.pictures.empty());
}

TEST(PicturePanel, ChoosesOncePerRunFromThePreviousNumber) {
  ShellFixture f;
  app::Session& s = f.session;
  s.app.programFolder = "/data/";
  s.shell.pictures = listOf({3, 12}, {5});
  s.app.pictureNumber = 4;
  app::AfficherPoule(s);
  EXPECT_EQ(s.app.pictureNumber, 5);
  // The path is programFolder followed by pictures/RedUdado, the number and the chosen extension.
  EXPECT_EQ(f.view.pictures["Image1"], "/data/pictures/RedUdado5.jpg");
  app::AfficherPoule(s);  // already chosen in this run
  EXPECT_EQ(s.app.pictureNumber, 5);
}

TEST(PicturePanel, PhotoCaptionAlternatesForTheCockPictures) {
  ShellFixture f;
  app::Session& s = f.session;
  s.messages.at(273) = "cock";
  s.messages.at(276) = "singers";
  s.messages.at(387) = "bearded";
  s.app.pictureNumber = 15;
  std::vector<std::string> captions;
  for (int i = 0; i < 3; ++i) {
    app::Photo(s);
    captions.push_back(f.view.texts["Frame1"]);
  }
  // For picture 15 the caption alternates on each call, starting with message 276.
  EXPECT_EQ(captions, (std::vector<std::string>{"singers", "cock", "singers"}));
  EXPECT_TRUE(f.view.visible["Image1"]);
  s.app.pictureNumber = 60;
  app::Photo(s);
  EXPECT_EQ(f.view.texts["Frame1"], "bearded");
  s.app.pictureNumber = 100;
  app::Photo(s);
  EXPECT_EQ(f.view.texts["Frame1"], "");
}

}  // namespace
}  // namespace lyravo::test
