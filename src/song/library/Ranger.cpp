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
  const std::size_t n = entries.size();
  std::vector<std::u32string> keys;
  keys.reserve(n);
  for (const auto& e : entries) keys.push_back(sortKey(keyField(e, mode)));
  std::vector<std::size_t> byKey(n);
  for (std::size_t i = 0; i < n; ++i) byKey[i] = i;
  std::stable_sort(byKey.begin(), byKey.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

  // The lists have always been ordered by an exchange sort, and the order it
  // gives equal keys is the one musicians see and remember; it is kept, but
  // found in n log n. In the exchange sort the entries of one key keep their
  // file order until an entry of that key is first in the unsorted rest
  // while smaller keys remain: then it moves to the place of the next smaller
  // entry. Seen from one key, that is a ring of its entries: every smaller
  // entry turns the ring by one, every entry of the key joins it at its end.
  // Smaller entries are counted with a Fenwick tree over file positions,
  // filled key by key.
  std::vector<long> smaller(n + 1, 0);
  auto addSmaller = [&](std::size_t position) {
    for (std::size_t i = position + 1; i <= n; i += i & (~i + 1)) ++smaller[i];
  };
  auto smallerBefore = [&](std::size_t position) {
    long c = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) c += smaller[i];
    return c;
  };
  std::vector<std::size_t> order;
  order.reserve(n);
  for (std::size_t from = 0; from < n;) {
    std::size_t to = from + 1;
    while (to < n && keys[byKey[to]] == keys[byKey[from]]) ++to;
    std::vector<std::size_t> group(byKey.begin() + static_cast<std::ptrdiff_t>(from),
                                   byKey.begin() + static_cast<std::ptrdiff_t>(to));
    std::sort(group.begin(), group.end());  // file order
    const std::size_t size = group.size();
    if (size > 1) {
      // Ring as a line read from `head` round to the end and on from the
      // start; each joining entry is inserted just before the head. The
      // places of the insertions are resolved backwards over free slots.
      std::vector<std::size_t> insertAt(size);
      std::size_t head = 0;
      for (std::size_t j = 0; j < size; ++j) {
        if (j > 0) {
          const auto turns = static_cast<std::size_t>(smallerBefore(group[j]) - smallerBefore(group[j - 1]));
          head = (head + turns) % j;
        }
        insertAt[j] = head;
        head = j == 0 ? 0 : head + 1;
      }
      // The smaller entries after the last one still turn the ring.
      head = (head + static_cast<std::size_t>(smallerBefore(n) - smallerBefore(group.back()))) % size;
      std::vector<long> free(size + 1, 0);
      for (std::size_t i = 1; i <= size; ++i) {
        ++free[i];
        const std::size_t up = i + (i & (~i + 1));
        if (up <= size) free[up] += free[i];
      }
      std::vector<std::size_t> line(size);
      for (std::size_t j = size; j-- > 0;) {
        // The (insertAt[j] + 1)-th free slot.
        std::size_t slot = 0;
        long want = static_cast<long>(insertAt[j]) + 1;
        std::size_t step = 1;
        while (step * 2 <= size) step *= 2;
        for (; step > 0; step /= 2) {
          if (slot + step <= size && free[slot + step] < want) {
            slot += step;
            want -= free[slot];
          }
        }
        line[slot] = group[j];
        for (std::size_t i = slot + 1; i <= size; i += i & (~i + 1)) --free[i];
      }
      for (std::size_t k = 0; k < size; ++k) order.push_back(line[(head + k) % size]);
    } else {
      order.push_back(group[0]);
    }
    for (std::size_t position : group) addSmaller(position);
    from = to;
  }
  std::vector<CatalogueEntry> sorted;
  sorted.reserve(n);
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
