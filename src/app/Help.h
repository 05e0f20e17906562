#pragma once
// The help menu (mnuAide): a general hint, then, where it helps, the help
// of the screen shown as a series of boxes, copied to the clipboard at the
// end so that the musician can print it.

namespace lyravo::app {

class Session;

void mnuAide_Click(Session& s);

}  // namespace lyravo::app
