/*
 * Reads the whole number at the start of a text, trims blanks, joins lines and compares or lowers
 * ASCII letters. Both number readers share the skipping of blanks and sign, build a magnitude that
 * is never negative, and put the sign on last, so "-2000000000" saturates to
 * -kLargestLeadingNumber just as its positive form does.
 */
#include "base/Text.h"

#include <cmath>

namespace lyravo::base {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks and a sign: where the digits of a number start, and whether it is
// negative.
std::size_t skipBlanksAndSign(std::string_view text, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  negative = false;
  // Only one sign is taken: "-+5" stops at the '+', reads no digit and gives 0.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  return i;
}

long withSign(long magnitude, bool negative) { return negative ? -magnitude : magnitude; }

}  // namespace

long leadingNumber(std::string_view text) {
  bool negative = false;
  std::size_t i = skipBlanksAndSign(text, negative);
  long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so ten digits such as "1234567890" return at the tenth, before a
    // long can overflow.
    if (value >= kLargestLeadingNumber) return withSign(kLargestLeadingNumber, negative);
  }
  return withSign(value, negative);
}

long roundedLeadingNumber(std::string_view text) {
  bool negative = false;
  std::size_t i = skipBlanksAndSign(text, negative);
  double value = 0;
  bool any = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    any = true;
  }
  // A fraction without whole digits counts too: "-.5" reads 0.5, which rounds to 0.
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && isDigit(text[i]); ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      any = true;
    }
  }
  // A lone sign or point, as in "-" or ".", has no digit and reads 0.
  if (!any) return 0;
  value = std::nearbyint(value);  // the default rounding sends halves to even
  if (value > static_cast<double>(kLargestLeadingNumber)) return withSign(kLargestLeadingNumber, negative);
  return withSign(static_cast<long>(value), negative);
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string joinLines(std::span<const std::string> lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The break goes before every line but the first: {"a", "", "b"} joins to "a\r\n\r\nb".
    if (i > 0) joined += kLineBreak;
    joined += lines[i];
  }
  return joined;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The length test above keeps this in range; an empty suffix matches any text.
  const std::string_view end = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (lower(end[i]) != lower(suffix[i])) return false;
  }
  return true;
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace lyravo::base
