// The shared text rules: the number at the start of a text (whole and
// rounded), trimming, and joining lines for a label.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"

namespace {

using namespace lyravo;

struct NumberCase {
  const char* text;
  long whole;    // leadingNumber
  long rounded;  // roundedLeadingNumber
};

TEST(LeadingNumber, ReadsTheNumberAtTheStartOfAText) {
  const NumberCase cases[] = {
      // blanks before the number are skipped, both spaces and tabs
      {"42", 42, 42},
      {"  42", 42, 42},
      {"\t 7", 7, 7},
      // a sign, then digits; whatever follows the digits is left
      {"-7abc", -7, -7},
      {"+3", 3, 3},
      {"64 ", 64, 64},
      {"12a", 12, 12},
      {"3;4;", 3, 3},
      // no digits: 0
      {"", 0, 0},
      {"  ", 0, 0},
      {"abc", 0, 0},
      {"-", 0, 0},
      {"+ 5", 0, 0},
      {"--5", 0, 0},
      // a fraction: ignored by the whole rule, rounded half to even otherwise
      {"12.5", 12, 12},
      {"13.5", 13, 14},
      {"12.7", 12, 13},
      {"-2.5", -2, -2},
      {"-3.5", -3, -4},
      {".6", 0, 1},
      {"7.", 7, 7},
      // leading zeros are digits like the others
      {"007", 7, 7},
      {"-0", 0, 0},
      // more digits than any field holds saturate, whatever the sign
      {"999999999", 999'999'999, 999'999'999},
      {"1000000000", base::kLargestLeadingNumber, base::kLargestLeadingNumber},
      {"99999999999999999999999999", base::kLargestLeadingNumber, base::kLargestLeadingNumber},
      {"-99999999999999999999999999", -base::kLargestLeadingNumber, -base::kLargestLeadingNumber},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::leadingNumber(c.text), c.whole) << '"' << c.text << '"';
    EXPECT_EQ(base::roundedLeadingNumber(c.text), c.rounded) << '"' << c.text << '"';
  }
}

TEST(TrimBlanks, RemovesSpacesAndTabsAtBothEndsOnly) {
  EXPECT_EQ(base::trimBlanks("  a b\t "), "a b");
  EXPECT_EQ(base::trimBlanks("\t\t"), "");
  EXPECT_EQ(base::trimBlanks("x"), "x");
  EXPECT_EQ(base::trimBlanks("\r\nx\r\n"), "\r\nx\r\n");  // line ends are not blanks
}

TEST(JoinLines, AnEmptyLineKeepsTheBreakAfterIt) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(base::joinLines(Lines{}), "");
  EXPECT_EQ(base::joinLines(Lines{"a"}), "a");
  EXPECT_EQ(base::joinLines(Lines{"a", "b"}), "a\r\nb");
  EXPECT_EQ(base::joinLines(Lines{"", "b"}), "\r\nb");
  EXPECT_EQ(base::joinLines(Lines{"", "", "c"}), "\r\n\r\nc");
  EXPECT_EQ(base::joinLines(Lines{"a", ""}), "a\r\n");
}

TEST(EndsWithNoCase, ComparesFileExtensionsWithoutRegardToCase) {
  struct Case {
    const char* text;
    const char* suffix;
    bool expected;
  } cases[] = {
      {"Song.MID", ".mid", true}, {"song.Q@n", ".q@n", true}, {"song.midi", ".mid", false},
      {".mid", ".mid", true},     {"mid", ".mid", false},     {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(base::endsWithNoCase(c.text, c.suffix), c.expected) << c.text << " " << c.suffix;
}

}  // namespace
