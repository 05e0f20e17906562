#pragma once
// The musician's controls: the space bar, the floor mouse whose right button
// is pressed with the foot, the function keys and the Play button. The main
// window hands every key release to Form_KeyUp before the focused control
// sees it; the foot mouse and a Play click arrive as the pedal code 750,
// which means exactly what Space means.
//
// Keys are the classic virtual-key codes of app/ControlEvents.h; the
// modifier mask is Shift 1, Ctrl 2, Alt 4. A handler "consumes" a key by
// setting it to 0, so that the handlers after it see nothing.
#include <string>
#include <string_view>

#include "app/ControlEvents.h"

namespace lyravo::app {
class Session;
struct EventArgs;
}  // namespace lyravo::app

namespace lyravo::control::keys {

// The key codes and modifiers the dispatcher speaks (app/ControlEvents.h),
// under the names the handlers use.
using Key = app::KeyCode;
using Modifier = app::KeyModifier;
using enum app::KeyCode;
using enum app::KeyModifier;

// Registers the window's key, character, mouse and focus handlers, the
// Play button's key handlers and the relays of the other buttons in
// session.events, and the scheduler's soft-pedal-on-resume slot.
void registerKeyHandlers(app::Session& s);
// The picture of the score pages ("Picture4"), for the score display to
// register when it creates that picture: in the score learning view its
// presses page the score; elsewhere a press is already the pedal, so that a
// foot on the mouse never waits for the release.
void registerScorePictureHandlers(app::Session& s, std::string_view picture);

// The window key-release dispatcher.
void Form_KeyUp(app::Session& s, int& key, int shift);
// A key goes down anywhere in the window (remembers where Space went).
void Form_KeyDown(app::Session& s, int key, int shift);
// A new key or mouse press: the click a handled Space release might have
// produced on Play is no longer to come.
void forgetSpaceClick(app::Session& s);
// The window character dispatcher.
void Form_KeyPress(app::Session& s, int& character);
// The window's mouse handlers (button 2 is the foot pedal).
void Form_MouseDown(app::Session& s, int button, int shift);
void Form_MouseUp(app::Session& s, int button, int shift);

// The Play button's own key handlers.
void cmdPlay_KeyDown(app::Session& s, int key, int shift);
void cmdPlay_KeyUp(app::Session& s, int& key, int shift);

// Start and stop of play (Space while playing toggles between them).
void startSequence(app::Session& s);
void stopSequence(app::Session& s, int& key);
// A press while the scheduler holds a Long passage: the first pauses with a
// flashing label, the second resumes.
void longPause(app::Session& s);
// Note-by-note listening: start or stop (Space), or only the placement of
// its label (any other key in state 5).
void noteByNoteKey(app::Session& s, int key);

// The phrase snap: currentLine on the start of the nearest phrase at or
// before the current section; never the last line of the song.
// PositionnerLigneSurPtFR: French "put the line on the phrase point".
void PositionnerLigneSurPtFR(app::Session& s);

// The soft pedal pressed at the start of play when its menu item is ticked.
void pressSoftPedal(app::Session& s);

// A test message typed as "177 cc 5 g 127": status, data 1 after "cc",
// data 2 after "g". False when it is not a valid MIDI message.
struct TestMessage {
  long status = 0, data1 = 0, data2 = 0;
};
bool parseTestMessage(std::string_view text, TestMessage& out);

// The diagnostic listing of the lines first..last (Ctrl+Home on Play).
std::string dumpLines(const app::Session& s, long first, long last);

}  // namespace lyravo::control::keys
