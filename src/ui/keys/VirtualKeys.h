#pragma once
// Qt key events in the words the key handlers speak: the classic
// virtual-key codes (Space 32, F1 112, the keypad plus 107, the extra key
// left of Z 226 ...) and the modifier mask Shift 1, Ctrl 2, Alt 4.
#include <Qt>

class QKeyEvent;

namespace lyravo::ui::keys {

struct KeyStroke {
  int keyCode = 0;  // 0 when the key has no code the handlers know
  int shift = 0;
  // An auto-repeat release of a held key. Only the real release of a key
  // counts: holding Space must not start and stop the song again and again.
  bool repeatRelease = false;
};

KeyStroke translate(const QKeyEvent& event);

// The virtual-key code of a Qt key. `scanCode` is the X11 key code of the
// physical key (0 when unknown): it tells the extra key left of Z from the
// "<" of other keyboards, and the digit row of keyboards whose digits need
// Shift.
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers, unsigned scanCode);

int modifierMask(Qt::KeyboardModifiers modifiers);

}  // namespace lyravo::ui::keys
