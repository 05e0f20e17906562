#include "song/library/Ranger.h"

#include <algorithm>
#include <utility>

namespace lyravo::song::library {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decodes UTF-8; a byte that does not start a valid sequence stands for
// itself, so that a damaged text still sorts and shows.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    bool valid = b < 0x80 || (b >= 0xC0 && b < 0xF8);
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= s.size()) {
        valid = false;
        break;
      }
      auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      valid = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!valid) {
      out.push_back(b);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Start offsets (bytes) of each character of a UTF-8 text.
std::vector<std::size_t> characterStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;  // à..þ
  switch (c) {
    case 0x0153: return 0x0152;  // œ
    case 0x0161: return 0x0160;  // š
    case 0x017E: return 0x017D;  // ž
    case 0x00FF: return 0x0178;  // ÿ
    default: return c;
  }
}

const std::string& keyField(const CatalogueEntry& e, int mode) {
  return mode == kSortByAuthor ? e.author : mode == kSortByFile ? e.file : e.title;
}

}  // namespace

std::string padDigitRuns(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    if (!isDigit(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isDigit(text[end])) ++end;
    std::string_view run = text.substr(i, end - i);
    std::size_t firstNonZero = run.find_first_not_of('0');
    std::string_view value = firstNonZero == std::string_view::npos ? std::string_view("0") : run.substr(firstNonZero);
    if (value.size() < 6) {
      out.append(6 - value.size(), '0');
      out += value;
    } else {
      out += run;
    }
    i = end;
  }
  return out;
}

std::u32string sortKey(std::string_view text) {
  std::u32string key = decodeUtf8(padDigitRuns(text));
  for (auto& c : key) c = upper(c);
  return key;
}

void Ranger(std::vector<CatalogueEntry>& entries, int mode) {
  std::vector<std::u32string> keys;
  keys.reserve(entries.size());
  for (const auto& e : entries) keys.push_back(sortKey(keyField(e, mode)));
  // Exchange sort, as the lists have always been ordered: equal keys keep the
  // order this gives, which musicians see and remember. It runs on positions
  // so that each exchange moves two numbers, not two entries.
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      if (keys[order[i]] > keys[order[j]]) std::swap(order[i], order[j]);
    }
  }
  std::vector<CatalogueEntry> sorted;
  sorted.reserve(entries.size());
  for (std::size_t k : order) sorted.push_back(std::move(entries[k]));
  entries = std::move(sorted);
}

int characterCount(std::string_view text) { return static_cast<int>(characterStarts(text).size()); }

std::string shownText(std::string_view text, int width, int scrollStart) {
  auto starts = characterStarts(text);
  int length = static_cast<int>(starts.size());
  if (length <= width) return std::string(text);
  int hidden = length - width;
  int from = scrollStart;
  if (hidden < scrollStart) from = std::max(5, hidden / 5 * 5);
  from = std::clamp(from, 1, length);
  return std::string(text.substr(starts[static_cast<std::size_t>(from - 1)]));
}

int longestText(const std::vector<CatalogueEntry>& entries) {
  int longest = 0;
  for (const auto& e : entries) {
    longest = std::max({longest, characterCount(e.title), characterCount(e.author), characterCount(e.file)});
  }
  return longest;
}

}  // namespace lyravo::song::library
