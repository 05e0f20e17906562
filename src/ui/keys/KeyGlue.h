#pragma once
// Plugs the musician's keys into a session shown by the main window: the
// key, mouse and focus handlers, and what only the window can do for them
// (closing an open menu when play starts or resumes).
namespace lyravo::app {
class Session;
}

namespace lyravo::ui::keys {

void installKeys(app::Session& session);

}  // namespace lyravo::ui::keys
