/*
 * Runs the tempo editor screen, which reuses the main window's controls: open() moves and relabels
 * them, places the cursor on the first sounding step and sets screen state kTempoEditor, and
 * close() puts every control back at its performance-screen place and returns to kPerformance. The
 * constructor wires the editor into the session's screen list, load, key and scheduler hooks, and
 * the destructor empties each hook it set. Ritardando marks live inside the lines' own staff
 * numbers, so they are cleared before the editor closes. The position helpers share st_:
 * firstEvent is the first step on screen and column is the cursor's column counted from it.
 */
#include "control/tempo/TempoEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/tempo/Tempo.h"
#include "control/tempo/TempoSteps.h"
#include "app/PositionDisplay.h"
#include "playback/Position.h"
#include "playback/Scheduler.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::tempo {

using namespace base::colours;
using namespace steps;
using app::kShift;

namespace {

using i18n::kMsgAccelRit;
using i18n::kMsgAccpt;
using i18n::kMsgClose;
using i18n::kMsgDuo;
using i18n::kMsgHelpSuffix;
using i18n::kMsgMelody;
using i18n::kMsgOk;
using i18n::kMsgProductName;
using i18n::kMsgSave;
// Message numbers of the five help lines shown in lblTempo while the editor is open.
constexpr int kMsgEditorHelpLines[] = {59, 60, 61, 62, 63};  // the editor's keys
constexpr int kMsgMainVolume = 229;                          // "Main &Volume"
constexpr int kMsgGeneralTempoCaption = 331;                 // "  Tempo\r\n   général"
constexpr int kMsgModeIs = 332;                              // "Mode = "

// Play modes the editor's cmdOK cycles through.
constexpr const char* kAccpt = "Accpt";
constexpr const char* kDuo = "Duo";
constexpr const char* kMelodie = "Mélodie";

// The editor's frames and controls, on the logical grid.
struct Box {
  // Left, top, width and height, passed to View::setGeometry in that order by place().
  int left, top, width, height;
};
constexpr Box kEditorFrame1 = {10050, 3200, 1800, 1200};
constexpr Box kEditorFrame4 = {100, 20, 5700, 2000};
constexpr Box kEditorTempoList = {100, 250, 650, 850};
constexpr Box kEditorTempoLabel = {800, 250, 950, 450};
constexpr Box kEditorModeButton = {800, 700, 950, 400};
constexpr Box kEditorHelp = {150, 230, 5700, 1050};
constexpr Box kEditorEntry = {2500, 1400, 1000, 350};
constexpr Box kEditorClose = {4800, 1350, 1000, 500};
constexpr double kEditorFontPoints = 8;
// The tempo list holds 400 down to 1, so tempo t sits at index 400 - t.
constexpr int kHighestListedTempo = 400;

// The performance screen's places, given back at closing.
constexpr Box kFrame1 = {5900, 2000, 6000, 5420};
// These boxes are the places close() gives back; changing the performance screen's layout means
// changing them too.
constexpr Box kFrame2 = {5900, 0, 6000, 2000};
constexpr Box kFrame4 = {100, 2000, 5700, 2000};
constexpr Box kTitle = {350, 100, 5300, 1900};
constexpr Box kPerformanceEntry = {3650, 1300, 1000, 300};
constexpr Box kPerformanceClose = {4800, 1300, 1000, 500};
constexpr double kTitlePoints = 30;

// The kinds of line at which the cursor starts: the first notes.
bool isStartKind(const song::Event& e) {
  const auto& k = e.kind;
  // Only these kinds end the forward search in open(); any other kind is passed over.
  return k == "FM" || k == "FM+" || k == "FA" || k == "FA+" || k == "FA-" || k == "FA-m";
}

void place(app::View& v, const char* control, const Box& b) { v.setGeometry(control, b.left, b.top, b.width, b.height); }

}  // namespace

// ---------------------------------------------------------------------------
// Ritardando marks

bool hasRitMark(const song::Song& song, long line) { return valid(song, line) && song.at(line).staff < 0; }

// A mark is kept by negating the staff: staff 3 becomes -3. Staff 0 has no negative, so it becomes
// kRitMarkOnStaffZero. A line that is already marked or out of range is left as it is, so marking
// twice never flips the sign back.
void setRitMark(song::Song& song, long line) {
  if (!valid(song, line) || song.at(line).staff < 0) return;
  auto& staff = song.at(line).staff;
  staff = staff == 0 ? kRitMarkOnStaffZero : -staff;
}

// Undoes setRitMark: -3 gives back 3, and kRitMarkOnStaffZero gives back 0. A line without a mark
// is untouched.
void clearRitMark(song::Song& song, long line) {
  if (!hasRitMark(song, line)) return;
  auto& staff = song.at(line).staff;
  staff = staff == kRitMarkOnStaffZero ? 0 : -staff;
}

bool anyRitMark(const song::Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) {
    if (hasRitMark(song, i)) return true;
  }
  return false;
}

void clearAllRitMarks(song::Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) clearRitMark(song, i);
}

// ---------------------------------------------------------------------------
// Registration

TempoEditor::TempoEditor(app::Session& session) : s_(session) {
  // The handlers registered below reach the editor through `this`, so the destructor must clear
  // each one of them.
  s_.screens.add(app::screen::kTempoEditor, this);
  s_.loadHooks.openTempoEditor = [this](app::Session&) { open(); };
  // Clicks count only in the editor and only while nothing plays.
  auto inEditor = [this] { return s_.screen.screenState == app::screen::kTempoEditor && !s_.screen.isPlaying; };
  // cmdLong is "Fermer" here; cmdVolume, should it be reached, leaves the
  // editor the same way, so that no half-restored screen stays behind.
  for (const char* closer : {"cmdLong", "cmdVolume"}) {
    // Returning false hands the click on unchanged, so outside the idle editor these buttons keep
    // their usual work.
    s_.events.chain(closer, app::ControlEvent::Click, [this, inEditor](app::EventArgs&) {
      if (!inEditor()) return false;
      close();
      return true;
    });
  }
  // A lone space in the entry box is the start of play, not a tempo.
  s_.events.on("txtTempoZone", app::ControlEvent::Change, [this](app::EventArgs&) {
    if (s_.view().text("txtTempoZone") == " ") s_.view().setText("txtTempoZone", "");
  });

  auto& k = s_.keyHooks;
  k.cancelRitardandoMarks = [this] { cancelRitMarks(); };
  k.placeRitardandoMark = [this](int) { placeRitMark(); };
  k.tempoEditorKey = [this](int code, int shift) { key(code, shift); };
  k.tempoTyping = [this](int character) { typing(character); };
  k.ritardandoOnStart = [this] { onPlayStart(); };
  k.ritardandoOnStop = [this] { onPlayStop(); };
  // The scheduler's cursor hooks below let play move the editor's cursor; curseurTempo first
  // stores the measure it is given, then draws.
  k.FixerFrF1e = [this] { FixerFrF1e(); };

  auto& h = s_.scheduler().hooks;
  h.avancerCurseurRit = [this] { AvancerCurseurRit(); };
  h.curseurTempo = [this](long measure) {
    st_.currentMeasure = measure;
    CurseurTempo();
  };
  h.redrawTempoCursor = [this] { CurseurTempo(); };
}

TempoEditor::~TempoEditor() {
  // Every hook is set back to nullptr so that no later event calls into a destroyed editor.
  s_.screens.remove(this);
  s_.loadHooks.openTempoEditor = nullptr;
  s_.events.off("txtTempoZone", app::ControlEvent::Change);
  auto& k = s_.keyHooks;
  k.cancelRitardandoMarks = nullptr;
  k.placeRitardandoMark = nullptr;
  k.tempoEditorKey = nullptr;
  k.tempoTyping = nullptr;
  k.ritardandoOnStart = nullptr;
  k.ritardandoOnStop = nullptr;
  k.FixerFrF1e = nullptr;
  auto& h = s_.scheduler().hooks;
  h.avancerCurseurRit = nullptr;
  h.curseurTempo = nullptr;
  h.redrawTempoCursor = nullptr;
}

// ---------------------------------------------------------------------------
// Opening and closing

void TempoEditor::open() {
  auto& s = s_;
  auto& v = s.view();
  auto& song = s.song;
  // A song without a single timed step has nothing to draw.
  if (firstStep(song) == 0) {
    v.beep();
    app::restorePerformanceScreen(s);
    return;
  }
  // The general tempo and the play mode, on the right.
  place(v, "Frame1", kEditorFrame1);
  // Frame1 holds the general tempo list and the mode button in the editor.
  v.setText("Frame1", "");
  v.setForeColor("Frame1", app::kColorButtonText);
  v.setVisible("Frame1", true);
  v.setEnabled("Frame1", true);
  v.clearList("lstChoix");
  for (int t = kHighestListedTempo; t >= 1; --t) v.addListItem("lstChoix", std::to_string(t));
  // Clamping to 1..400 keeps the index in range: a general tempo of 120 gives index 280, whose
  // entry reads "120", and it is also the top row shown.
  const long tempo = std::clamp(s.settings.songTempo, 1L, static_cast<long>(kHighestListedTempo));
  place(v, "lstChoix", kEditorTempoList);
  v.setFontSize("lstChoix", kEditorFontPoints);
  v.setVisible("lstChoix", true);
  // Shown for reference only: the general tempo is changed on its own panel.
  v.setEnabled("lstChoix", false);
  v.setListIndex("lstChoix", static_cast<int>(kHighestListedTempo - tempo));
  v.setListTopIndex("lstChoix", static_cast<int>(kHighestListedTempo - tempo));
  place(v, "lblTessiture", kEditorTempoLabel);
  v.setFontSize("lblTessiture", kEditorFontPoints);
  v.setText("lblTessiture", s.messages.lines({kMsgGeneralTempoCaption}));
  v.setVisible("lblTessiture", true);
  place(v, "cmdOK", kEditorModeButton);
  v.setFontSize("cmdOK", kEditorFontPoints);
  v.setVisible("cmdOK", true);
  v.setEnabled("cmdOK", true);
  // With neither set, no button is the default or the cancel button while the editor is open.
  v.setDefaultButton("");
  v.setCancelButton("");
  showModeCaption();

  // These controls belong to the performance screen only; close() shows them again, except Frame3.
  for (const char* hidden : {"Frame3", "Frame5", "lblExecution", "lblLyravo"}) v.setVisible(hidden, false);
  place(v, "Frame4", kEditorFrame4);
  v.setEnabled("Frame4", true);
  v.setEnabled("mnuAide", true);
  app::DisableFrame2(s);
  v.setText("Frame2", s.messages(kMsgAccelRit) + s.messages(kMsgHelpSuffix));
  v.setEnabled("Frame2", true);

  place(v, "lblTempo", kEditorHelp);
  v.setFontSize("lblTempo", kEditorFontPoints);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setText("lblTempo", s.messages.lines(kMsgEditorHelpLines));
  v.setVisible("lblTempo", true);
  v.setEnabled("lblTempo", true);
  place(v, "cmdLong", kEditorClose);
  v.setText("cmdLong", s.messages(kMsgClose));
  v.setVisible("cmdLong", true);
  v.setEnabled("cmdLong", true);
  v.setVisible("cmdOK1", false);

  // The cursor starts on the first sounding step of the first phrase.
  song.currentSection = 2;
  // From the song start, the cursor skips to the first line of a start kind and then to the first
  // step. If it reaches the last line without finding a step, it falls back to firstStep.
  long line = songStart(song);
  while (line < song.eventCount && !isStartKind(song.at(line))) ++line;
  while (line < song.eventCount && !isStep(song, line)) ++line;
  if (!isStep(song, line)) line = firstStep(song);
  song.currentLine = line;
  // ChercherDebutEcran takes its count by reference, so a variable is needed; a count of 1 makes
  // the screen start on the cursor's own step.
  int one = 1;
  ChercherDebutEcran(one);
  // State 2 when marks are already present in the song, 0 when none are.
  st_.ritMarkState = anyRitMark(song) ? 2 : 0;
  AfficherRit();
  backToPhrase(song);
  FixerFrF1e();
  // Set after FixerFrF1e, so the measure it found is replaced by 1.
  st_.currentMeasure = 1;
  st_.column = st_.prevColumn = 1;
  st_.pageRequest = false;
  s.screen.screenState = app::screen::kTempoEditor;
  CurseurTempo();
  // Disabled while the editor is open; close() enables it again.
  v.setEnabled("mnuLangue", false);
  place(v, "txtTempoZone", kEditorEntry);
  v.setText("txtTempoZone", "");
  v.setVisible("txtTempoZone", true);
  v.setEnabled("txtTempoZone", true);
  v.setFocus("txtTempoZone");
}

void TempoEditor::showModeCaption() {
  const auto mode = s_.settings.playMode.code();
  // A recording that sings the melody is no "Mélodie": the caption names
  // the mode in force, as the mode label of the performance screen does.
  if (mode == song::PlayMode::Audio) {
    // Audio mode shows its own text, not one of the three mode names.
    s_.view().setText("cmdOK", s_.messages(kMsgModeIs) + std::string(s_.settings.playMode.text()));
    return;
  }
  const int name =
      mode == song::PlayMode::Accompaniment ? kMsgAccpt : mode == song::PlayMode::Duo ? kMsgDuo : kMsgMelody;
  s_.view().setText("cmdOK", s_.messages(kMsgModeIs) + s_.messages(name));
}

// Cycles Accpt, Duo, Mélodie and back to Accpt. Any other mode, Audio included, goes to Mélodie.
// lblMode on the performance screen follows the new mode too.
void TempoEditor::cmdOK() {
  auto& mode = s_.settings.playMode;
  switch (mode.code()) {
    case song::PlayMode::Accompaniment: mode = kDuo; break;
    case song::PlayMode::Duo: mode = kMelodie; break;
    case song::PlayMode::Melody: mode = kAccpt; break;
    default: mode = kMelodie; break;
  }
  showModeCaption();
  s_.view().setText("lblMode", std::string(mode.text()));
  s_.view().setFocus("cmdPlay");
}

void TempoEditor::close() {
  auto& s = s_;
  auto& v = s.view();
  auto& song = s.song;
  v.hideDrawing();
  v.setText("cmdVolume", s.messages(kMsgMainVolume));
  v.setEnabled("cmdJpegCachee", true);

  place(v, "Frame1", kFrame1);
  v.setVisible("Frame1", true);
  v.setEnabled("Frame1", true);
  v.setText("cmdOK", s.messages(kMsgOk));
  v.setVisible("Frame3", false);
  for (const char* shown : {"Frame5", "lblExecution"}) {
    v.setVisible(shown, true);
    v.setEnabled(shown, true);
  }
  v.setVisible("txtTempoZone", false);
  place(v, "txtTempoZone", kPerformanceEntry);
  place(v, "cmdLong", kPerformanceClose);
  place(v, "Frame2", kFrame2);
  place(v, "Frame4", kFrame4);
  v.setFontName("lblLyravo", "Constantia");
  place(v, "lblLyravo", kTitle);
  v.setFontSize("lblLyravo", kTitlePoints);
  v.setFontBold("lblLyravo", false);
  v.setAlignment("lblLyravo", app::Align::Center);
  v.setText("lblLyravo", s.messages(kMsgProductName) + "\r\n");
  v.setVisible("lblLyravo", true);

  // Ritardando marks are working marks: they never outlive the editor.
  clearAllRitMarks(song);
  st_.ritMarkState = 0;

  app::restoreMainWindow(s);
  v.setText("lblLong", "");
  v.setFocus("cmdPlay");

  backToPhrase(song);
  song.shownSection = song.currentSection;
  // The cursor goes to the start of the current section, or to the song start if that comes later.
  song.currentLine = std::max(song.sectionStartOr0(song.currentSection), songStart(song));
  app::PointAJour(s);

  v.setText("cmdLong", s.messages(kMsgSave));
  s.screen.screenState = app::screen::kPerformance;
  v.setEnabled("mnuLangue", true);
}

// ---------------------------------------------------------------------------
// Position

void TempoEditor::ChercherDebutEcran(int& count) {
  auto& song = s_.song;
  if (song.currentLine >= song.eventCount) song.currentLine = lastStep(song);
  long n = stepAtOrBefore(song, song.currentLine);
  if (n < songStart(song)) n = firstStep(song);
  while (count != 1 && n > 0) {
    const long p = prevStep(song, n);
    if (p < songStart(song) || p == 0) break;
    n = p;
    --count;
  }
  st_.firstEvent = n > 0 ? n : songStart(song);
}

void TempoEditor::FixerFrF1e() {
  auto& song = s_.song;
  st_.currentMeasure = 0;
  const long start = songStart(song);
  // Sections 0 and 1 come before the first phrase, so counting starts at section 2. Each FR line
  // up to the cursor moves on to the next section that is a phrase. The result is kept within the
  // section count.
  int k = 2;
  for (long i = start + 1; i <= song.currentLine && valid(song, i); ++i) {
    if (song.at(i).kind != "FR") continue;
    int next = k + 1;
    while (next < song.sectionCount && !playback::isPhrase(song, next)) ++next;
    if (next <= song.sectionCount) k = next;
  }
  song.currentSection = std::min(k, std::max(song.sectionCount, 2));
  song.shownSection = song.currentSection;
  // The measure is the leading number of the label of the nearest measure start at or before the
  // cursor; none found gives 1.
  for (long i = std::min(song.currentLine, song.eventCount); i >= 1; --i) {
    if (song::isMeasureStart(song.at(i).kind.code())) {
      st_.currentMeasure = base::leadingNumber(song.at(i).extras().measureLabel);
      break;
    }
  }
  if (st_.currentMeasure == 0) st_.currentMeasure = 1;
}

int TempoEditor::columnOf(long line) const { return stepsBetween(s_.song, st_.firstEvent, line); }

// If the line already falls in columns 1..kEditorColumns, only the column changes. Otherwise the
// screen is rebuilt so the line lands near `column`.
void TempoEditor::showLine(long line, int column) {
  auto& song = s_.song;
  song.currentLine = line;
  const int c = line >= st_.firstEvent ? columnOf(line) : 0;
  if (c >= 1 && c <= kEditorColumns) {
    st_.column = c;
    return;
  }
  rebase(line, column);
}

void TempoEditor::rebase(long line, int column) {
  s_.song.currentLine = line;
  int count = column;
  ChercherDebutEcran(count);
  AfficherRit();
  // Clamped because ChercherDebutEcran may stop at the song start before it has walked the asked
  // number of steps.
  st_.column = std::clamp(columnOf(line), 1, kEditorColumns);
}

void TempoEditor::toSongStart() {
  auto& song = s_.song;
  const long first = firstStep(song);
  // Marks are redrawn only when the first step on screen actually changes.
  if (st_.firstEvent != first) {
    st_.firstEvent = first;
    AfficherRit();
  }
  song.currentLine = first;
  playback::firstPhrase(song);
  if (song.currentSection < 2 && song.sectionCount >= 2) song.currentSection = song.shownSection = 2;
  st_.currentMeasure = 1;
  st_.column = 1;
}

void TempoEditor::toLastStep() {
  const long last = lastStep(s_.song);
  const int c = last >= st_.firstEvent ? columnOf(last) : 0;
  if (c >= 1 && c <= kEditorColumns) {
    s_.song.currentLine = last;
    st_.column = c;
  } else {
    rebase(last, kBackColumn);
  }
  // Recomputes the section and the measure, since the jump can cross phrases.
  FixerFrF1e();
}

// ---------------------------------------------------------------------------
// Shared steps

void TempoEditor::refuse() {
  s_.view().beep();
  s_.view().setFocus("txtTempoZone");
}

void TempoEditor::endMove() {
  CurseurTempo();
  // CurseurTempo runs while prevColumn still holds the column before the move; only then does
  // prevColumn catch up.
  st_.prevColumn = st_.column;
  s_.view().setFocus("txtTempoZone");
}

void TempoEditor::redraw() {
  AfficherRit();
  CurseurTempo();
  st_.prevColumn = st_.column;
}

void TempoEditor::edited(bool dirty) {
  // Recomputes every actual delay and the total shown by the chronometer before redrawing, so the
  // screen shows the edited tempos.
  DureeReelle(s_);
  redraw();
  if (dirty) s_.settings.songSettingsDirty = true;
  s_.view().setFocus("txtTempoZone");
}

}  // namespace lyravo::control::tempo
