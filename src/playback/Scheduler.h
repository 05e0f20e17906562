#pragma once
// The timer-driven scheduler that plays the working table line by line.
namespace lyravo::app {
class Session;
}

namespace lyravo::playback {

class Scheduler {
 public:
  explicit Scheduler(app::Session& session) : session_(session) {}

 private:
  app::Session& session_;
};

}  // namespace lyravo::playback
