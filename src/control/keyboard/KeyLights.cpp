/*
 * Keeps one colour per key in a flat array, indexed by keyboard, white or black, and key index
 * through slot. paint stores a colour and bumps changes_ only when it differs, so the counter
 * moves only on visible change. colour falls back to the rest colour for keys outside the
 * keyboards.
 */
#include "control/keyboard/KeyLights.h"

#include <cstdlib>

#include "base/Colours.h"

namespace lyravo::control::keyboard {

// Four blocks of kWhiteKeys+1 slots each: keyboard 1 white, keyboard 1 black, keyboard 2 white,
// keyboard 2 black. Slot 0 of each block stays unused because index starts at 1. Example: keyboard
// 2, key -3 gives (2+1)*(kWhiteKeys+1)+3.
int KeyLights::slot(int keyboard, long key) {
  const long index = std::labs(key);
  if (keyboard < 1 || keyboard > 2 || index < 1 || index > song::kWhiteKeys) return -1;
  if (key < 0 && index > song::kBlackKeys) return -1;
  return ((keyboard - 1) * 2 + (key < 0 ? 1 : 0)) * (song::kWhiteKeys + 1) + static_cast<int>(index);
}

unsigned KeyLights::restColour(int keyboard, long key) {
  using namespace base::colours;
  if (key < 0) return kBlack;
  return song::isReferenceNote(keyboard, song::noteOfKey(key)) ? kCyan : kWhite;
}

void KeyLights::paint(int keyboard, long key, unsigned colour) {
  const int i = slot(keyboard, key);
  if (i < 0) return;
  auto& c = colours_[static_cast<std::size_t>(i)];
  // Repainting a key with its current colour leaves changes_ untouched.
  if (c == colour) return;
  c = colour;
  ++changes_;
}

unsigned KeyLights::colour(int keyboard, long key) const {
  const int i = slot(keyboard, key);
  return i < 0 ? restColour(keyboard, key) : colours_[static_cast<std::size_t>(i)];
}

void KeyLights::reset() {
  for (int keyboard = 1; keyboard <= 2; ++keyboard) {
    for (long index = 1; index <= song::kWhiteKeys; ++index) {
      colours_[static_cast<std::size_t>(slot(keyboard, index))] = restColour(keyboard, index);
      if (index <= song::kBlackKeys) colours_[static_cast<std::size_t>(slot(keyboard, -index))] = restColour(keyboard, -index);
    }
  }
  ++changes_;
}

}  // namespace lyravo::control::keyboard
