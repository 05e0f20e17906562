#pragma once
// Preferences of the whole program, kept in the application settings file
// "Lyravo.lrv" between runs.
#include <string>

namespace lyravo::app {

struct AppSettings {
  bool twoSynthRouting = true;
  int deviceFA = 0;  // accompaniment device index
  int deviceFM = 0;  // melody device index
  std::string songFolder;
};

}  // namespace lyravo::app
