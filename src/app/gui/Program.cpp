#include "app/gui/Program.h"

#include <QInputDialog>
#include <QStringList>

#include <optional>
#include "platform/xml/qt/QtXmlParser.h"

#include "control/modes/Instruments.h"

#include "app/AppSettingsReader.h"
#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "control/modes/Instruments.h"
#include "control/notebynote/NoteByNote.h"
#include "control/song/MidiOpening.h"
#include "control/synth/LatencyCompensation.h"
#include "playback/Scheduler.h"
#include "playback/WindowTimers.h"
#include "ui/KeyboardsPicture.h"
#include "ui/LyricsPicture.h"
#include "app/Lyrics.h"

namespace lyravo::app {

namespace {

// The panel procedure the playback view reaches through its load slot.
void connectPanels(song::LoadHooks& hooks) { hooks.EnableMenu = [](Session& s) { EnableMenu(s); }; }

playback::WindowTimers windowTimers(const ProgramPlatform& p) { return {p.timerVB6, p.timerVB7}; }

bool attach(ui::frmMain& window, Session& session) {
  window.attach(session);
  return true;
}

}  // namespace

Program::Program(ProgramPlatform platform)
    : session(Platform{platform.devices, platform.timer, platform.wave, window}),
      windowAttached_(attach(window, session)),
      library(session),
      modes(session),
      navigation(session),
      score(session, navigation),
      noteByNote(session, &window),
      interpretations(session),
      soundPanels(session),
      tempoEditor(session),
      adaptations(session),
      keyboards(session),
      tessitura(session),
      synthDialog(&window),
      synth(session, synthDialog),
      preloading(session),
      suites(session, platform.timerVB6),
      audio(session),
      violin(session),
      sustainPedal(session),
      follow(session, platform.soloistInput, platform.microphone),
      engraver(platform.processRunner ? *platform.processRunner : processRunner,
               platform.scoreCache.empty() ? control::score::scoreCacheRoot() : platform.scoreCache),
      platform_(platform) {
  control::notebynote::connectNavigation(noteByNote.npn, navigation);
  navigation.hooks.tempoEditor = [this](control::navigation::Button b) { tempoEditor.navigate(b); };
  songScreens = song::installSongScreens(session);

  // The keyboards are drawn by a picture of their own, painted from the
  // key colours the MIDI output leaves.
  window.adoptPicture(std::string(control::keyboard::kPicture),
                      new ui::KeyboardsPicture(keyboards.lights(), window.grid()));
  // The words of a song that has them, where the photo was.
  window.adoptPicture(std::string(kLyricsPicture), new ui::LyricsPicture(session.shell.lyrics, window.grid()));
  soundPanels.openTessitura = [this] { tessitura.open(); };
  tessitura.flatNames = [this] { return noteByNote.npn.flatNames; };
  connectPanels(session.loadHooks);
  // MIDI files open through the loader, from the MIDI list, the song lists and suites.
  song::installMidiImport(session.loadHooks);
  // MusicXML scores through the same slot, parsed by Qt's XML reader.
  song::installMusicXmlImport(session.loadHooks, xml::qt::parseXml);
  playback::connectWindowTimers(session.scheduler(), windowTimers(platform_));
  // The synthesizer set-up: its window's clicks, the program-change panel it
  // opens and that opens its staff table and latency list.
  synthDialog.onEvent = [this](const std::string& name, ControlEvent event, EventArgs& args) {
    return synth.events.raise(name, event, args);
  };
  synth.openProgramPanel = [this] { modes.openProgramPanel(); };
  modes.openStaffTable = [this] { synth.openStaffTable(); };
  modes.programPanelClosed = [this] { synth.afterProgramPanel(); };
  control::synth::installLatencyCompensation(session);
  // The settings of the previous run, read at the first opening of the song lists.
  library.hooks.readAppSettings = [this] { OuvrirLRV(session); };
  // What that reading asks of the adaptations and of the instruments: the
  // piano-type question when there is no settings file (no reload follows
  // it then), and the instrument names of the routing just read.
  session.loadHooks.pianoTypeQuestion = [](Session& s) { control::adapt::askPianoKind(s); };
  session.loadHooks.ListeInstruments = [](Session& s) { control::modes::ListeInstruments(s); };
  playback::connectSlowNoteOffTimer(session.midi(), platform_.slowNoteOffs);
  // Choosing another song disarms the next song of a suite.
  library.hooks.leavePerformance = [this] { platform_.timerVB6.stop(); };
  // The song lists take the place of the score while a song is chosen.
  library.hooks.hideScoreDisplay = [this] {
    if (session.view().isVisible("cmdJpeg")) score.cmdJpeg_Click();
  };
  // The soloist's notes: handed over by the input thread, taken on the
  // window's thread at once (and at every tick of the play timer).
  soloistWaker.setHandler([this] { follow.input.drain(); });
  follow.input.wake = [this] { soloistWaker.wake(); };
  follow.input.notify = [this](const std::string& text, const std::string& title) { window.notice(text, title); };
  session.events.on("mnuSoliste", ControlEvent::Click, [this](EventArgs&) { chooseSoloistInput(); });
  // The microphone calls in on the window's thread as it captures.
  follow.microphone.notify = [this](const std::string& text, const std::string& title) {
    window.notice(text, title);
  };
  session.events.on("mnuMicroSoliste", ControlEvent::Click, [this](EventArgs&) { chooseMicrophone(); });
  // Octave slips of the soloist: a preference, its item ticked as it is.
  session.events.on("mnuOctavesSoliste", ControlEvent::Click,
                    [this](EventArgs&) { follow.input.setOctaveSlips(!follow.input.octaveSlips()); });
  session.events.on("mnuTempoSoliste", ControlEvent::Click, [this](EventArgs&) { follow.keepTempoTaken(); });
  // A MusicXML score without pages of its own is engraved; its pages show
  // when the engraving ends, if the song is still open.
  score.useEngraver(&engraver, [this](const std::string& text) { window.notice(text, ""); });
  engraver.finished = [this](const control::score::EngravingReport& r) { score.engravingFinished(r); };
  engraver.parser = xml::qt::parseXml;
  constexpr int kPortWatchMs = 1000;  // an unplugged instrument is noticed within a second
  QObject::connect(&soloistPortWatch_, &QTimer::timeout, [this] {
    follow.input.checkPort();
    follow.microphone.checkDevice();
  });
  soloistPortWatch_.start(kPortWatchMs);
}

std::optional<QString> Program::askChoice(const std::string& title, const QStringList& items, int current) {
  QInputDialog dialog(&window);
  dialog.setWindowTitle(QString::fromStdString(title));
  dialog.setLabelText(QString::fromStdString(title));
  dialog.setComboBoxItems(items);
  dialog.setTextValue(items[current]);
  int answer = QDialog::Rejected;
  if (window.modalHook) {
    window.modalHook(dialog);
    answer = dialog.result();
  } else {
    answer = dialog.exec();
  }
  if (answer != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

void Program::chooseSoloistInput() {
  constexpr int kMsgSoloistTitle = 1138;  // "Entrée MIDI du soliste"
  constexpr int kMsgNoInput = 1141;       // "Aucune entrée MIDI n'est branchée."
  const std::vector<std::string> ports = follow.input.ports();
  const std::string title = session.messages(kMsgSoloistTitle);
  if (ports.empty()) {
    window.notice(session.messages(kMsgNoInput), title);
    return;
  }
  QStringList items;
  int current = 0;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    items << QString::fromStdString(ports[i]);
    if (ports[i] == follow.input.port()) current = static_cast<int>(i);
  }
  const std::optional<QString> chosen = askChoice(title, items, current);
  if (chosen) follow.input.choose(chosen->toStdString());
}

void Program::chooseMicrophone() {
  constexpr int kMsgTitle = 1277;     // "Microphone du soliste"
  constexpr int kMsgNoDevice = 1278;  // "Aucun microphone n'est branché."
  constexpr int kMsgNone = 1283;      // "aucun (le soliste joue sur l'entrée MIDI)"
  const std::vector<std::string> devices = follow.microphone.devices();
  const std::string title = session.messages(kMsgTitle);
  if (devices.empty() && follow.microphone.device().empty()) {
    window.notice(session.messages(kMsgNoDevice), title);
    return;
  }
  // "None" first, so that the musician can go back to the MIDI input.
  QStringList items;
  items << QString::fromStdString(session.messages(kMsgNone));
  int current = 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    items << QString::fromStdString(devices[i]);
    if (devices[i] == follow.microphone.device()) current = static_cast<int>(i) + 1;
  }
  const std::optional<QString> answer = askChoice(title, items, current);
  if (!answer) return;
  const int chosen = static_cast<int>(items.indexOf(*answer));
  follow.microphone.choose(chosen <= 0 ? std::string() : devices[static_cast<std::size_t>(chosen - 1)]);
}

Program::~Program() {
  engraver.finished = nullptr;
  score.useEngraver(nullptr, nullptr);
  soloistPortWatch_.stop();
  follow.microphone.notify = nullptr;
  session.events.off("mnuMicroSoliste", ControlEvent::Click);
  follow.input.wake = nullptr;
  follow.input.notify = nullptr;
  session.events.off("mnuSoliste", ControlEvent::Click);
  session.events.off("mnuOctavesSoliste", ControlEvent::Click);
  session.events.off("mnuTempoSoliste", ControlEvent::Click);
  soundPanels.openTessitura = nullptr;
  control::synth::uninstallLatencyCompensation(session);
  synthDialog.onEvent = nullptr;
  modes.openStaffTable = nullptr;
  modes.programPanelClosed = nullptr;
  library.hooks.leavePerformance = nullptr;
  library.hooks.hideScoreDisplay = nullptr;
  library.hooks.readAppSettings = nullptr;
  playback::disconnectSlowNoteOffTimer(session.midi(), platform_.slowNoteOffs);
  playback::disconnectWindowTimers(session.scheduler(), windowTimers(platform_));
}

}  // namespace lyravo::app
