// Where the program finds what it ships with: in an installed tree next to
// its bin folder, else in the source tree it was built from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Folders.h"

namespace fs = std::filesystem;
using lyravo::app::shippedDataFolder;

namespace {

class ShippedDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("lyravo-folders-" + std::to_string(::getpid()));
    fs::create_directories(root_ / "bin");
    std::ofstream(root_ / "bin" / "lyravo") << "";
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(ShippedDataFolder, InstalledTreeWinsWhenItHoldsTheLanguages) {
  fs::create_directories(root_ / "share" / "lyravo" / "lang");
  EXPECT_EQ(fs::path(shippedDataFolder((root_ / "bin" / "lyravo").string())),
            fs::canonical(root_ / "share" / "lyravo"));
}

TEST_F(ShippedDataFolder, BuildTreeFallsBackOnTheSourceData) {
  // A share/lyravo without languages is not an installation of ours.
  fs::create_directories(root_ / "share" / "lyravo");
  EXPECT_EQ(shippedDataFolder((root_ / "bin" / "lyravo").string()), LYRAVO_DATA_DIR);
  // The test program itself runs from the build tree.
  EXPECT_EQ(shippedDataFolder(), LYRAVO_DATA_DIR);
}

}  // namespace
