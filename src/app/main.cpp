// Lyravo: the platform objects and the program built on them.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/Folders.h"
#include "app/gui/Program.h"
#include "platform/audio/qt/QtWavePlayer.h"
#include "platform/midi/SystemMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"

namespace {

// What the program ships with: next to an installed program in
// ../share/lyravo, else the data folder of the source tree it was built from.
std::string programFolder() {
  const QString installed = QCoreApplication::applicationDirPath() + "/../share/lyravo";
  if (QFileInfo(installed + "/lang").isDir()) return QDir(installed).canonicalPath().toStdString();
  return LYRAVO_DATA_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Lyravo");

  lyravo::midi::SystemMidiDevices devices;
  lyravo::timer::QtHiTimer timer;
  lyravo::audio::QtWavePlayer wave;
  lyravo::timer::QtOneShotTimer timerVB6;
  lyravo::timer::QtOneShotTimer timerVB7;
  lyravo::app::Program program({devices, timer, wave, timerVB6, timerVB7});

  lyravo::app::ShellOptions options;
  options.programFolder = programFolder();
  options.publicCandidates = lyravo::app::publicFolderCandidates();
  program.window.load(options);
  return QApplication::exec();
}
