// What the musician does to the window, handed to the engine through
// session.events under the control's name (see app/ControlEvents.h).
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <tuple>

#include "app/Session.h"
#include "ui/frmMain.h"
#include "ui/keys/VirtualKeys.h"

namespace lyravo::ui {

namespace {

// Qt key to the classic virtual-key code the key handlers speak.
[[maybe_unused]] int virtualKey(const QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    return (e->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : '0' + (k - Qt::Key_0);
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Space: return 32;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Plus: return (e->modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Slash: return (e->modifiers() & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_Dollar: return 186;
    default: return 0;
  }
}

int shiftState(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

int mouseButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

}  // namespace

bool frmMain::raise(const std::string& control, app::ControlEvent event, app::EventArgs& args) {
  if (!session_) return false;
  return session_->events.raise(control, event, args);
}

std::string frmMain::nameOf(const QObject* object) const {
  for (const QObject* o = object; o; o = o->parent()) {
    if (o == this) return "frmMain";
    const std::string n = o->objectName().toStdString();
    if (!n.empty() && controls_.count(n)) return n;
  }
  return {};
}

void frmMain::clickButton(const std::string& name) {
  auto* b = qobject_cast<QPushButton*>(control(name));
  if (b && b->isVisible() && b->isEnabled()) b->click();
}

void frmMain::wireControl(const std::string& name, Control& c) {
  QWidget* w = c.widget;
  auto fire = [this, name](app::ControlEvent e) {
    if (programmatic_ > 0) return;
    app::EventArgs args;
    raise(name, e, args);
  };
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    connect(b, &QAbstractButton::clicked, this, [fire] { fire(app::ControlEvent::Click); });
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    // A mouse press makes a line current before it selects it; the engine
    // reads the selected line, so it hears of the choice once the line is
    // both current and selected (by the mouse or by the arrow keys alike).
    connect(l, &QListWidget::itemSelectionChanged, this, [fire, l] {
      if (l->currentItem() != nullptr && l->currentItem()->isSelected()) fire(app::ControlEvent::Click);
    });
    connect(l, &QListWidget::itemDoubleClicked, this, [fire] { fire(app::ControlEvent::DblClick); });
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    connect(cb, &QComboBox::currentIndexChanged, this, [fire] { fire(app::ControlEvent::Click); });
  } else if (auto* t = qobject_cast<QLineEdit*>(w)) {
    connect(t, &QLineEdit::textEdited, this, [fire] { fire(app::ControlEvent::Change); });
  } else if (auto* s = qobject_cast<QSlider*>(w)) {
    connect(s, &QSlider::sliderMoved, this, [fire] { fire(app::ControlEvent::Scroll); });
    connect(s, &QSlider::valueChanged, this, [fire, s] {
      if (!s->isSliderDown()) fire(app::ControlEvent::Change);
    });
    connect(s, &QSlider::sliderReleased, this, [fire] { fire(app::ControlEvent::Change); });
  }
}

// Mouse presses on the frames, labels and pictures go to the control and,
// when it has no handler of its own, to the window: the foot pedal works
// wherever the pointer rests.
bool frmMain::handleMouse(const std::string& name, QEvent* event) {
  auto* m = static_cast<QMouseEvent*>(event);
  app::EventArgs args;
  args.button = mouseButton(m->button());
  args.shift = shiftState(m->modifiers());
  if (grid_) {
    const QPoint p = grid_->mapFromGlobal(m->globalPosition().toPoint());
    args.x = static_cast<int>(p.x() * 12000.0 / std::max(1, grid_->width()));
    args.y = static_cast<int>(p.y() * 8295.0 / std::max(1, grid_->height()));
  }
  app::ControlEvent e = app::ControlEvent::MouseDown;
  if (event->type() == QEvent::MouseButtonRelease) e = app::ControlEvent::MouseUp;
  if (event->type() == QEvent::MouseButtonDblClick) e = app::ControlEvent::DblClick;
  const Control* c = find(name);
  const bool passive = c && (c->kind == Kind::Frame || c->kind == Kind::Label || c->kind == Kind::Image ||
                             c->kind == Kind::Score);
  // Lists and buttons report double-clicks and clicks through their signals.
  if (e == app::ControlEvent::DblClick && !passive) return false;
  const bool own = raise(name, e, args);
  if (passive && e == app::ControlEvent::MouseUp) {
    app::EventArgs click = args;
    raise(name, app::ControlEvent::Click, click);
  }
  // Frames, labels, pictures and buttons pass the press on to the window;
  // lists, text boxes and sliders keep it.
  const bool relays = name != "frmMain" && c &&
                      (c->kind == Kind::Frame || c->kind == Kind::Label || c->kind == Kind::Image ||
                       c->kind == Kind::Score || c->kind == Kind::Button);
  if (!own && relays && e != app::ControlEvent::DblClick) raise("frmMain", e, args);
  return false;
}

// The window sees every key before the focused control; Enter and Escape
// then press the default and cancel buttons.
bool frmMain::handleKey(QObject* watched, QEvent* event) {
  auto* k = static_cast<QKeyEvent*>(event);
  const bool down = event->type() == QEvent::KeyPress;
  app::EventArgs args;
  const keys::KeyStroke stroke = keys::translate(*k);
  // A held key repeats its press, never its release.
  if (stroke.repeatRelease) return false;
  args.keyCode = stroke.keyCode;
  args.shift = stroke.shift;
  const std::string focused = nameOf(QApplication::focusWidget());
  const app::ControlEvent e = down ? app::ControlEvent::KeyDown : app::ControlEvent::KeyUp;
  raise("frmMain", e, args);
  if (!args.handled && !focused.empty() && focused != "frmMain") raise(focused, e, args);
  if (args.handled) return true;
  if (down && !k->text().isEmpty()) {
    app::EventArgs press;
    press.keyCode = k->text().at(0).unicode();
    press.shift = args.shift;
    raise("frmMain", app::ControlEvent::KeyPress, press);
    if (!press.handled && !focused.empty() && focused != "frmMain") {
      raise(focused, app::ControlEvent::KeyPress, press);
    }
    if (press.handled) return true;
  }
  if (down && (args.keyCode == 13 || args.keyCode == 27)) {
    auto* focusedButton = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (args.keyCode == 13 && focusedButton) {
      focusedButton->click();
      return true;
    }
    const std::string& target = args.keyCode == 13 ? defaultButton_ : cancelButton_;
    if (!target.empty()) {
      clickButton(target);
      return true;
    }
  }
  return false;
}

// Installed on the application: sees every event before its receiver.
bool frmMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Keys of this window only (not of a message box over it), once: at
      // the focused widget, or at the window when nothing has the focus.
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w->window() != this) return false;
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : this;
      if (w != target) return false;
      return handleKey(watched, event);
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w->window() != this) return false;
      // A press travels up the parents of the widget under the pointer:
      // answer it once, at the first control it reaches.
      auto* m = static_cast<QMouseEvent*>(event);
      const auto stamp = std::make_tuple(m->timestamp(), static_cast<int>(event->type()), static_cast<int>(m->button()));
      if (stamp == lastMouse_) return false;
      const std::string name = nameOf(watched);
      if (name.empty()) return false;
      lastMouse_ = stamp;
      return handleMouse(name, event);
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      auto* w = qobject_cast<QWidget*>(watched);
      if (!w || w->window() != this || programmatic_ > 0) return false;
      const std::string name = w->objectName().toStdString();
      if (controls_.count(name)) {
        app::EventArgs args;
        raise(name, event->type() == QEvent::FocusIn ? app::ControlEvent::GotFocus : app::ControlEvent::LostFocus,
              args);
      }
      return false;
    }
    default: return QMainWindow::eventFilter(watched, event);
  }
}

}  // namespace lyravo::ui
