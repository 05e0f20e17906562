#pragma once
// The whole program as it runs: the main window, the session on the
// platform it is given, and every part of the program plugged into the
// session. main() builds it on the real devices, timers and wave player;
// tests build the same program on in-memory devices and the virtual clock.
//
//   lyravo::app::Program program({devices, timer, wave, timerVB6, timerVB7, slowNoteOffs});
//   program.window.load(options);
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "app/Session.h"
#include "control/adapt/Adaptations.h"
#include "control/audio/AudioPlay.h"
#include "control/audio/Violin.h"
#include "control/follow/FollowMode.h"
#include "control/interpretation/InterpretationDialogs.h"
#include "control/keyboard/Keyboards.h"
#include "control/keyboard/Tessitura.h"
#include "control/modes/Modes.h"
#include "control/navigation/Navigation.h"
#include "control/score/ScoreDisplay.h"
#include "control/pedal/SustainPedal.h"
#include "control/sound/SoundPanels.h"
#include "control/tempo/TempoEditor.h"
#include "control/synth/Preloading.h"
#include "control/synth/SynthWindow.h"
#include "platform/audio/AudioInput.h"
#include "platform/midi/MidiInDevices.h"
#include "platform/midi/qt/EventLoopWaker.h"
#include "platform/process/qt/QtProcessRunner.h"
#include "platform/timer/OneShotTimer.h"
#include "control/song/SongScreens.h"
#include "control/song/Library.h"
#include "ui/SynthDialog.h"
#include "control/song/Suites.h"
#include "ui/frmMain.h"
#include "ui/print/NoteListPrint.h"

namespace lyravo::app {

// What the program runs on: the MIDI outputs, the play timer, the wave
// player, the two one-shot window timers of the scheduler, the one-shot
// timer that sends the slow note-offs after a stop, the MIDI input the
// soloist plays on and the microphone that hears a singer or an acoustic
// instrument (none of either: the follow mode hears nothing, and says so).
struct ProgramPlatform {
  midi::MidiOutDevices& devices;
  timer::HiTimer& timer;
  audio::WavePlayer& wave;
  timer::OneShotTimer& timerVB6;
  timer::OneShotTimer& timerVB7;
  timer::OneShotTimer& slowNoteOffs;
  midi::MidiInBackend* soloistInput = nullptr;
  audio::AudioInput* microphone = nullptr;
  // What runs LilyPond for the scores of MusicXML files (none: the
  // program's own runner on Qt's event loop), and the cache folder of the
  // engraved scores (empty: the user's, scoreCacheRoot()).
  process::ProcessRunner* processRunner = nullptr;
  std::string scoreCache = {};
};

class Program {
 public:
  explicit Program(ProgramPlatform platform);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // In the order they are built: each part plugs itself into the session.
  ui::frmMain window;
  Session session;

 private:
  // The window's own handlers (shell, keys) are registered before the parts
  // below, which may lend a shared control their own meaning.
  bool windowAttached_;

 public:
  // The File menu's song and MIDI file choice, and the song lists.
  song::library::Library library;
  // The play mode and program panels, and the moves in the song.
  control::modes::ModesPanels modes;
  control::navigation::Navigation navigation;
  // The score pages that follow the song, and its learning view.
  control::score::ScoreDisplay score;
  // Note-by-note mode (screen states 5 and 18) with the printing of its list.
  ui::print::NoteByNoteWindow noteByNote;
  // The song's interpretations (choice at opening, save) and the velocity,
  // volume, transposition and pitch panels.
  control::interpretation::InterpretationDialogs interpretations;
  control::sound::SoundPanels soundPanels;
  // The tempo editor (screen state 17), opened from the tempo panel.
  control::tempo::TempoEditor tempoEditor;
  // The real-piano and organ menus: repeated-notes test, trill accent,
  // piano type, lengthening and separating notes, the organ; and the
  // adaptations of each song opened.
  control::adapt::Adaptations adaptations;
  // The two drawn keyboards that light the notes sent, and the tessitura
  // screen of the pitch panel.
  control::keyboard::KeyboardDisplay keyboards;
  control::keyboard::TessituraScreen tessitura;
  // The synthesizer set-up (its own window), and the sample preloading.
  ui::SynthDialog synthDialog;
  control::synth::SynthWindow synth;
  control::synth::Preloading preloading;
  // Song suites, the "Audio" play mode and the violin set-up that attaches
  // its recording.
  song::SongSuites suites;
  control::audio::AudioPlay audio;
  control::audio::ViolinSetup violin;
  // The sustain pedal of a real piano: its menu, its two panels (screen
  // states 38 and 39), the live capture and the mark keys, and its steps
  // in opening a song.
  control::pedal::SustainPedal sustainPedal;
  // The tempo panel, and the closing of the small dialogues; created last,
  // because the closer only takes the screen states nobody else owns.
  std::unique_ptr<song::SongScreens> songScreens;
  // The "Suivre" play mode: the accompaniment follows the notes the
  // soloist plays on the MIDI input, or sings or plays into the
  // microphone, chosen in the File menu.
  control::follow::FollowMode follow;
  // Wakes the window's thread when a note of the soloist has arrived.
  midi::EventLoopWaker soloistWaker;
  // The scores of MusicXML files engraved by LilyPond in the background,
  // when it is installed.
  process::qt::QtProcessRunner processRunner;
  control::score::ScoreEngraver engraver;

 private:
  // The soloist's input port and microphone are looked for again now and
  // then (unplugged, plugged in again).
  QTimer soloistPortWatch_;
  // A choice among `items` in a small dialogue, `current` proposed;
  // nothing when the musician cancels.
  std::optional<QString> askChoice(const std::string& title, const QStringList& items, int current);
  void chooseSoloistInput();
  void chooseMicrophone();
  ProgramPlatform platform_;
};

}  // namespace lyravo::app
