#include "ui/keys/KeyGlue.h"

#include <QApplication>
#include <QWidget>

#include "app/Session.h"
#include "control/keys/Keys.h"

namespace lyravo::ui::keys {

void installKeys(app::Session& session) {
  control::keys::registerKeyHandlers(session);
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
