#include "ui/keys/KeyGlue.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "app/Session.h"
#include "control/keys/Keys.h"

namespace lyravo::ui::keys {

void installKeys(app::Session& session) {
  control::keys::registerKeyHandlers(session);
  // spaceHandled stands for the click of Play that the Space release being
  // handled produces. Qt gives no click when Play was disabled meanwhile
  // (the start disables the navigation and enables Play again), so the flag
  // is dropped once the release has been delivered; left set, it would
  // swallow the musician's next mouse click on Play.
  auto dispatch = session.events.handler("frmMain", app::ControlEvent::KeyUp);
  session.events.on("frmMain", app::ControlEvent::KeyUp, [&session, dispatch](app::EventArgs& args) {
    dispatch(args);
    if (!session.screen.spaceHandled) return;
    QTimer::singleShot(0, qApp, [&session] { session.screen.spaceHandled = false; });
  });
  // An Escape stroke closes any menu or drop-down the musician left open;
  // closing the popup itself does that without handing an Escape to the
  // key handlers, where it would mean something else in the tempo editor.
  session.keyHooks.closePopups = [] {
    while (QWidget* popup = QApplication::activePopupWidget()) {
      if (!popup->close()) break;
    }
  };
}

}  // namespace lyravo::ui::keys
