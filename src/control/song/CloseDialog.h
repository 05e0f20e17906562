#pragma once
// cmdOK1 on the small dialogues of the performance screen: the panel goes
// away, the performance screen comes back, and a few dialogues finish their
// work (the interpretation choice runs the pending post-load chain, the
// pedal measures keep their value, the goto returns to a phrase start).
#include <memory>

#include "app/Screens.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::song {

// What cmdOK1 does in `screenState` for the dialogues of the table: the
// common restore (Cacher, Photo, frames, menus, focus on cmdPlay) and the
// state's own action.
// FermerDialogue: French "close the dialogue".
void FermerDialogue(app::Session& session, int screenState);

// A screen handler that gives cmdOK1 that meaning in every state of the
// table that no dialogue has claimed yet (a dialogue that registers later
// replaces it for its states).
class DialogCloser : public app::ScreenHandler {
 public:
  explicit DialogCloser(app::Session& session);
  ~DialogCloser() override;
  DialogCloser(const DialogCloser&) = delete;
  DialogCloser& operator=(const DialogCloser&) = delete;
  void cmdOK1() override;

 private:
  app::Session& session_;
};

}  // namespace lyravo::song
