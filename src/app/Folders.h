#pragma once
// Where the program finds what it ships with, and where an administrator
// may leave the preferences every musician of the machine starts from.
#include <string>
#include <vector>

namespace lyravo::app {

// The folder with '/' appended when it is missing (empty stays empty).
std::string withTrailingSlash(std::string folder);

// What the program ships with lies in its program folder: the language
// files in "lang/", the pictures of the picture panel in "pictures/".
std::string languageFolder(const std::string& programFolder);
std::string pictureFolder(const std::string& programFolder);

// The program folder of a program started from `executable`: the
// installed tree's share/lyravo next to its bin folder when that holds the
// language files, else the data folder of the source tree it was built from.
// Empty `executable`: the program now running.
std::string shippedDataFolder(const std::string& executable = {});

// The machine-wide folders that may hold a "Lyravo.lrv" of defaults, in
// order of preference: /var/lib/lyravo/, then /srv/lyravo/. Neither is
// created by the program: an administrator who wants every musician to
// start from the same preferences puts the file there (see README). Each
// musician's own preferences live in their configuration folder.
std::vector<std::string> machineFolderCandidates();

// The first candidate that exists as a folder, with a trailing '/'; empty
// when none exists.
std::string findMachineFolder(const std::vector<std::string>& candidates);

}  // namespace lyravo::app
