#pragma once
// What dump and play say when a song cannot be opened, and the options of
// the opening they share.
#include <string>

#include "control/song/LoadPipeline.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::tool {

// The musician's message for the failure (message 74 when there is none);
// a file that is there but cannot be read (a folder, a named pipe, a
// device) also says why, after it in brackets.
std::string loadFailureText(app::Session& session, const song::LoadResult& result);

// The verse of a score's words given as --verse: a number from 1 to
// song::kMostVerses.
bool parseVerse(const std::string& text, int& verse);

}  // namespace lyravo::tool
