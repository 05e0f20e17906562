// The item rules of the language files, on raw bytes.
#include "i18n/DataItemReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lyravo::i18n {
namespace {

// Collects every item the reader yields until next returns false, so empty input gives an empty
// vector; push_back copies each item before the next call reuses the same string.
std::vector<std::string> readAll(std::string_view data) {
  DataItemReader reader(data);
  std::vector<std::string> items;
  std::string item;
  while (reader.next(item)) items.push_back(item);
  return items;
}

// One table row: name becomes the test-name suffix, data is the raw bytes given to the reader, and
// items is the expected split in order.
struct ItemCase {
  const char* name;
  std::string_view data;
  std::vector<std::string> items;
};

class DataItems : public ::testing::TestWithParam<ItemCase> {};

TEST_P(DataItems, SplitsAsTheProgramReads) { EXPECT_EQ(readAll(GetParam().data), GetParam().items); }

// Each case isolates one rule; for example "a,\r\nb" yields "a", then an empty item for the comma
// before the line end, then "b" although the last line has no line end.
INSTANTIATE_TEST_SUITE_P(
    Rules, DataItems,
    ::testing::Values(
        ItemCase{"QuotesKeepCommasAndBlanks", "\" a, b \"\r\n", {" a, b "}},
        ItemCase{"UnquotedEndsAtCommaAndIsTrimmed", "  one , two\t,three  \r\n", {"one", "two", "three"}},
        ItemCase{"BlankLineIsAnEmptyItem", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        ItemCase{"EmptyQuotedAndEmptyBetweenCommas", "\"\",,x\r\n", {"", "", "x"}},
        ItemCase{"TrailingCommaBeforeLineEndGivesEmptyItem", "a,\r\nb", {"a", "", "b"}},
        ItemCase{"TextAfterClosingQuoteIsDropped", "\"kept\" dropped,next\r\n", {"kept", "next"}},
        ItemCase{"QuotedItemSpansLineEnd", "\"two\r\nlines\"\r\nc\r\n", {"two\r\nlines", "c"}},
        ItemCase{"UnclosedQuoteRunsToEnd", "\"open, still", {"open, still"}},
        ItemCase{"BareLineFeedsAndLastLineWithoutEnd", "a\nb\rc", {"a", "b", "c"}},
        ItemCase{"QuoteInsideUnquotedItemIsKept", "say \"hi\"\r\n", {"say \"hi\""}},
        ItemCase{"HighBytesPassThrough", "\"\xC4\xC5\xE9\"\r\n", {"\xC4\xC5\xE9"}},
        ItemCase{"EmptyFileHasNoItem", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lyravo::i18n
