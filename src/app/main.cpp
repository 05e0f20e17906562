// Lyravo: the platform objects, the session and the main window.
#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "app/Folders.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "control/interpretation/InterpretationDialogs.h"
#include "control/modes/Modes.h"
#include "control/navigation/Navigation.h"
#include "control/sound/SoundPanels.h"
#include "platform/audio/qt/QtWavePlayer.h"
#include "platform/midi/SystemMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "control/song/SongScreens.h"
#include "control/song/Library.h"
#include "ui/frmMain.h"
#include "ui/print/NoteListPrint.h"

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
  lyravo::ui::frmMain window;
  lyravo::app::Session session({devices, timer, wave, window});
  window.attach(session);
  // The File menu's song and MIDI file choice, and the song lists.
  lyravo::song::library::Library library(session);
  // The play mode and program panels, and the moves in the song.
  lyravo::control::modes::ModesPanels modes(session);
  lyravo::control::navigation::Navigation navigation(session);
  // Note-by-note mode (screen states 5 and 18) with the printing of its list.
  lyravo::ui::print::NoteByNoteWindow noteByNote(session, &window);
  lyravo::control::notebynote::connectNavigation(noteByNote.npn, navigation);
  // The song's interpretations (choice, save) and the velocity, volume,
  // transposition and pitch panels.
  lyravo::control::interpretation::InterpretationDialogs interpretations(session);
  lyravo::control::sound::SoundPanels soundPanels(session);
  // The tempo panel, and the closing of the small dialogues; created last,
  // because the closer only takes the screen states nobody else owns.
  auto songScreens = lyravo::song::installSongScreens(session);

  lyravo::app::ShellOptions options;
  options.programFolder = programFolder();
  options.publicCandidates = lyravo::app::publicFolderCandidates();
  window.load(options);
  return QApplication::exec();
}
