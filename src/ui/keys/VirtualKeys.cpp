#include "ui/keys/VirtualKeys.h"

#include <QKeyEvent>

namespace lyravo::ui::keys {

namespace {

// X11 key codes (evdev code + 8) of physical keys.
constexpr unsigned kScanLeftOfZ = 94;   // the 102nd key of ISO keyboards
constexpr unsigned kScanDigit1 = 10;    // "1" .. "9" then "0" at 19
constexpr unsigned kScanDigit0 = 19;

constexpr int kLeftOfZ = 226;

int keypadCode(int k) {
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
  switch (k) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma: return 110;
    case Qt::Key_Slash: return 111;
    default: return 0;
  }
}

// Keys that read the same on every layout.
int fixedCode(int k) {
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    default: return 0;
  }
}

// Punctuation of the main keyboard, by the classic codes of a US layout.
int punctuationCode(int k) {
  switch (k) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
    case Qt::Key_Dollar: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    case Qt::Key_Less:
    case Qt::Key_Greater: return kLeftOfZ;
    default: return 0;
  }
}

}  // namespace

int modifierMask(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

int virtualKeyCode(int k, Qt::KeyboardModifiers modifiers, unsigned scanCode) {
  // The physical key first: its code does not depend on the layout.
  if (scanCode == kScanLeftOfZ) return kLeftOfZ;
  if ((modifiers & Qt::KeypadModifier) != 0) {
    if (const int code = keypadCode(k)) return code;
  }
  if (const int code = fixedCode(k)) return code;
  // The digit row of layouts whose digits need Shift (AZERTY): the key of
  // "1" is 49 whatever it prints.
  if (scanCode >= kScanDigit1 && scanCode <= kScanDigit0) {
    return scanCode == kScanDigit0 ? '0' : '1' + static_cast<int>(scanCode - kScanDigit1);
  }
  const int code = punctuationCode(k);
  // "<" and ">" are the key left of Z only when no other physical key is
  // known to have made them (on a US keyboard they are Shift+comma/period).
  if (code == kLeftOfZ && scanCode != 0) return k == Qt::Key_Less ? 188 : 190;
  return code;
}

KeyStroke translate(const QKeyEvent& e) {
  KeyStroke s;
  s.keyCode = virtualKeyCode(e.key(), e.modifiers(), e.nativeScanCode());
  s.shift = modifierMask(e.modifiers());
  const bool release = e.type() == QEvent::KeyRelease;
  // A modifier's own release reports the state after it, as the key
  // handlers expect (Shift released: Shift is no longer down).
  if (release) {
    if (s.keyCode == 16) s.shift &= ~1;
    if (s.keyCode == 17) s.shift &= ~2;
    if (s.keyCode == 18) s.shift &= ~4;
  }
  s.repeatRelease = release && e.isAutoRepeat();
  return s;
}

}  // namespace lyravo::ui::keys
