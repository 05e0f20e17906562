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
// Everything runs on the main thread; the key handlers change the scheduler
// only through startPlay, pauseAtLong / resumeFromPause and the stop.
#include <array>
#include <functional>
#include <string>

namespace lyravo::app {
class Session;
}

namespace lyravo::playback {

// What the scheduler asks of parts of the program that are not its own:
// score bands, tempo editor, audio, one-shot timers, set-up dialogs. Each hook
// may stay empty; the scheduler then does without it.
struct SchedulerHooks {
  // Band switch of the score display when a measure is reached; `key` is the
  // score measure (the number after "/" of the label, or the whole label).
  std::function<void(long line, const std::string& key)> bandSwitch;
  std::function<void()> afficherChronometre;
  // Tempo editor (screen state 17): advance its cursor one column, follow a
  // measure, redraw the cursor at the end of the song.
  std::function<void()> avancerCurseurRit;
  std::function<void(long measure)> curseurTempo;
  std::function<void()> redrawTempoCursor;
  // Recorded audio of the "Audio" play mode: play from the stored position.
  std::function<void()> playAudio;
  // Starts the one-shot window timer "TimerVB6" or "TimerVB7"; its expiry
  // must call Scheduler::TimerVB6() / TimerVB7().
  std::function<void(const std::string& timer, int intervalMs)> startOneShot;
  // TimerVB6 roles other than the conductor cue: the next song of a suite
  // (screen state 4 is set first), then the pending score openings, which
  // return true when they had something to do.
  std::function<bool()> suiteNextSong;
  std::function<bool()> openPendingScore;
  std::function<bool()> runPendingHiddenScore;
  // Latency measure of the synthesizer set-up, screen states 222 and 224.
  std::function<void()> latencyMeasureStep;
  // Note-by-note listening: the list follows the next melody note.
  std::function<void()> fmSuivantNpn;
  // After the closing scale of the sample preloading: captions and panels.
  std::function<void()> preloadScaleEnded;
  // True while the sample preloading runs (its ticks play the closing scale).
  std::function<bool()> preloadRunning;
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
};

// Line verdicts.
enum class Verdict { None, Bonne, Mauvaise };

class Scheduler {
 public:
  static constexpr int kPeriodMs = 4;
  static constexpr int kMaxSubEntries = 1000;

  explicit Scheduler(app::Session& session);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- Operations -------------------------------------------------------
  // The tick of the play timer; extraPeriods = periods missed since the last.
  void tick(int extraPeriods);
  // One scheduler step. Also called directly to start and to resume.
  void JouerEtape();
  // End of the song.
  void PourLeModule();
  // Expiry of the one-shot timers.
  void TimerVB6();
  void TimerVB7();
  // The scheduler's part of the start of play: counters cleared, timer at
  // 4 ms and enabled, then one step. The caller has opened the devices and
  // placed currentLine.
  void startPlay();
  // The reference tone of the transposition panel (step state 11): every
  // second the note chosen in its list sounds or stops, until the panel
  // stops it. The caller has opened the devices.
  void startReferenceTone();
  static constexpr int kReferenceToneStep = 11;
  // The Long pause of the performance screen (Space or pedal while playing):
  // pressLong() does what the press means now and returns false when no Long
  // pause is under way (the press then stops the song).
  bool pressLong();
  // A press while a skipped Long passage is timed: the song pauses there.
  void pauseAtLong();
  // A press while the song waits at a Long pause: play resumes.
  void resumeFromPause();
  // Forget everything that was being timed (used by the stop).
  void clearTimings();

  // Verdict of `line` for the current play mode, layout and routing, with
  // the status byte the line would be sent with.
  Verdict lineVerdict(long line, long& status);
  // Status and verdict of one sub-event entry.
  Verdict subEventVerdict(long line, long& status) const;

  // --- Clock ----------------------------------------------------------
  long stepTicks = 0;
  long subTicks = 0;
  long pedalTicks = 0;
  long nextDelayMs = 0;

  // --- Step state -------------------------------------------------------
  int stepState = 0;
  bool userBipedalPending = false;
  bool userAutoskipPending = false;
  bool longJustHandled = false;
  int longState = 0;
  int longPauseState = 0;
  bool longFlashOn = false;
  bool longBlinkOn = false;
  bool songEnded = false;
  std::string paintHalf = "haut";
  bool pointBlinkOn = false;

  // --- Pedal actions of the line just played ------------------------------
  std::string pendingPedalLetter;
  char pendingPedalSign = 0;
  long pendingPedalDelayMs = 0;
  long pedalScanPos = 1;
  int pressState = 0;
  int releaseState = 0;
  bool pedalTestDown = false;
  // Pedals that must be down at the start position (sustain, sostenuto,
  // soft): the line of the press, 0 when none. The first step presses them.
  std::array<long, 3> startPedalRequest{};

  // --- Latency display --------------------------------------------------
  int latencyDisplayState = 0;
  long latencyDisplayMs = 0;
  // The stop line recorded by the start of play (latency compensation).
  long latencyStopLine = 0;

  // --- Sub-event list -----------------------------------------------------
  long subLine = 0;
  long subIndex = -1;
  std::array<long, kMaxSubEntries + 2> subListLines{};
  std::array<long, kMaxSubEntries + 2> subListDelays{};
  bool subListParsed = false;
  int subEntryArmed = 0;
  long subEntryTimeMs = 0;
  long subEntryStatus = 0;

  // --- Pre-roll and audio -------------------------------------------------
  bool preRollActive = false;
  long preRollEndLine = 0;
  bool audioStartRequested = false;
  bool audioStarted = false;
  long audioStartLine = 0;

  // --- Note-by-note listening and test patterns ---------------------------
  int npnRepeats = 3;
  int npnPhase = 1;
  int latencyMeasurePhase = 0;  // synthesizer set-up measure, 0 none
  bool latencyTestAlternate = false;
  int preloadScaleIndex = 0;
  bool repeatTestOn = false;
  bool pedalTestOn = false;

  // --- One-shot timers ----------------------------------------------------
  std::string timerVB6Role;  // "CompterDuree" for the conductor cue
  bool songEndPedal = false;     // the end of the song sent the pedal key
  bool suiteSongEnded = false;   // a song of a suite has ended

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

  void pedalActionsOfLineJustPlayed();
  void firePedalsDue();
  void parseSubList();
  void decideSubEntry();
  void sendSubEntryDue();
  void runScreenPattern();
  void preloadScaleStep();
  void latencyTestNote();
  void latencyTestEnd();
  void repeatedNoteStep();
  void pedalTestStep();

  void startSubList(long line);
  void advanceTempoCursor();
  void flashLongLabel(bool& phase, unsigned first, unsigned second, double fontWithScore,
                      double fontWithout, int message);
  void showLongBlink();
  void showLongWait();
  void clearLongLabel();
  void showMeasure(long line);
  void sendPedalController(int controller, int value);
  void sendControl(long status, long data1, long data2);
  bool latencyCompensation() const;
  bool perStaff() const;
  bool ownSong() const;
  double longFont(double withScore, double without) const;
  void startOneShot(const std::string& timer, int ms);
  long elapsedMs(long ticks, long carry) const { return ticks * kPeriodMs + carry; }
  void clearCounters(long lateMs);

  app::Session& session_;
  // Lateness of the step being run against the moment it was due, and the
  // carry of each counter: the wait it measures started that long before the
  // counter was cleared.
  long stepLateMs_ = 0;
  long stepCarryMs_ = 0;
  long subCarryMs_ = 0;
  long pedalCarryMs_ = 0;
  bool subListAtSectionStart_ = false;
  bool longMarkOnLine_ = false;
  bool inTick_ = false;
  long nestedPeriods_ = 0;
};

}  // namespace lyravo::playback
