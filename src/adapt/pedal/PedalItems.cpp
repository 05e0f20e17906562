/*
 * Reads pedal item strings into PedalItem records, writes them back, and inserts new items in time
 * order. parseItems does the reading: itemsText rebuilds text from its items, mergeAction uses
 * their begin positions to insert, and sustainCount counts the sustain ones.
 */
#include "adapt/pedal/PedalItems.h"

namespace lyravo::adapt::pedal {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<PedalItem> parseItems(std::string_view text) {
  std::vector<PedalItem> items;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && !isPedalLetter(text[at])) ++at;
    if (at >= text.size()) break;
    PedalItem item;
    item.begin = at;
    item.letter = text[at];
    item.direction = at + 1 < text.size() ? text[at + 1] : 0;
    std::size_t digits = at + 2;
    long value = 0;
    constexpr long kLargest = 999'999'999;  // an offset never comes close; more digits saturate
    while (digits < text.size() && isDigit(text[digits])) {
      // Past kLargest / 10 the value sticks at kLargest, so ten nines read as 999,999,999.
      value = value > kLargest / 10 ? kLargest : value * 10 + (text[digits] - '0');
      ++digits;
    }
    item.offset = value;
    item.end = digits < text.size() ? digits : text.size();
    if (item.end <= at) item.end = at + 1;
    items.push_back(item);
    // "a;0a/120" gives items at 0 and 3, and the second offset is 120.
    at = item.end;
  }
  return items;
}

std::string itemText(char letter, char direction, long offset) {
  std::string text;
  text += letter;
  text += direction;
  // A negative offset is written as 0.
  text += std::to_string(offset < 0 ? 0 : offset);
  return text;
}

std::string itemsText(const std::vector<PedalItem>& items) {
  std::string text;
  for (const PedalItem& item : items) text += itemText(item);
  return text;
}

void mergeAction(std::string& actions, char letter, char direction, long offset) {
  const std::string item = itemText(letter, direction, offset);
  for (const PedalItem& existing : parseItems(actions)) {
    // The comparison is strict, so a new item goes after existing items with the same offset.
    if (existing.offset > offset) {
      actions.insert(existing.begin, item);
      return;
    }
  }
  actions += item;
}

int sustainCount(std::string_view text) {
  int n = 0;
  for (const PedalItem& item : parseItems(text)) n += item.letter == kSustain ? 1 : 0;
  return n;
}

}  // namespace lyravo::adapt::pedal
