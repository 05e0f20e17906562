#pragma once
// The screen the window shows lives below the engine (state/ScreenState.h),
// so that the scheduler can tell the tests it runs from play; the screens
// keep naming it as part of the program.
#include "state/ScreenState.h"

namespace lyravo::app {
namespace screen = state::screen;
using state::ScreenState;
}  // namespace lyravo::app
