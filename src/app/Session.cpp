/*
 * Builds one session's MIDI output and scheduler over its shared state, and wires the position
 * display and the Play button to them.
 */
#include "app/Session.h"

#include "app/PlaybackView.h"
#include "playback/MidiOutput.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"
#include "app/Stop.h"

namespace lyravo::app {

// Members initialise in declaration order, so the clock pointer is set before the MIDI output
// reads it, and the MIDI output exists before the scheduler takes it.
Session::Session(Platform p)
    : platform(p),
      playbackView_(std::make_unique<PlaybackView>(*this)),
      midi_(std::make_unique<playback::MidiOutput>(
          playback::MidiOutputParts{song, settings, app, routing, screen, platform.devices, *playbackView_,
                                    *timeOfDay_})),
      scheduler_(std::make_unique<playback::Scheduler>(playback::SchedulerParts{
          song, settings, app, routing, screen, *midi_, platform.timer, *playbackView_})) {
  // The position display belongs to playback; the MIDI output (phrase
  // markers) and the loader reach it through their slots.
  midi_->setPointAJour([this] { app::PointAJour(*this); });
  loadHooks.PointAJour = [](Session& s) { app::PointAJour(s); };
  events.on("cmdPlay", ControlEvent::Click, [this](EventArgs&) { app::cmdPlay_Click(*this); });
}

Session::~Session() = default;

// The MIDI output is handed the new clock too, as it was built with the previous one.
void Session::setTimeOfDay(base::TimeOfDay& clock) {
  timeOfDay_ = &clock;
  midi_->setClock(clock);
}

}  // namespace lyravo::app
