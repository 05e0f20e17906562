#pragma once
// The demo songs that ship with the program are copied, on the first start,
// into a folder of the user's own, where the folder choice (which opens only
// folders under the home folders) can reach them and where the musician may
// save interpretations next to them.
#include <filesystem>

namespace lyravo::song::library {

// ~/Lyravo/Songs for the home folder given.
std::filesystem::path demoSongsFolder(const std::filesystem::path& home);

// Copies every file of `shipped` into `target` when `target` does not exist
// yet; an existing folder is the musician's and is left alone (songs deleted
// from it do not come back). Returns true when the songs were copied.
bool installDemoSongs(const std::filesystem::path& shipped, const std::filesystem::path& target);

}  // namespace lyravo::song::library
