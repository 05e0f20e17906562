// A whole file read only when it is no larger than its bound; a file that
// cannot be read says so instead of giving empty bytes as if it were empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/BoundedRead.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using files::BoundedReadError;

TEST(BoundedRead, ReadsWithinTheBoundAndRefusesTheRest) {
  TempFolder dir{"lyravo-bounded"};
  const std::string path = dir.file("four.bin");
  std::ofstream(path, std::ios::binary) << "abcd";
  const std::string empty = dir.file("empty.bin");
  std::ofstream(empty, std::ios::binary).flush();
  struct Case {
    std::string path;
    std::uintmax_t bound;
    BoundedReadError error;
    std::size_t bytes;
  } cases[] = {
      {path, 4, BoundedReadError::None, 4},
      {path, 3, BoundedReadError::TooLarge, 0},
      {empty, 0, BoundedReadError::None, 0},
      {dir.file("missing.bin"), 100, BoundedReadError::CannotRead, 0},
      {dir.path().string(), 1u << 20, BoundedReadError::CannotRead, 0},  // a folder
  };
  for (const Case& c : cases) {
    const files::BoundedRead r = files::readBounded(c.path, c.bound);
    EXPECT_EQ(r.error, c.error) << c.path << " within " << c.bound;
    EXPECT_EQ(r.bytes.size(), c.bytes) << c.path;
  }
  const files::BoundedRead four = files::readBounded(path, 4);
  EXPECT_EQ(std::string(four.bytes.begin(), four.bytes.end()), "abcd");
}

}  // namespace
}  // namespace lyravo::test
