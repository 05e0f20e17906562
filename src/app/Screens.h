#pragma once
// The four general-purpose buttons of the work area (cmdOK, cmdOK1,
// cmdTriTitre, cmdTriAuteur) mean what the screen shown says they mean. Each
// dialogue that owns screen states registers one handler for them here, so
// the dispatch on screenState lives with the screen that owns the state.
#include <map>

namespace lyravo::app {

class ScreenHandler {
 public:
  virtual ~ScreenHandler() = default;
  virtual void cmdOK() {}
  virtual void cmdOK1() {}
  virtual void cmdTriTitre() {}
  virtual void cmdTriAuteur() {}
};

class ScreenDispatch {
 public:
  void add(int screenState, ScreenHandler* handler) { handlers_[screenState] = handler; }
  void remove(ScreenHandler* handler) {
    for (auto it = handlers_.begin(); it != handlers_.end();) {
      it = it->second == handler ? handlers_.erase(it) : std::next(it);
    }
  }
  // The handler of the state, or nullptr when no dialogue owns it.
  ScreenHandler* find(int screenState) const {
    auto it = handlers_.find(screenState);
    return it == handlers_.end() ? nullptr : it->second;
  }

 private:
  std::map<int, ScreenHandler*> handlers_;
};

}  // namespace lyravo::app
