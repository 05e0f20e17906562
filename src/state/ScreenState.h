#pragma once
// Where the program stands: which screen the work area of the main window
// shows, whether a song plays, and the key and mouse states that the
// handlers of one command pass on to the next.
#include <string>

namespace lyravo::state {

// The values of ScreenState::screenState: which screen the work area of the
// main window shows. Keys, the floor mouse and the general-purpose buttons
// (cmdOK, cmdOK1, cmdTriTitre, cmdTriAuteur) branch on them, so every module
// names them from here rather than keeping its own copy.
namespace screen {
constexpr int kNothing = 0;               // nothing loaded: picture panel and menus
constexpr int kFolderChoice = 3;          // folder choice for song files (File, Open)
constexpr int kSongLists = 4;             // title and author lists of a song folder
constexpr int kNoteList = 5;              // the note-by-note list
constexpr int kTempoChoice = 6;           // tempo choice panel
constexpr int kTessitura = 7;             // tessitura display with the transposition buttons
constexpr int kModePanel = 8;             // play-mode choice
constexpr int kTransposition = 9;         // transposition panel
constexpr int kInterpretationChoice = 10; // choice of an interpretation of the song
constexpr int kVelocity = 11;             // velocity panel
constexpr int kProgramPanel = 12;         // program-change panel; briefly while devices open
constexpr int kVolume = 13;               // volume panel
constexpr int kPerformance = 14;          // performance screen, ready to play or playing
constexpr int kPhraseList = 15;           // phrase list of the goto command
constexpr int kTempoList = 16;            // general tempo change list
constexpr int kTempoEditor = 17;          // tempo editor (accelerando and ritardando)
constexpr int kListening = 18;            // note-by-note listening
constexpr int kSaveInterpretation = 20;   // saving the settings as an interpretation
constexpr int kLatencyNote = 21;          // latency test note
constexpr int kLatencyNoteOff = 22;       // latency test note, both test notes switched off
constexpr int kLearning = 23;             // score learning view
constexpr int kPitch = 27;                // pitch panel (octave placement)
constexpr int kSliderHelp = 28;           // no screen sets it; Slider2 keeps its help label in it
constexpr int kRepeatTest = 37;           // repeated-note test
constexpr int kPedalDelay = 38;           // pedal-delay panel
constexpr int kPedalDescent = 39;         // pedal-descent panel
constexpr int kPreloadScale = 212;        // closing scale of the sample preloading
constexpr int kMidiFolderChoice = 213;    // folder choice for MIDI files
constexpr int kMidiFileList = 214;        // MIDI file list; also the whole import of a MIDI file
constexpr int kTrillAccent = 215;         // the moment the trill accent is confirmed; back to 14
constexpr int kViolin = 216;              // violin adaptation run
constexpr int kLatencyMeasure = 220;      // latency measurement inside the synthesizer set-up
constexpr int kSynthSetup = 221;          // synthesizer set-up, per-staff layout
constexpr int kLatencyPhase1 = 222;       // first timed phase of the latency measurement
constexpr int kInstrumentList = 223;      // instrument list of one staff
constexpr int kLatencyPhase2 = 224;       // second timed phase of the latency measurement
constexpr int kSynthSetupTwo = 225;       // synthesizer set-up, two-synthesizer layout
constexpr int kMusicianPart = 226;        // the musician's part of a MIDI file, as it opens
}  // namespace screen

// Which dialogue the main window shows, and whether the song is playing.
struct ScreenState {
  int screenState = 0;
  bool isPlaying = false;
  int savedScreenState = 0;
  // Alt-key state of the key handling: 0 normal, 1 Alt was released,
  // 2 one Play click let through after Alt. Menu clicks reset 1 to 0.
  int altState = 0;
  // The window's key handler already took this Space release: the Play
  // button's own click that the same key produces is ignored once.
  bool spaceHandled = false;
  // A mouse release during the violin set-up: the next Play click is ignored.
  bool swallowPlayClick = false;
  // Modifier mask of the last key release (Shift 1, Ctrl 2, Alt 4), for
  // handlers that run later in the same command.
  int lastShift = 0;
  // One-shot permission for a Space or pedal press in the audio guided run
  // and the violin set-up; set by the loader and that set-up.
  bool pedalArmed = false;
  // Ctrl is held on the Play button, or Shift was released once on it:
  // the keyboard pictures then sound notes while the song is stopped.
  bool ctrlDown = false;
  bool shiftReleasedOnce = false;
  // The last Space press went to the Play button, so its release will
  // click it (the click is then the same command and must be ignored).
  bool spacePressOnPlay = false;
  // The floor mouse: time of the last right-button press and how long it
  // was held, in seconds since midnight.
  double mouseDownTime = 0.0;
  double mouseHoldTime = 0.0;
  // A MIDI message typed on the Play button ("177 cc 5 g 127"), sent once
  // at the next start of play.
  std::string pendingTestMessage;
};

}  // namespace lyravo::state
