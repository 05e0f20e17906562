#pragma once
// Small text rules that every part of the program shares: reading the number
// at the start of a text, trimming blanks, joining lines for a label.
#include <span>
#include <string>
#include <string_view>

namespace lyravo::base {

// The line break inside a label or a message, in memory and in the files.
inline constexpr std::string_view kLineBreak = "\r\n";

// A number read from a text saturates here. No field of the files or of the
// screens (delays, counts, measure numbers, program numbers) comes close,
// and the product of two such numbers still fits in a long.
inline constexpr long kLargestLeadingNumber = 999'999'999;

// Blanks are spaces and tabs: what the files put between columns.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The whole number at the start of a text: leading blanks skipped, an
// optional sign, then digits; 0 when there is none. A fraction is ignored
// ("12.7" reads 12), so that measure "12.5" belongs to measure 12. Never
// overflows: more digits saturate at kLargestLeadingNumber.
long leadingNumber(std::string_view text);

// The same with a fraction, rounded to the nearest whole number and halves
// to even ("12.5" reads 12, "13.5" reads 14). Song files written by
// earlier versions hold fractions in number columns, and those versions read
// them this way; reading them otherwise would move notes.
long roundedLeadingNumber(std::string_view text);

// The text without its leading and trailing blanks.
std::string_view trimBlanks(std::string_view text);

// Whether the text ends with the suffix, ASCII letters compared without
// regard to case: file extensions (".MID" is ".mid").
bool endsWithNoCase(std::string_view text, std::string_view suffix);

// The texts one per line, with kLineBreak between them. An empty text is
// an empty line: it never swallows the break that follows it.
std::string joinLines(std::span<const std::string> lines);

// The text with A to Z made a to z (file extensions, which the musician's
// files write in either case); other bytes, UTF-8 included, stay as they are.
std::string lowerAscii(std::string_view text);

}  // namespace lyravo::base
