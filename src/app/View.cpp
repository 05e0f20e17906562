/*
 * Without a window, the default file choice cancels.
 */
#include "app/View.h"

#include "song/library/OpenSave.h"

namespace lyravo::app {

void View::showFileChoice(song::library::OpenSaveChoice& choice) { choice.cancel(); }

}  // namespace lyravo::app
