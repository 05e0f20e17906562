#pragma once
// Staff directives of songs written for the Decap organ: lines whose kind
// begins with "#" move a staff's notes between the organ's two keyboards
// ("#2=FM": staff 2 plays on the melody keyboard from here on, "#2=FA" on
// the accompaniment keyboard), or, in per-staff routing, give a staff's
// notes to another staff ("#2->5").
#include "song/Song.h"

namespace lyravo::adapt::organ {

// AppliquerDecap ("apply the Decap organ's settings"): applies the staff
// directives of the loaded song for the routing in use. Returns how many
// lines changed.
int AppliquerDecap(song::Song& song, bool twoSynthRouting);

}  // namespace lyravo::adapt::organ
