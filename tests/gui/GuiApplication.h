#pragma once
// The one QApplication of the GUI test program, created on first use.
// Every GUI test file asks for it here, so that only one is ever made.
#include <QApplication>

namespace lyravo::test {

inline QApplication& guiApplication() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a QApplication torn down among the exit handlers
  // would outlive the Qt globals its destructor still uses.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

}  // namespace lyravo::test
