// Qt keys to the virtual-key codes the key handlers speak.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "GuiApplication.h"
#include "ui/keys/VirtualKeys.h"

namespace lyravo::test {
namespace {

using ui::keys::virtualKeyCode;

struct Case {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  unsigned scanCode;
  int expected;
};

TEST(KeysVirtualKeys, QtKeysMapOntoTheClassicCodes) {
  const Case cases[] = {
      {"space", Qt::Key_Space, Qt::NoModifier, 65, 32},
      {"F1", Qt::Key_F1, Qt::NoModifier, 67, 112},
      {"F12", Qt::Key_F12, Qt::ShiftModifier, 96, 123},
      {"letter", Qt::Key_K, Qt::NoModifier, 45, 75},
      {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, 86, 107},
      {"keypad minus", Qt::Key_Minus, Qt::KeypadModifier, 82, 109},
      {"keypad digit", Qt::Key_5, Qt::KeypadModifier, 84, 101},
      {"keypad home without NumLock", Qt::Key_Home, Qt::KeypadModifier, 79, 36},
      {"main plus", Qt::Key_Plus, Qt::ShiftModifier, 21, 187},
      {"main minus", Qt::Key_Minus, Qt::NoModifier, 20, 189},
      // The 102nd key: "<" on German and French keyboards, "\" on UK ones.
      {"left of Z, German", Qt::Key_Less, Qt::NoModifier, 94, 226},
      {"left of Z, shifted", Qt::Key_Greater, Qt::ShiftModifier, 94, 226},
      {"left of Z, UK", Qt::Key_Backslash, Qt::NoModifier, 94, 226},
      {"left of Z, no scan code", Qt::Key_Less, Qt::NoModifier, 0, 226},
      {"US shift+comma is no such key", Qt::Key_Less, Qt::ShiftModifier, 59, 188},
      {"UK backslash key", Qt::Key_Backslash, Qt::NoModifier, 51, 220},
      // AZERTY: the "2" key prints e-acute but is still the key of 2.
      {"AZERTY digit row", Qt::Key_Eacute, Qt::NoModifier, 11, 50},
      {"shift", Qt::Key_Shift, Qt::ShiftModifier, 50, 16},
      {"control", Qt::Key_Control, Qt::ControlModifier, 37, 17},
      {"unknown", Qt::Key_Launch0, Qt::NoModifier, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(virtualKeyCode(c.qtKey, c.modifiers, c.scanCode), c.expected) << c.name;
}

TEST(KeysVirtualKeys, AModifiersOwnReleaseNoLongerCountsItAndRepeatedReleasesAreMarked) {
  // A key event leaves state in Qt's globals that only an application object
  // frees (the leak checker says so otherwise).
  guiApplication();
  QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(ui::keys::translate(shiftUp).keyCode, 16);
  EXPECT_EQ(ui::keys::translate(shiftUp).shift, 0);
  QKeyEvent homeUp(QEvent::KeyRelease, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(ui::keys::translate(homeUp).shift, 2);
  EXPECT_FALSE(ui::keys::translate(homeUp).repeatRelease);
  QKeyEvent held(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
  EXPECT_TRUE(ui::keys::translate(held).repeatRelease);
  QKeyEvent heldDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  EXPECT_FALSE(ui::keys::translate(heldDown).repeatRelease);
}

}  // namespace
}  // namespace lyravo::test
