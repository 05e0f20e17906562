#include "app/Session.h"

#include "playback/MidiOutput.h"
#include "playback/Scheduler.h"

namespace lyravo::app {

Session::Session(Platform p)
    : platform(p),
      midi_(std::make_unique<playback::MidiOutput>(*this)),
      scheduler_(std::make_unique<playback::Scheduler>(*this)) {}

Session::~Session() = default;

}  // namespace lyravo::app
