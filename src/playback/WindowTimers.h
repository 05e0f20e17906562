#pragma once
// The two one-shot window timers the scheduler asks for: TimerVB6 (the
// next song of a suite, a pending score opening, the conductor cue) and
// TimerVB7 (the end of the conductor cue). Whoever owns the timers (the
// program's window, or a test on the virtual clock) connects them once;
// their expiries run the scheduler's handlers.
#include "platform/timer/OneShotTimer.h"

namespace lyravo::playback {

class MidiOutput;
class Scheduler;

enum class WindowTimer {
  VB6,  // several roles: the next song of a suite, a score opening, the conductor cue
  VB7,  // the end of the conductor cue
};

struct WindowTimers {
  timer::OneShotTimer& TimerVB6;
  timer::OneShotTimer& TimerVB7;
};

// Fills the scheduler's one-shot slot and hands each expiry to the
// scheduler. disconnectWindowTimers undoes it (before the scheduler goes).
void connectWindowTimers(Scheduler& scheduler, WindowTimers timers);
void disconnectWindowTimers(Scheduler& scheduler, WindowTimers timers);

// The pause before the extra slow note-offs of a silencing runs on a
// one-shot timer, so that a stop never holds the window's thread. The
// disconnection sends what still waits, then frees the timer.
void connectSlowNoteOffTimer(MidiOutput& midi, timer::OneShotTimer& timer);
void disconnectSlowNoteOffTimer(MidiOutput& midi, timer::OneShotTimer& timer);

}  // namespace lyravo::playback
