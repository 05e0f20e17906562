#pragma once
// The timer-driven scheduler that plays the working table line by line.
//
// The 4 ms timer tick measures the time that passed, fires the pedal actions
// and the delayed sub-events that are due, and, when the wait of the current
// line is over, runs one step (JouerEtape). A step sends what must sound now,
// decides what the next line will do, advances the play cursor and sets the
// next wait; lines of delay 0 are handled in the same step, so a chord leaves
// in one burst.
//
// Every wait is counted from the moment the previous step was due, not from
// the tick that happened to run it: a tick lands up to one period after the
// due time, and that lateness is carried into the next wait instead of being
// added to it. The song therefore keeps its written tempo to within one
// period from its first line to its last.
//
// A step (or a delayed sub-event, or a timed pedal action) that falls due
// between two ticks does not wait for the next one: the timer is asked to
// wake at its deadline, and the wake-up runs what is due then. The counters
// still move by whole periods at the ticks only; what the wake-up runs is
// measured from the last tick plus the wake-up's offset. Every entry of a
// sub-event list that is due by then leaves in that tick or wake-up, in the
// order of the list, and the entries due with a step leave right after its
// notes.
//
// Everything runs on the main thread; the rest of the program changes the
// scheduler only through its operations (start, stop, Long pause and
// resume, listening, test patterns) and reads it through its accessors.
#include <array>
#include <functional>
#include <string>

#include "platform/midi/MidiStatus.h"
#include "playback/PlaybackDisplay.h"
#include "playback/WindowTimers.h"

namespace lyravo::state {
struct AppSettings;
struct ScreenState;
}  // namespace lyravo::state
namespace lyravo::song {
struct Song;
struct SongSettings;
}  // namespace lyravo::song
namespace lyravo::synth {
struct Routing;
}
namespace lyravo::timer {
class HiTimer;
}

namespace lyravo::playback {

class MidiOutput;

// The pause between two songs of a suite.
inline constexpr int kSuitePauseMs = 5000;

// What the scheduler asks of parts of the program that are not its own:
// score bands, tempo editor, audio, one-shot timers, set-up dialogs. Each hook
// may stay empty; the scheduler then does without it.
struct SchedulerHooks {
  // Band switch of the score display when a measure is reached; `key` is the
  // score measure (the number after "/" of the label, or the whole label).
  std::function<void(long line, const std::string& key)> bandSwitch;
  // afficherChronometre ("show the chronometer"): the play time display.
  std::function<void()> afficherChronometre;
  // The words of the song, shown for the line reached (a syllable of a
  // karaoke file sung, or the position refreshed).
  std::function<void()> lyricsShown;
  // Tempo editor (screen state 17): advance its cursor one column
  // (avancerCurseurRit, "advance the ritardando cursor"), follow a measure
  // (curseurTempo, "tempo cursor"), redraw the cursor at the end of the song.
  std::function<void()> avancerCurseurRit;
  std::function<void(long measure)> curseurTempo;
  std::function<void()> redrawTempoCursor;
  // Recorded audio of the "Audio" play mode: play from the stored position.
  std::function<void()> playAudio;
  // Starts a one-shot window timer; its expiry must call
  // Scheduler::TimerVB6() / TimerVB7().
  std::function<void(WindowTimer timer, int intervalMs)> startOneShot;
  // TimerVB6 roles other than the conductor cue: the next song of a suite
  // (screen state 4 is set first), then the pending score openings, which
  // return true when they had something to do.
  std::function<bool()> suiteNextSong;
  std::function<bool()> openPendingScore;
  std::function<bool()> runPendingHiddenScore;
  // Latency measure of the synthesizer set-up, screen states 222 and 224.
  std::function<void()> latencyMeasureStep;
  // fmSuivantNpn ("next FM, note by note"): in note-by-note listening the
  // list follows the next melody note.
  std::function<void()> fmSuivantNpn;
  // After the closing scale of the sample preloading: captions and panels.
  std::function<void()> preloadScaleEnded;
  // True while the sample preloading runs: its ticks run preloadStep, or
  // play the closing scale when no step is given.
  std::function<bool()> preloadRunning;
  // One step of the sample preloading; returns the wait before the next.
  std::function<long()> preloadStep;
  // True while a hand-pedal key is held (keys 17 and 18).
  std::function<bool()> handPedalHeld;
  // True when a score text is shown (smaller Long label fonts).
  std::function<bool()> scoreShown;
  // Presses the soft pedal again on resume when its menu item is ticked.
  std::function<void()> softPedalOnResume;

  // Position display of the score pages: the score counts measures plainly
  // (no "n/m" labels); the first measures f and g of the band of measure m
  // and of the next band; painting two bands; the band of the score-learning
  // view for measure m (returns that band's first measure) and its advance.
  // porteeEtPorteeSuivante: "staff and next staff"; afficher2Bandes: "show
  // two bands".
  std::function<bool()> scoreUsesRunningCount;
  std::function<void(long m, long& f, long& g)> porteeEtPorteeSuivante;
  std::function<void(long f, long g, const std::string& option)> afficher2Bandes;
  std::function<long(long m)> learningBandMeasure;
  std::function<void()> learningBandAdvance;

  // Stop: the keyboard display back to rest, the live pedal capture flags
  // cleared, the pending moves of the navigation cleared (Play click).
  std::function<void()> resetKeyboards;
  std::function<void()> clearLiveCapture;
  std::function<void()> clearPendingMoves;

  // While the accompaniment follows the soloist, the play timer's ticks and
  // wake-ups are its own: the hook takes them (true) and no step runs.
  std::function<bool()> followTick;
};

// The verdict on a line: played (Bonne, "good"), not played by this mode
// (Mauvaise, "bad"), or no verdict (the line is left to the latency
// sub-events).
enum class Verdict { None, Bonne, Mauvaise };

// What the next step does with the line in hand (the scheduler's step state).
enum class Step {
  Silent = 0,               // the line sends nothing; its delay is waited
  Send = 1,                 // the line's note is sent, then its delay waited
  LongSkip = 3,             // a Long passage played through in one wait of its length
  LongSkipEnd = 4,          // that wait is over: the label is cleared
  LongWait = 5,             // a Long passage that waits for the musician
  LongInDuo = 6,            // a Long passage in Duo play: the label blinks, the song goes on
  LongEndInDuo = 7,         // the end of that passage: the label is cleared
  Listening = 9,            // note-by-note listening: each note sounds, stops, sounds...
  ReferenceTone = 11,       // the transposition panel's reference tone, on and off
  MeasureStart = 12,        // a measure start of the performance screen: shown first
  MeasureShown = 13,        // ... then its line goes on as a silent line
  ImportedPedalPress = 77,  // a pedal line of an imported song, pressing
  ImportedPedalRelease = 78,  // the same, releasing (sent to the line's staff)
};

// The Long pause of the performance screen.
enum class LongPause {
  None = 0,
  Timed = 1,    // a passage played through is being timed: a press pauses there
  Waiting = 2,  // play waits for the musician's press
};

// The score display shows two bands of the score, one above the other; this
// names the one the next band is painted into.
enum class PaintHalf { Upper, Lower };

// What the scheduler works on; each part is owned elsewhere.
struct SchedulerParts {
  song::Song& song;
  song::SongSettings& settings;  // play mode, layout, latency, transposition...
  const state::AppSettings& app;   // the routing form and the suite mode
  const synth::Routing& routing;
  state::ScreenState& screen;
  MidiOutput& midi;
  timer::HiTimer& timer;
  SchedulerDisplay& display;
};

class Scheduler {
 public:
  static constexpr int kPeriodMs = 4;
  static constexpr int kMaxSubEntries = 1000;
  // The pedal-descent test: the pedal is down for this less the slider's
  // time, then up for the slider's time.
  static constexpr int kPedalTestCycleMs = 5000;

  explicit Scheduler(SchedulerParts parts);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- Operations -------------------------------------------------------
  // The tick of the play timer; extraPeriods = periods missed since the last.
  void tick(int extraPeriods);
  // The wake-up the scheduler asked of the timer between two ticks.
  void wake();
  // JouerEtape ("play step"): one scheduler step. Also called directly to
  // start and to resume.
  void JouerEtape();
  // PourLeModule ("for the module"): the end of the song.
  void PourLeModule();
  // Expiry of the one-shot timers.
  void TimerVB6();
  void TimerVB7();
  // The scheduler's part of the start of play: counters cleared, timer at
  // 4 ms and enabled, then one step. The caller has opened the devices and
  // placed currentLine.
  void startPlay();
  // A test pattern of another dialog (the sample preloading, its closing
  // scale): the timer at 4 ms, the first step of the pattern of the screen
  // state at the next tick.
  void startPattern();
  // The latency measure of the synthesizer set-up (screen states 222 and
  // 224): phase 1 waits `waitMs`, then latencyMeasureStep runs in phase 2;
  // it calls latencyMeasureWait to wait again (phase 3), after which the
  // step runs in phase 4 and ends the measure with endLatencyMeasure.
  void startLatencyMeasure(long waitMs);
  void latencyMeasureWait(long waitMs);
  void endLatencyMeasure();
  int latencyMeasurePhase() const { return latencyMeasurePhase_; }
  // Before startPlay: the start lies inside a latency sub-event list, so the
  // accompaniment stays silent up to `endLine` (0: no pre-roll).
  void setPreRoll(long endLine);
  // Before startPlay: the pedals (sustain, sostenuto, soft) that must be
  // down at the start position, by the line of their press (0 none); the
  // first step presses them.
  void requestStartPedals(const std::array<long, 3>& lines);
  // The pedal actions were placed anew: an action of the old ones that was
  // being timed when play stopped is forgotten, so that it cannot fire when
  // play starts again (the line before the start position may carry no
  // action of its own to take its place).
  void forgetPendingPedal();
  // The start of play pressed the sustain pedal itself.
  void sustainPressedAtStart() { pedalTestDown_ = true; }
  // The pedal-descent panel's test cycle starts: its first tick lifts the
  // pedal the panel has just pressed.
  void startTestCycle();
  // The scheduler's part of the stop of play: no sub-event list in hand, no
  // Long pause, no conductor cue line awaited.
  void stopPlay();
  // The clock and the recording stopped (Interrompre): the timer off and
  // everything that was being timed forgotten; `audioStopped` when the
  // attached recording stopped with it.
  void halt(bool audioStopped);
  // Note-by-note listening from currentLine: its first step (JouerEtape)
  // comes next. With no melody note ahead, that step ends the listening.
  void startListening(bool melodyAhead);
  // The listening starts over at the current note (a note chosen in the list).
  void listenAgainFromNote() { npnPhase_ = 1; }
  // How many times each note sounds in the listening (F7 counts 1..9).
  int listeningRepeats() const { return npnRepeats_; }
  void setListeningRepeats(int repeats) { npnRepeats_ = repeats; }
  int listeningPhase() const { return npnPhase_; }
  // The transposition panel's reference tone: the chosen note on and off
  // every second from the next tick.
  void soundReferenceTone();
  // The repeated-notes test (screen state 37): A4 struck on channel 1 now,
  // then off and on again at each tick, the timer's period set for each
  // phase from the silence on the panel's slider; the first strike lasts
  // 180 ms less that silence. Stopping ends the note and the timer.
  void startRepeatTest(int silenceMs);
  void stopRepeatTest();
  bool repeatTestNoteOn() const { return repeatTestOn_; }
  // The line at which the attached recording starts (an interpretation
  // of an "Audio" song gives it).
  void setAudioStartLine(long line) { audioStartLine_ = line; }
  long audioStartLine() const { return audioStartLine_; }
  // The reference tone ends (the transposition panel closes or changes option).
  void endReferenceTone() {
    if (step_ == Step::ReferenceTone) setStep(Step::Silent);
  }
  // The Long pause of the performance screen (Space or pedal while playing):
  // pressLong() does what the press means now and returns false when no Long
  // pause is under way (the press then stops the song).
  bool pressLong();
  // A press while a skipped Long passage is timed: the song pauses there.
  void pauseAtLong();
  // A press while the song waits at a Long pause: play resumes.
  void resumeFromPause();
  // The position label was put back to its plain colours: its next blink
  // starts from there.
  void positionShownPlain() { pointBlinkOn_ = false; }
  // The score pages paint from their upper half again.
  void paintFromTop() { paintHalf_ = PaintHalf::Upper; }
  // ... or from their lower half.
  void paintFromBottom() { paintHalf_ = PaintHalf::Lower; }
  // A measure start reached by a player other than the steps (the
  // accompaniment that follows the soloist): its label, band and clock shown.
  void measureReached(long line) { showMeasure(line); }
  // The same player waits at a Long passage for the musician's next note:
  // the Long label shows it, and goes when the musician goes on.
  void longWaitByFollower(bool waiting) {
    if (waiting) display_.longWaitShown(true);
    else display_.longCleared();
  }
  // The line the latency compensation stopped at has been shown.
  void latencyStopLineShown() { latencyStopLine_ = 0; }

  // Verdict of `line` for the current play mode, layout and routing, with
  // the status byte the line would be sent with.
  Verdict lineVerdict(long line, long& status);
  // Status and verdict of one sub-event entry.
  Verdict subEventVerdict(long line, long& status) const;

  // --- What the rest of the program reads -----------------------------------
  Step step() const { return step_; }
  LongPause longPause() const { return longPause_; }
  bool songEnded() const { return songEnded_; }
  bool songEndPedal() const { return songEndPedal_; }
  bool suiteSongEnded() const { return suiteSongEnded_; }
  long latencyStopLine() const { return latencyStopLine_; }
  // The score half to paint next.
  PaintHalf paintHalf() const { return paintHalf_; }
  // Periods counted since the current wait, sub-event list and pedal action began.
  long stepTicks() const { return stepTicks_; }
  long subTicks() const { return subTicks_; }
  long pedalTicks() const { return pedalTicks_; }
  // Where the search for the next pedal action of the line just played
  // goes on (1-based position in its action text); -1 when none is left.
  long pedalScanPos() const { return pedalScanPos_; }
  // Delay of entry i (1..) of the sub-event list in hand, -1 past its end.
  long subListDelay(int i) const { return subListDelays_[static_cast<std::size_t>(i)]; }
  bool latencyTestAlternate() const { return latencyTestAlternate_; }
  // TimerVB6 is timing a conductor cue ("CompterDuree": count the duration).
  bool cueTimed() const { return cueTimed_; }

  SchedulerHooks hooks;

 private:
  // The actions of one loop turn of the step.
  // Common: go on with the common part; EndStep: the end-of-step check
  // (return when a wait is set, else the next turn); LoopNow: the next turn
  // at once; Return: the step is over with no wait to count.
  enum class Flow { Common, EndStep, LoopNow, Return };
  Flow runAction();
  Flow commonPart();
  void tickBody();
  void setStep(Step step);

  void pedalActionsOfLineJustPlayed();
  // True when a pedal action left (or was passed over) now.
  bool firePedalsDue();
  // Every pedal action of the line just played that is due by now leaves,
  // one after the other: an action due with its line leaves with its
  // line's notes, not at the next tick.
  void runPedalActionsDue();
  void parseSubList();
  void decideSubEntry();
  // Sends every entry of the list in hand that is due by now, in list order.
  void sendSubEntriesDue();
  void sendSubEntry();
  void runScreenPattern();
  void preloadScaleStep();
  void latencyTestNote();
  void latencyTestEnd();
  void repeatedNoteStep();
  void pedalTestStep();

  void startSubList(long line);
  void advanceTempoCursor();
  void showLongBlink();
  void showLongWait();
  void clearLong();
  void blinkPosition();
  void showMeasure(long line);
  void showMeasureDisplay(long line);
  void showHeldDisplays();
  // The step itself; JouerEtape runs it with the displays held back.
  void playStep();
  void sendPedalController(long controller, long value);
  bool latencyCompensation() const;
  bool perStaff() const;
  bool ownSong() const;
  bool inTempoEditor() const;
  bool accompanimentOnly() const;
  void startOneShot(WindowTimer timer, int ms);
  // The recorded audio asked for by the line just reached starts now.
  void startRequestedAudio();
  // Time measured by a counter now: its whole periods, its carry, and how far
  // past the last tick a wake-up runs.
  long elapsedMs(long ticks, long carry) const { return ticks * kPeriodMs + carry + wakeOffsetMs_; }
  // Asks the timer to wake for the earliest deadline that falls before the next tick.
  void wakeForNextDeadline();
  void clearCounters(long lateMs);
  void clearTimings();
  void startTimer(int periodMs);

  song::Song& song_;
  song::SongSettings& settings_;
  const state::AppSettings& app_;
  const synth::Routing& routing_;
  state::ScreenState& screen_;
  MidiOutput& midi_;
  timer::HiTimer& timer_;
  SchedulerDisplay& display_;

  // --- Clock ----------------------------------------------------------
  long stepTicks_ = 0;
  long subTicks_ = 0;
  long pedalTicks_ = 0;
  long nextDelayMs_ = 0;
  // Lateness of the step being run against the moment it was due, and the
  // carry of each counter: the wait it measures started that long before the
  // counter was cleared.
  long stepLateMs_ = 0;
  long stepCarryMs_ = 0;
  long subCarryMs_ = 0;
  long pedalCarryMs_ = 0;
  bool inTick_ = false;
  long nestedPeriods_ = 0;
  // How far past the last tick the code running now is: 0 in a tick, the
  // asked offset in a wake-up between ticks.
  long wakeOffsetMs_ = 0;
  long wakeAskedMs_ = 0;

  // A step is running: what it shows waits until its notes have left
  // (nothing that repaints runs between the due time and the notes).
  bool stepRunning_ = false;

  // --- Step state -------------------------------------------------------
  Step step_ = Step::Silent;
  // The status the line to send goes with (note on or off, in
  // per-staff routing with the staff's channel), as the line's verdict
  // gives it; the reference tone and the listening toggle it on and off.
  long noteStatus_ = midi::kNoteOn;
  // A fermata placed by the musician (F7) starts at the next line.
  bool userBipedalPending_ = false;
  bool userAutoskipPending_ = false;
  bool longJustHandled_ = false;
  // The conductor cue's line is being played: its label is cleared after it.
  bool cueLinePending_ = false;
  LongPause longPause_ = LongPause::None;
  bool longFlashOn_ = false;
  bool longBlinkOn_ = false;
  bool songEnded_ = false;
  PaintHalf paintHalf_ = PaintHalf::Upper;
  bool pointBlinkOn_ = false;
  bool subListAtSectionStart_ = false;
  bool longMarkOnLine_ = false;

  // --- Pedal actions of the line just played ------------------------------
  std::string pendingPedalLetter_;
  char pendingPedalSign_ = 0;
  long pendingPedalDelayMs_ = 0;
  long pedalScanPos_ = 1;
  // A timed action of the line just played: none, waiting for its moment, done.
  enum class Timed { Idle, Waiting, Done };
  // The pedal press and release of the line just played.
  Timed pressState_ = Timed::Idle;
  Timed releaseState_ = Timed::Idle;
  bool pedalTestDown_ = false;
  std::array<long, 3> startPedalRequest_{};

  // --- Latency display --------------------------------------------------
  // A note played late by the latency compensation, shown when it sounds.
  Timed latencyDisplayState_ = Timed::Idle;
  long latencyDisplayMs_ = 0;
  // The stop line recorded by the start of play (latency compensation).
  long latencyStopLine_ = 0;

  // --- Sub-event list -----------------------------------------------------
  long subLine_ = 0;
  long subIndex_ = -1;
  std::array<long, kMaxSubEntries + 2> subListLines_{};
  std::array<long, kMaxSubEntries + 2> subListDelays_{};
  bool subListParsed_ = false;
  bool subEntryArmed_ = false;
  long subEntryTimeMs_ = 0;
  long subEntryStatus_ = 0;

  // --- Pre-roll and audio -------------------------------------------------
  bool preRollActive_ = false;
  long preRollEndLine_ = 0;
  bool audioStartRequested_ = false;
  bool audioStarted_ = false;
  long audioStartLine_ = 0;

  // --- Note-by-note listening and test patterns ---------------------------
  int npnRepeats_ = 3;
  // The listening's phase: odd sounds the note, even silences it.
  int npnPhase_ = 1;
  int latencyMeasurePhase_ = 0;  // synthesizer set-up measure, 0 none
  bool latencyTestAlternate_ = false;
  int preloadScaleIndex_ = 0;
  bool repeatTestOn_ = false;

  // --- One-shot timers ----------------------------------------------------
  bool cueTimed_ = false;
  bool songEndPedal_ = false;    // the end of the song sent the pedal key
  bool suiteSongEnded_ = false;  // a song of a suite has ended
};

}  // namespace lyravo::playback
