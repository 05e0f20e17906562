#pragma once
// The panel procedures every dialogue calls when it opens and closes: the
// main window's frames are shared, so a dialogue hides the performance
// controls, shows its own in the same places, and gives the performance
// screen back when it closes. They only talk to the View, so engine code
// calls them directly:
//
//   Cacher(s); Frame2Invisible(s); DisableFrame2(s); DisableMenu(s);  // open
//   ...
//   restorePerformanceScreen(s);  // close: Cacher, Photo, EnableFrame2,
//                                 // EnableFrame4, EnableMenu, focus on cmdPlay
#include <span>
#include <string_view>

namespace lyravo::app {

class Session;

// The control groups switched together.
std::span<const std::string_view> performanceButtons();
std::span<const std::string_view> navigationControls();
std::span<const std::string_view> dialogueControls();
std::span<const std::string_view> switchedMenus();

// Hides every dialogue control and returns to the performance panel;
// hides shown keyboards, shows again keyboards a dialogue had hidden.
// Cacher: French "hide".
void Cacher(Session& s);
// Shows the performance buttons and labels; screen state 14; refreshes
// every caption. Does nothing during the trill-accent confirmation (215).
void Frame2Visible(Session& s);
// Hides the performance buttons and labels; lblTempo moves to the large
// help place that dialogues use.
void Frame2Invisible(Session& s);
void EnableFrame2(Session& s);
void DisableFrame2(Session& s);
void EnableFrame4(Session& s);
void DisableFrame4(Session& s);
void EnableMenu(Session& s);
// Disables the menus except mnuExit, which always lets the musician quit.
void DisableMenu(Session& s);

// What a dialogue does when it closes: the performance panel back with its
// picture, frames and menus; restorePerformanceScreen also puts the focus
// on cmdPlay.
void restoreMainWindow(Session& s);
void restorePerformanceScreen(Session& s);

}  // namespace lyravo::app
