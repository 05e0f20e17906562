#pragma once
// Helpers for the platform tests: the Qt application object some classes
// need. The WAV reader and tone writer are support/WaveFiles.h, temporary
// folders support/TempFolder.h.
#include <QCoreApplication>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/WaveFiles.h"

namespace lyravo::testing {

// Qt objects with signals need an application object; one per process.
inline QCoreApplication& qtApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

}  // namespace lyravo::testing
