#pragma once
// The commands the musician's keys reach but other parts of the program own:
// the tempo editor, the pedal marks, the note list, the program-change
// snapshot, the sample preloading, the score pages and the window itself.
// Each slot may stay empty; the key then does nothing, so the keys work
// before those parts exist, and a part plugs itself in when it is built.
#include <functional>

namespace lyravo::app {

struct EventArgs;

struct KeyHooks {
  // --- Program-change panel: F restores, Shift+F / Ctrl+F stores ---------
  std::function<void()> restoreProgramSnapshot;
  std::function<void()> storeProgramSnapshot;

  // --- Sample preloading: running, and asked to stop at its next step ----
  std::function<bool()> preloadRunning;
  std::function<void()> stopPreload;

  // --- Tempo editor (screen state 17) -------------------------------------
  // Escape: every ritardando mark cancelled and the marks redrawn.
  std::function<void()> cancelRitardandoMarks;
  // A letter while playing: a ritardando mark at the cursor.
  std::function<void(int key)> placeRitardandoMark;
  // Keys while stopped: cursor moves, tempo marks, Long passages, letters.
  std::function<void(int key, int shift)> tempoEditorKey;
  // Characters typed while stopped: the tempo typing.
  std::function<void(int character)> tempoTyping;
  // Start of play: marks may be added while playing (ritMarkState 1).
  std::function<void()> ritardandoOnStart;
  // Stop of play: the marks placed while playing are listed (AfficherF6).
  std::function<void()> ritardandoOnStop;
  // The editor's first measure line at the start position.
  // FixerFrF1e: French "fix the FR and F1E lines" (phrase and measure starts).
  std::function<void()> FixerFrF1e;

  // --- Pedal marks and the live pedal capture ------------------------------
  std::function<void(bool previous)> pedalMarkSearch;  // F3 / Shift+F3
  std::function<void(bool earlier)> pedalMarkMove;     // F4 / Shift+F4
  // Keys on the Play button: capture press, and its end at the key release.
  std::function<void(int key, int shift)> liveCaptureKeyDown;
  std::function<void(int key, int shift)> liveCaptureKeyUp;
  // True when a live capture happened during the play just stopped.
  std::function<bool()> liveCaptureHappened;

  // --- Note-by-note mode -----------------------------------------------------
  // Key releases of the note list, relayed from the buttons in state 5.
  std::function<void(EventArgs& args)> noteListKeyUp;
  // The listening position set and its first step prepared (state 18).
  std::function<void()> startListening;
  // The help text of the note list, given back to lblTempo at the stop.
  std::function<void()> noteListHelp;

  // --- Song lists: "+" / "-" scroll the text columns ----------------------
  std::function<void(int step)> scrollSongList;

  // --- Start of play, parts owned by the play modes and latency --------------
  // The start moved onto a phrase marker of the audio accompaniment.
  std::function<void()> alignAudioStart;
  // The start moved earlier by the synthesizer latency; returns true when it
  // crossed a line carrying a sub-event list (the pre-roll then runs).
  std::function<bool()> latencyStartShift;
  // The score band the scheduler starts from (0 when none).
  std::function<void(long line)> scoreBandReference;
  // The keyboard display's per-key state arrays zeroed.
  std::function<void()> resetKeyboardStates;
  // The layout and play mode remembered for the next song of our format.
  std::function<void()> rememberLastLayout;
  // The "Suivre" play mode: the start hands the accompaniment to the
  // follower of the soloist (true when it took it, instead of the steps),
  // and the stop takes it back.
  std::function<bool()> startFollowing;
  std::function<void()> stopFollowing;
  // A press (Space, pedal) while the follower waits at a Long passage for
  // the soloist: taken as the soloist's entry, the accompaniment goes on
  // (true); any other time the press means what it always does.
  std::function<bool()> followResume;

  // --- Song suites: the next-song timer armed, and disarming it ------------
  std::function<bool()> suiteTimerArmed;
  std::function<void()> stopSuiteTimer;

  // --- Score learning view: the foot mouse pages the score text -------------
  std::function<void(bool forward)> scoreLearningStep;

  // --- The window -------------------------------------------------------------
  // Closes an open menu or drop-down list, as an Escape stroke would.
  std::function<void()> closePopups;
};

}  // namespace lyravo::app
