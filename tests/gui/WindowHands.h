#pragma once
// The musician's hands on the real main window: a mouse press lands on
// whatever widget lies under the point (a keyboard picture drawn over a
// list takes the click, as on screen), keys go to the focused widget, menu
// items are triggered as a click in the menu does.
//
//   WindowHands hands(program.window);
//   hands.click("cmdOK");
//   hands.key(Qt::Key_Escape);
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <string>
#include <string_view>

#include "ui/frmMain.h"

namespace lyravo::test {

struct WindowHands {
  explicit WindowHands(ui::frmMain& w) : window(w) {}

  QWidget* widget(std::string_view name) const { return window.control(name); }

  // The widget a press at `at` inside `w` lands on.
  QWidget* hitAt(QWidget* w, QPoint at) const { return window.childAt(w->mapTo(&window, at)); }
  QWidget* hitAtCentre(QWidget* w) const { return hitAt(w, w->rect().center()); }
  // Whether a press at the centre of `w` reaches it (nothing drawn over it).
  bool reachable(QWidget* w) const {
    QWidget* hit = hitAtCentre(w);
    return hit != nullptr && (hit == w || w->isAncestorOf(hit));
  }
  bool reachable(std::string_view name) const { return reachable(widget(name)); }

  // A real press and release at a point of `w`, delivered to what lies there.
  void clickAt(QWidget* w, QPoint at) const {
    const QPoint inWindow = w->mapTo(&window, at);
    QWidget* hit = window.childAt(inWindow);
    if (hit == nullptr) return;
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&window, inWindow));
    QApplication::processEvents();
  }
  void click(QWidget* w) const { clickAt(w, w->rect().center()); }
  void click(std::string_view name) const { click(widget(name)); }

  // A click on a line of a list.
  void clickRow(std::string_view name, int row) const {
    auto* l = qobject_cast<QListWidget*>(widget(name));
    if (l == nullptr || row < 0 || row >= l->count()) return;
    l->scrollToItem(l->item(row));
    const QPoint inViewport = l->visualItemRect(l->item(row)).center();
    clickAt(l, l->viewport()->mapTo(l, inViewport));
  }

  // A key pressed and released where the keyboard's input goes: the focused
  // widget, else the window in front (the synthesizer window over the main
  // window), else the main window.
  void key(Qt::Key k) const {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    if (target == nullptr) {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && top->isWindow() && qobject_cast<QMenu*>(top) == nullptr) target = top;
      }
    }
    if (target == nullptr) target = &window;
    QTest::keyClick(target, k);
    QApplication::processEvents();
  }

  // Whether the musician can reach a menu item: it and every menu above it
  // enabled and shown.
  static bool reachable(const QAction* a) {
    if (a == nullptr || !a->isEnabled() || !a->isVisible()) return false;
    for (QObject* o : a->associatedObjects()) {
      if (auto* menu = qobject_cast<QMenu*>(o); menu != nullptr && !reachable(menu->menuAction())) return false;
    }
    return true;
  }
  bool canChoose(std::string_view item) const { return reachable(window.menuItem(item)); }

  // A menu item chosen, when the menu lets it be chosen; false otherwise.
  bool choose(std::string_view item) const {
    QAction* a = window.menuItem(item);
    if (!reachable(a)) return false;
    a->trigger();
    QApplication::processEvents();
    return true;
  }

  ui::frmMain& window;
};

}  // namespace lyravo::test
