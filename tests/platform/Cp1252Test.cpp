#include <gtest/gtest.h>

#include "platform/text/Cp1252.h"

using lyravo::text::cp1252ToUtf8;
using lyravo::text::utf8ToCp1252;

TEST(Cp1252, RoundTripsAccentsAndHighPunctuation) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"Fr\xE8re Jacques", "Frère Jacques"},
      {"\x80 \x93quoted\x94", "€ “quoted”"},
      {"\x9C" "uvre", "œuvre"},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(Cp1252, UnencodableAndBrokenUtf8BecomeQuestionMarks) {
  EXPECT_EQ(utf8ToCp1252("\xE6\x97\xA5"), "?");   // a CJK character
  EXPECT_EQ(utf8ToCp1252("a\xC3"), "a?");         // truncated sequence
}

// Texts of unknown encoding: UTF-8 is kept, and what cannot be UTF-8
// (a lone accented byte of a karaoke file written on Windows) is read as
// Windows-1252, never passed on as broken UTF-8.
TEST(Cp1252, GuessedTextKeepsUtf8AndReadsTheRestAsWindows1252) {
  struct Case {
    std::string in;
    bool utf8;
    std::string out;
  } cases[] = {
      {"Fr\xC3\xA8re", true, "Frère"},
      {"Fr\xE8re", false, "Frère"},
      {"\x93" "Ave\x94", false, "“Ave”"},
      {"a\xC3", false, "aÃ"},                         // cut short
      {"\xC0\xAF", false, "À¯"},                      // overlong '/'
      {"\xED\xA0\x80", false, "í\xC2\xA0€"},           // a surrogate
      {"\xF0\x9F\x8E\xB5", true, "\xF0\x9F\x8E\xB5"},  // a note sign
      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lyravo::text::isUtf8(c.in), c.utf8) << c.out;
    EXPECT_EQ(lyravo::text::guessedTextToUtf8(c.in), c.out);
  }
}
