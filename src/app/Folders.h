#pragma once
// Where the program finds what it ships with, and where it keeps the
// preferences shared by every user of the machine.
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

// The per-machine shared folders that may hold "Lyravo.lrv", in order of
// preference: /var/lib/lyravo/ (the usual place for a program's state on
// this machine), then /srv/lyravo/. Neither is created by the program: an
// administrator creates one, writable by the musicians (see README).
std::vector<std::string> publicFolderCandidates();

// The first candidate that exists as a folder, with a trailing '/'; empty
// when none exists (then no settings file is read or written).
std::string findPublicFolder(const std::vector<std::string>& candidates);

}  // namespace lyravo::app
