#pragma once
// The colour of every key of the two drawn keyboards, as the MIDI output
// last left it. The play tick only writes here (an array store); the window
// reads it when it next repaints, so lighting a key never waits for a paint.
#include <array>
#include <cstdint>

#include "song/Pitch.h"

namespace lyravo::control::keyboard {

class KeyLights {
 public:
  KeyLights() { reset(); }

  // Keyboard 1 (channel 1) or 2 (channel 2); key > 0 a white key index,
  // < 0 minus a black key index, as song::CalculerNoteClaviers gives it.
  // Keys outside the keyboards are ignored.
  void paint(int keyboard, long key, unsigned colour);
  unsigned colour(int keyboard, long key) const;
  // A key is lit while it shows another colour than at rest.
  bool lit(int keyboard, long key) const { return colour(keyboard, key) != restColour(keyboard, key); }
  // White keys white, black keys black, the reference keys cyan.
  static unsigned restColour(int keyboard, long key);
  // Every key back to its rest colour.
  void reset();
  // Grows at every change, so that the window repaints only when needed.
  std::uint64_t changes() const { return changes_; }

 private:
  static int slot(int keyboard, long key);
  // [keyboard 0..1][white 0 / black 1][index 0..52]
  std::array<unsigned, 2 * 2 * (song::kWhiteKeys + 1)> colours_{};
  std::uint64_t changes_ = 0;
};

}  // namespace lyravo::control::keyboard
