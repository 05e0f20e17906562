#pragma once
// The pedal item strings of a song line (its pedal marks and pedal actions):
// items written one after another, each a pedal letter ("a" sustain, "b"
// sostenuto, "c" soft), a direction (";" press, "/" release; the live
// capture writes "?" and "!" for a key still held) and an offset in
// milliseconds after the line's event. "a;0a/120" presses with the event and
// releases 120 ms later.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lyravo::adapt::pedal {

inline constexpr char kSustain = 'a';
inline constexpr char kSostenuto = 'b';
inline constexpr char kSoft = 'c';
inline constexpr char kPress = ';';
inline constexpr char kRelease = '/';
// A press or a lift whose capture key is still held.
inline constexpr char kHeldPress = '?';
inline constexpr char kHeldLift = '!';

constexpr bool isPedalLetter(char c) { return c == kSustain || c == kSostenuto || c == kSoft; }

struct PedalItem {
  char letter = kSustain;
  char direction = kPress;
  long offset = 0;
  std::size_t begin = 0;  // where the item starts in its string
  std::size_t end = 0;    // one past its last digit
};

// The items of a string, in order. Each item starts at the earliest pedal
// letter after the previous item; its offset is the number that follows the
// direction, so the next item's letter ends it. Anything else in the string
// (a protection prefix, a flag) is skipped.
std::vector<PedalItem> parseItems(std::string_view text);

// The text of one item: "a;0", "b/120".
std::string itemText(char letter, char direction, long offset);
inline std::string itemText(const PedalItem& item) { return itemText(item.letter, item.direction, item.offset); }
// The text of a list of items, in their order.
std::string itemsText(const std::vector<PedalItem>& items);

// Merges an item into an action string: before the first item whose offset
// is greater than its own, or at the end, so actions fire in time order.
void mergeAction(std::string& actions, char letter, char direction, long offset);

// Number of sustain items in a mark string.
int sustainCount(std::string_view text);

}  // namespace lyravo::adapt::pedal
