#pragma once
// The keyboard display: two 88-key keyboards, for MIDI channels 1 and 2,
// drawn in the lower part of the main window instead of the score. The MIDI
// output lights the key of every note it sends and puts it out at the
// note-off and the stop; with Shift or Ctrl held on Play, a click on a key
// sounds its note while the song is stopped. Switched on and off from the
// organ menu and the real-piano menu, in the two-synthesizer routing only.
//
// The window draws both keyboards as one picture control (kPicture) from
// lights(); the engine places it and hears its clicks with their position
// on the logical grid.
#include <functional>
#include <string_view>

#include "control/keyboard/KeyLights.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::keyboard {

// The picture control that shows both keyboards.
inline constexpr std::string_view kPicture = "picClaviers";

// --- Geometry on the window's logical 12000 x 8295 grid (not scaled) -------

inline constexpr int kKeyPitch = 155;   // from one key to the next
inline constexpr int kKeyWidth = 140;
inline constexpr int kKeyHeight = 500;
inline constexpr int kWhiteLeft = 1700;  // white key i at i * pitch + this
inline constexpr int kBlackLeft = 1800;  // black key i at i * pitch + this
// Tops of the rows: black keys above white keys, keyboard 1 above keyboard 2.
inline constexpr int kBlackTop[2] = {4300, 5700};
inline constexpr int kWhiteTop[2] = {4800, 6200};
// The row captions "Canal 1" and "Canal 2", left of the keys.
inline constexpr int kCaptionLeft = 700;
inline constexpr int kCaptionWidth = 800;
inline constexpr int kCaptionHeight[2] = {300, 260};
// The picture holds the captions and both keyboards.
inline constexpr int kPictureLeft = kCaptionLeft;
inline constexpr int kPictureTop = kBlackTop[0];
inline constexpr int kPictureWidth = kWhiteLeft + song::kWhiteKeys * kKeyPitch + kKeyWidth - kPictureLeft;
inline constexpr int kPictureHeight = kWhiteTop[1] + kKeyHeight - kPictureTop;

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};
// Where a key lies (keyboard 1 or 2; key as song::CalculerNoteClaviers).
Rect keyRect(int keyboard, long key);
// The key under a point of the grid: keyboard 0 between keys, on a black
// key that does not exist, or outside the keyboards.
struct KeyHit {
  int keyboard = 0;
  long key = 0;
};
KeyHit keyAt(int x, int y);
// The velocity of a key sounded by a click.
inline constexpr long kClickVelocity = 50;

class KeyboardDisplay {
 public:
  explicit KeyboardDisplay(app::Session& session);
  ~KeyboardDisplay();
  KeyboardDisplay(const KeyboardDisplay&) = delete;
  KeyboardDisplay& operator=(const KeyboardDisplay&) = delete;

  // AfficherClaviers ("show the keyboards"): the score hidden if it was
  // shown, the position frame moved up, the keyboards built if needed and
  // shown.
  void AfficherClaviers();
  // CacherClaviers ("hide the keyboards"): hidden, kept built.
  void CacherClaviers();
  // The menu items mnuAfficherClaviers and mnuAfficherClaviersPiano.
  void menuCommand();
  // The keyboards removed as switching them off does; the score comes back.
  void remove();
  // A click on a key: its note sounds when Shift was armed or Ctrl is held
  // on Play and the song is stopped.
  void clickKey(int keyboard, long key);

  const KeyLights& lights() const { return lights_; }

 private:
  void setChecks(bool on);
  app::Session& s_;
  KeyLights lights_;
};

}  // namespace lyravo::control::keyboard
