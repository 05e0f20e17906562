// Lyravo: the platform objects and the program built on them.
#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/Folders.h"
#include "app/gui/Program.h"
#include "base/Version.h"
#include "control/keys/MidiPedal.h"
#include "platform/audio/qt/QtAudioInput.h"
#include "platform/audio/qt/QtWavePlayer.h"
#include "platform/midi/SystemMidiDevices.h"
#include "platform/midi/fluidsynth/FluidSynthBackend.h"
#include "platform/midi/qt/EventLoopWaker.h"
#include "platform/midi/recorder/MidiRecorderBackend.h"
#include "platform/midi/rtmidi/RtMidiInBackend.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "song/library/Catalogue.h"
#include "song/library/DemoSongs.h"
#include "song/library/Ranger.h"
#include "ui/ExportWindow.h"
#include "ui/MidiPedalDialog.h"

namespace {

// "lyravo --list-songs": the first opening of the song lists without the
// window: the demo songs the program ships are put in the musician's song
// folder when it does not exist yet, and that folder's title list is printed
// (title, composer, file, TAB-separated). Shows that an installed program
// finds what it ships with.
int listSongs(const std::string& programFolder) {
  namespace fs = std::filesystem;
  namespace library = lyravo::song::library;
  const char* home = std::getenv("HOME");
  const fs::path folder = library::demoSongsFolder(home ? home : "");
  library::installDemoSongs(fs::path(programFolder) / "songs", folder);
  std::vector<library::CatalogueEntry> entries;
  library::buildCatalogue(folder.string(), entries);
  library::Ranger(entries, library::kSortByTitle);
  for (const auto& e : entries) std::cout << e.title << '\t' << e.author << '\t' << e.file << '\n';
  return entries.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the window system is asked for anything, so that it also
  // works without a display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << "lyravo " << lyravo::kVersion << '\n';
    return 0;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("Lyravo");
  QApplication::setApplicationVersion(lyravo::kVersion);

  lyravo::app::ShellOptions options;
  options.programFolder = lyravo::app::shippedDataFolder();
  // Each musician's preferences in their own configuration folder
  // (~/.config/Lyravo on Linux); an administrator's file in a machine-wide
  // folder gives the defaults of a musician who has none yet.
  options.settingsFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
  options.machineCandidates = lyravo::app::machineFolderCandidates();
  // A song given on the command line (a double-click in a file manager)
  // opens once the window is up; "--list-songs" only prints the song list.
  const QStringList given = QCoreApplication::arguments().mid(1);
  if (given.contains("--list-songs")) return listSongs(options.programFolder);
  // Made absolute before the window starts: the start-up moves the working
  // folder to the program's data, where a relative name would point elsewhere.
  const QString givenSong = given.isEmpty() ? QString() : QFileInfo(given.first()).absoluteFilePath();

  lyravo::midi::SystemMidiDevices devices;
  // The musician's recordings are the plays, not the sounds of the set-up.
  devices.recorder().setPerformancesOnly(true);
  // The built-in synthesizer and its soundfont get ready while the window
  // comes up, so that the first press of play does not wait for them.
  devices.synthesizer().startInBackground();
  lyravo::timer::QtHiTimer timer;
  lyravo::audio::QtWavePlayer wave;
  lyravo::timer::QtOneShotTimer timerVB6;
  lyravo::timer::QtOneShotTimer timerVB7;
  lyravo::timer::QtOneShotTimer slowNoteOffs;
  // The MIDI input the soloist plays on in the "Suivre" play mode; the
  // program closes it before it goes.
  lyravo::midi::RtMidiInBackend soloistInput;
  // The microphone of a singer or an acoustic instrument in that mode.
  lyravo::audio::QtAudioInput microphone;
  lyravo::app::Program program(
      {devices, timer, wave, timerVB6, timerVB7, slowNoteOffs, &soloistInput, &microphone});
  auto& session = program.session;
  auto& window = program.window;

  // The MIDI pedal: its input thread hands each message over through a
  // lock-free queue and wakes the event loop, where the press runs the foot
  // mouse's handlers between two ticks. Declared in this order so that the
  // pedal closes its port (and RtMidi's thread) before the waker goes.
  lyravo::midi::RtMidiInBackend pedalInput;
  lyravo::midi::EventLoopWaker pedalWaker;
  lyravo::control::keys::MidiPedal pedal(session, pedalInput);
  pedalWaker.setHandler([&pedal] { pedal.drain(); });
  pedal.wake = [&pedalWaker] { pedalWaker.wake(); };
  pedal.notify = [&window](const std::string& text, const std::string& title) { window.notice(text, title); };
  session.events.on("mnuPedaleMidi", lyravo::app::ControlEvent::Click, [&](lyravo::app::EventArgs&) {
    lyravo::ui::MidiPedalDialog dialog(session.messages, pedal.ports(), pedal.choice(), &window);
    if (dialog.exec() == QDialog::Accepted) pedal.choose(dialog.choice());
  });
  QTimer pedalPortWatch;
  constexpr int kPortWatchMs = 1000;  // an unplugged pedal is noticed within a second
  QObject::connect(&pedalPortWatch, &QTimer::timeout, [&pedal] { pedal.checkPort(); });
  pedalPortWatch.start(kPortWatchMs);
  // File, Export: the current song rendered to a MIDI or WAV file.
  lyravo::ui::ExportWindow exporter(session, &window);
  session.events.on("mnuExporter", lyravo::app::ControlEvent::Click,
                    [&exporter](lyravo::app::EventArgs&) { exporter.run(); });

  window.load(options);
  pedal.restore();
  program.follow.input.restore();
  program.follow.microphone.restore();
  if (!given.isEmpty()) {
    const std::string path = givenSong.toStdString();
    QTimer::singleShot(0, &window, [&program, path] { program.library.openGivenFile(path); });
  }
  return QApplication::exec();
}
