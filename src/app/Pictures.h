#pragma once
// The picture panel: a decorative picture in Frame1 while no dialogue uses
// it. Pictures are "RedUdado<n>.bmp" and "RedUdado<n>.jpg" files in the
// program folder; one is chosen at each start, the next after the one of
// the previous run.
#include <string>

#include "app/ShellState.h"

namespace lyravo::app {

class Session;

// Numbers below 200 of the picture files in `folder`: the .bmp numbers
// ascending, then the .jpg numbers ascending (capacity kPictureCapacity).
PicturePanel buildPictureList(const std::string& folder);
constexpr int kPictureCapacity = 200;

struct PictureChoice {
  int number = 0;
  bool jpg = false;
};
// The picture after `current`: the smallest number above it (a .bmp wins
// over a .jpg of the same number), or the smallest of all when none is
// above. Requires a non-empty list.
PictureChoice nextPicture(const PicturePanel& list, int current);

std::string picturePath(const std::string& folder, const PictureChoice& choice);

// Chooses and loads the picture of Image1 (once per run, see pouleState).
// AfficherPoule: French "show the hen", after the first of the decorative pictures.
void AfficherPoule(Session& s);
// Shows the picture panel and sets Frame1's caption from the picture.
void Photo(Session& s);

}  // namespace lyravo::app
