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
