// What the musician does in the tempo editor: cursor moves and paging,
// tempo marks and ramps, typed tempos, Long passages, ritardando marks and
// the navigation buttons.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/tempo/Tempo.h"
#include "control/tempo/TempoEditor.h"
#include "control/tempo/TempoSteps.h"
#include "i18n/SharedMessages.h"
#include "app/PositionDisplay.h"

namespace lyravo::control::tempo {

using namespace base::colours;
using namespace steps;
using enum app::KeyCode;
using enum app::KeyModifier;
namespace longmark = song::longmark;

namespace {

// A mark of this value or less cannot end a ramp.
constexpr long kLowestRampEnd = 9;
constexpr int kRitMarkTop = 2100, kRitMarkBottom = 2300;

constexpr int kMsgConductorTooNear = 334;
constexpr int kMsgGoToPhrase = 126;       // "Indiquez le numéro de phrase de destination"
constexpr int kMsgGoToPhraseTitle = 127;  // "Accl/Rit : touche F9"
using i18n::kMsgProductName;

bool isLetter(int k) { return k >= kKeyA && k <= kKeyZ; }

// Kinds at which a Long passage starts and before which it ends: the
// accompaniment notes, the pedal lines and the section markers.
bool isLongBoundary(const song::Event& e) {
  const auto& k = e.kind;
  return k == "FA" || k == "nFA" || k == "FA+" || k == "nFA+" || k == "Ped" || k == "Ped*" || k == "FR" ||
         k == "FS" || k == "fs";
}

bool isLongStart(long mark) {
  return mark == longmark::kSongBipedalStart || mark == longmark::kSongAutoskipStart ||
         mark == longmark::kUserBipedalStart || mark == longmark::kUserAutoskipStart;
}
bool isUserLongStart(long mark) {
  return mark == longmark::kUserBipedalStart || mark == longmark::kUserAutoskipStart;
}
// Each start code's end code is the next number (111 ends with 112...).
long endOf(long startMark) { return startMark + 1; }

// The number at the start of the entry box (leading blanks skipped, a
// fraction allowed); -1 when there is none.
double typedNumber(const std::string& text) {
  const std::string t(base::trimBlanks(text));
  if (t.empty()) return -1;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  return end == t.c_str() ? -1 : v;
}

// Whether the nearest non-zero local tempo before / after `line` is a ramp value.
bool rampBefore(const song::Song& song, long line) {
  for (long j = line - 1; j >= 1; --j) {
    if (song.at(j).localTempo != 0) return song.at(j).localTempo < 0;
  }
  return false;
}
bool rampAfter(const song::Song& song, long line) {
  for (long j = line + 1; j <= song.eventCount; ++j) {
    if (song.at(j).localTempo != 0) return song.at(j).localTempo < 0;
  }
  return false;
}

// Clears the ramp values strictly between two lines (to the end when `to` is 0).
void clearRamp(song::Song& song, long from, long to) {
  const long last = to > 0 ? to - 1 : song.eventCount;
  for (long j = std::max(from + 1, 1L); j <= last; ++j) {
    if (song.at(j).localTempo < 0) song.at(j).localTempo = 0;
  }
}

}  // namespace

// Fills a ramp between the marks on `from` and `to`. The implicit 120 of
// line 1 starts its ramp at the song start. The old ramp values are cleared
// and the delays recomputed first, so that the ramp is laid out over the
// time the stretch takes at its starting tempo, whatever was there before.
void TempoEditor::fillRamp(long from, long to) {
  auto& song = s_.song;
  if (to <= 0 || !valid(song, from) || !valid(song, to)) return;
  long startValue = std::labs(song.at(from).localTempo);
  long first = from < songStart(song) ? songStart(song) : from;
  long end = to;
  long endValue = song.at(to).localTempo;
  clearRamp(song, from, to);
  computeActualDelays(song, s_.settings.songTempo, s_.settings.reactionTimeMs);
  RallNegatif(song, first, end, startValue, endValue);
}

// ---------------------------------------------------------------------------
// Keys

void TempoEditor::key(int code, int shift) {
  if (s_.screen.screenState != app::screen::kTempoEditor) return;
  const bool shifted = (shift & kShift) != 0;
  const bool ctrl = (shift & kCtrl) != 0;
  if (isLetter(code)) return removeRitMarkAtCursor();
  switch (code) {
    case kKeyRight: return right();
    case kKeyLeft: return left();
    case kKeyPageUp: return pageUp();
    case kKeyPageDown: return pageDown();
    case kKeyF1 + 1:
      if (!ctrl) toMark(shifted);
      return;
    case kKeyF1 + 3: return shifted ? deleteMark() : toggleRamp();
    case kKeyF1 + 5: return toRitMark(shifted);
    case kKeyF1 + 6: return toggleLong();
    case kKeyF1 + 7: return moveMark(shifted);
    case kKeyF1 + 10: return toLongStart(shifted);
    case kKeyF12: return moveLong(shifted);
    default: return;
  }
}

void TempoEditor::typing(int character) {
  auto& v = s_.view();
  if (character >= '0' && character <= '9') {
    // The digit lands at the end of the entry box, wherever the focus was.
    v.setFocus("txtTempoZone");
    v.setText("txtTempoZone", v.text("txtTempoZone") + static_cast<char>(character));
    return;
  }
  if (character == kKeyEnter) return applyTypedTempo();
  if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') || character == '<') {
    v.setText("txtTempoZone", "");
    return;
  }
  if (character == kKeyEscape && st_.ritMarkState >= 1) {
    st_.ritMarkState = 0;
    AfficherF6(kWhite);
    AfficherRit();
    CurseurTempo();
  }
}

// ---------------------------------------------------------------------------
// Cursor moves

void TempoEditor::right() {
  auto& song = s_.song;
  const long n = nextStep(song, song.currentLine);
  if (n == 0) return refuse();
  if (st_.column >= kEditorColumns) {
    song.currentLine = n;
    st_.firstEvent = n;
    AfficherRit();
    st_.column = 1;
  } else {
    showLine(n, 1);
  }
  FixerFrF1e();
  endMove();
}

void TempoEditor::left() {
  auto& song = s_.song;
  long cur = stepAtOrAfter(song, song.currentLine);
  if (cur == 0) cur = lastStep(song);
  const long p = prevStep(song, cur);
  if (p == 0 || p < songStart(song)) {
    // Already on the first step of the song.
    song.currentLine = cur;
    return refuse();
  }
  if (st_.column <= 1) rebase(p, kEditorColumns);
  else showLine(p, kEditorColumns);
  FixerFrF1e();
  endMove();
}

void TempoEditor::pageUp() {
  auto& song = s_.song;
  long line = stepAtOrAfter(song, song.currentLine);
  if (line == 0) line = lastStep(song);
  int walked = 0;
  for (; walked < kEditorColumns; ++walked) {
    const long p = prevStep(song, line);
    if (p == 0 || p < songStart(song)) break;
    line = p;
  }
  if (walked == 0) return refuse();
  if (walked == kEditorColumns) {
    rebase(line, st_.column);
    FixerFrF1e();
  } else {
    toSongStart();
  }
  endMove();
}

void TempoEditor::pageDown() {
  auto& song = s_.song;
  long line = stepAtOrAfter(song, song.currentLine);
  if (line == 0) return refuse();
  int walked = 0;
  for (; walked < kEditorColumns; ++walked) {
    const long n = nextStep(song, line);
    if (n == 0) break;
    line = n;
  }
  if (walked == 0) return refuse();
  if (walked == kEditorColumns) {
    rebase(line, st_.column);
    FixerFrF1e();
  } else {
    const long last = lastStep(song);
    rebase(last, kBackColumn);
    FixerFrF1e();
  }
  endMove();
}

// Moves forward to the first line after the cursor that `wanted` accepts,
// or back to the last one before the cursor's column.
void TempoEditor::searchMove(bool previous, const std::function<bool(long)>& wanted, bool startWhenNoneBefore,
                             bool lastWhenNoneAfter) {
  auto& song = s_.song;
  const long cur = stepAtOrAfter(song, song.currentLine);
  if (!previous) {
    for (long j = cur + 1; j <= song.eventCount; ++j) {
      if (!wanted(j)) continue;
      showLine(stepAtOrAfter(song, j) ? stepAtOrAfter(song, j) : lastStep(song), kForwardColumn);
      FixerFrF1e();
      return endMove();
    }
    if (lastWhenNoneAfter) {
      toLastStep();
      endMove();
    }
    return refuse();
  }
  const long columnStart = prevStep(song, cur) + 1;
  for (long j = columnStart - 1; j >= songStart(song) && j > 1; --j) {
    if (!wanted(j)) continue;
    const long target = stepAtOrAfter(song, j);
    showLine(target, kBackColumn);
    FixerFrF1e();
    return endMove();
  }
  if (startWhenNoneBefore && cur != firstStep(song)) {
    toSongStart();
    return endMove();
  }
  refuse();
}

void TempoEditor::toMark(bool previous) {
  const auto& song = s_.song;
  searchMove(previous, [&song](long j) { return song.at(j).localTempo > 0; }, true, true);
}

void TempoEditor::toLongStart(bool previous) {
  const auto& song = s_.song;
  searchMove(previous, [&song](long j) { return isLongStart(song.at(j).longStartMark); }, false, false);
}

void TempoEditor::toRitMark(bool previous) {
  if (st_.ritMarkState != 2) return refuse();
  const auto& song = s_.song;
  searchMove(previous, [&song](long j) { return hasRitMark(song, j); }, true, false);
}

// ---------------------------------------------------------------------------
// Tempo marks and ramps

void TempoEditor::toggleRamp() {
  auto& song = s_.song;
  const long m = markAtOrBefore(song, song.currentLine);
  const long first = nextStep(song, m);
  if (first == 0) return refuse();
  const long value = song.at(first).localTempo;
  if (value > 0) return;  // the stretch after the mark is a single step
  if (value < 0) {
    clearRamp(song, m, nextMark(song, m));
  } else {
    const long e = nextMark(song, m);
    if (e == 0 || song.at(e).localTempo <= kLowestRampEnd) return refuse();
    fillRamp(m, e);
  }
  edited(true);
}

void TempoEditor::deleteMark() {
  auto& song = s_.song;
  const long m = markAtOrBefore(song, song.currentLine);
  if (m < songStart(song) || m <= 1) return refuse();  // the implicit 120 of line 1
  song.at(m).localTempo = 0;
  const long previous = markAtOrBefore(song, m - 1);
  clearRamp(song, previous, nextMark(song, m));
  // A deleted mark is a change of the song's tempos like any other: the
  // interpretation must be offered for saving.
  edited(true);
}

void TempoEditor::moveMark(bool earlier) {
  auto& song = s_.song;
  const long cur = song.currentLine;
  if (!valid(song, cur) || song.at(cur).localTempo <= 0) return refuse();
  const long target = earlier ? prevStep(song, cur) : nextStep(song, cur);
  if (target == 0 || target < songStart(song) || song.at(target).localTempo > 0) return refuse();
  song.at(target).localTempo = song.at(cur).localTempo;
  song.at(cur).localTempo = 0;
  if (rampBefore(song, target)) fillRamp(markAtOrBefore(song, target - 1), target);
  if (rampAfter(song, target)) fillRamp(target, nextMark(song, target));
  if (earlier && st_.column <= 1) rebase(target, kEditorColumns);
  else if (!earlier && st_.column >= kEditorColumns) rebase(target, 1);
  else showLine(target, earlier ? kEditorColumns : 1);
  FixerFrF1e();
  s_.view().setText("txtTempoZone", "");
  edited(true);
}

void TempoEditor::applyTypedTempo() {
  auto& v = s_.view();
  auto& song = s_.song;
  const double typed = typedNumber(v.text("txtTempoZone"));
  if (typed < kSlowestLocalTempo || typed > kFastestLocalTempo) {
    refuse();
    v.setText("txtTempoZone", "");
    return;
  }
  const long value = base::roundedLeadingNumber(std::to_string(typed));
  const long cur = song.currentLine;
  if (!valid(song, cur)) return refuse();
  if (hasRitMark(song, cur)) {
    clearRitMark(song, cur);
    forgetRitMarksIfNone();
  }
  auto& tempo = song.at(cur).localTempo;
  if (tempo < 0) {
    // Inside a ramp: two ramps that meet at the typed tempo.
    tempo = value;
    const long p = markAtOrBefore(song, cur - 1);
    const long n = nextMark(song, cur);
    clearRamp(song, p, cur);
    clearRamp(song, cur, n);
    if (song.at(p).localTempo > 0) fillRamp(p, cur);
    if (n > 0) fillRamp(cur, n);
  } else if (tempo > 0) {
    tempo = value;
    if (rampBefore(song, cur)) fillRamp(markAtOrBefore(song, cur - 1), cur);
    if (rampAfter(song, cur)) fillRamp(cur, nextMark(song, cur));
  } else {
    tempo = value;
  }
  v.setText("txtTempoZone", "");
  edited(true);
}

// ---------------------------------------------------------------------------
// Long passages

// A Long passage cannot start where the conductor's cue is shown: on a line
// with a timed cue or its timing entry, within the reaction time after a
// timing entry, or within the reaction time before a cue.
bool TempoEditor::cueTooNear(long z) const {
  const auto& song = s_.song;
  const long reaction = s_.settings.reactionTimeMs;
  auto cue = [&song](long j) { return song.at(j).flashMark == -1 || song.at(j).flashMark > 0; };
  if (cue(z)) return true;
  long sum = 0;
  for (long j = z - 1; j >= 1; --j) {
    sum += song.at(j).delayMs;
    if (sum > reaction) break;
    if (song.at(j).flashMark > 0) return true;
  }
  sum = 0;
  for (long j = z + 1; j <= song.eventCount; ++j) {
    sum += song.at(j - 1).delayMs;
    if (sum > reaction) break;
    if (cue(j)) return true;
  }
  return false;
}

// The end of a user passage starting on `start`: the line after the last
// step before the next boundary line.
long TempoEditor::longEndFor(long start) const {
  const auto& song = s_.song;
  long j = start + 1;
  while (j < song.eventCount && !isLongBoundary(song.at(j))) ++j;
  long last = prevStep(song, j);
  if (last < start) last = start;
  return std::min(last + 1, song.eventCount);
}

void TempoEditor::toggleLong() {
  auto& song = s_.song;
  auto& v = s_.view();
  long z = std::min(song.currentLine, song.eventCount);
  while (z > 1 && !isLongBoundary(song.at(z))) --z;
  z = stepAtOrAfter(song, z);
  if (z == 0) return refuse();
  if (cueTooNear(z)) {
    v.messageBox(s_.messages(kMsgConductorTooNear), s_.messages(kMsgProductName), app::Buttons::Ok);
    return;
  }
  const long start = song.at(z).longStartMark;
  if (isLongStart(start)) {
    song.at(z).longStartMark = 0;
    for (long j = z + 1; j <= song.eventCount; ++j) {
      if (song.at(j).longEndMark == endOf(start)) {
        song.at(j).longEndMark = 0;
        break;
      }
    }
  } else {
    if (z >= song.eventCount) return refuse();
    song.at(z).longStartMark = longmark::kUserAutoskipStart;
    song.at(longEndFor(z)).longEndMark = longmark::kUserAutoskipEnd;
  }
  if (hasRitMark(song, song.currentLine)) {
    clearRitMark(song, song.currentLine);
    forgetRitMarksIfNone();
  }
  s_.settings.songSettingsDirty = true;
  redraw();
  v.setFocus("txtTempoZone");
}

void TempoEditor::moveLong(bool earlier) {
  auto& song = s_.song;
  auto& v = s_.view();
  long p = std::min(song.currentLine, song.eventCount);
  while (p > 1 && song.at(p).longStartMark == 0 && song.at(p).longEndMark == 0 && !isLongBoundary(song.at(p))) --p;
  p = stepAtOrAfter(song, p);
  if (p == 0) return refuse();
  const long kind = song.at(p).longStartMark;
  if (!isUserLongStart(kind)) return refuse();
  const long target = earlier ? prevStep(song, p) : nextStep(song, p);
  if (target == 0 || target < songStart(song) || target >= song.eventCount) return refuse();
  // The lines the start crosses, the place it lands on included.
  const long from = earlier ? target : p + 1;
  const long to = earlier ? p - 1 : target;
  for (long j = from; j <= to; ++j) {
    const auto& e = song.at(j);
    if (e.longStartMark != 0 || e.longEndMark != 0 || isLongBoundary(e)) return refuse();
  }
  for (long j = from; j <= to; ++j) {
    if (song.at(j).flashMark == -1) {
      v.messageBox(s_.messages(kMsgConductorTooNear), s_.messages(kMsgProductName), app::Buttons::Ok);
      return;
    }
  }
  for (long j = p + 1; j <= song.eventCount; ++j) {
    if (song.at(j).longEndMark == endOf(kind)) {
      song.at(j).longEndMark = 0;
      break;
    }
  }
  song.at(p).longStartMark = 0;
  song.at(target).longStartMark = kind;
  song.at(longEndFor(target)).longEndMark = endOf(kind);
  s_.settings.songSettingsDirty = true;
  redraw();
  v.setFocus("txtTempoZone");
}

// ---------------------------------------------------------------------------
// Ritardando marks

void TempoEditor::placeRitMark() {
  if (s_.screen.screenState != app::screen::kTempoEditor) return;
  st_.ritMarkState = 1;
  const int x = kColumnWidth * st_.column;
  s_.view().drawLine(x, kRitMarkTop, x, kRitMarkBottom, kRitMagentaColour, 6, app::View::LineStyle::Solid);
  const long line = stepOfColumn(s_.song, st_.firstEvent, st_.column);
  if (line > 0) setRitMark(s_.song, line);
}

void TempoEditor::eraseRitMarkAtColumn() {
  const int x = kColumnWidth * st_.column;
  s_.view().drawLine(x, kRitMarkTop, x, kRitMarkBottom, kWhite, 6, app::View::LineStyle::Solid);
}

void TempoEditor::forgetRitMarksIfNone() {
  eraseRitMarkAtColumn();
  if (anyRitMark(s_.song)) return;
  st_.ritMarkState = 0;
  AfficherF6(kWhite);
}

void TempoEditor::removeRitMarkAtCursor() {
  auto& song = s_.song;
  if (!hasRitMark(song, song.currentLine)) return refuse();
  clearRitMark(song, song.currentLine);
  forgetRitMarksIfNone();
  // The white crossed the top of the scale (and the curve, at the fastest
  // tempos): the cursor is drawn again over the mended graph.
  CurseurTempo();
  s_.view().setFocus("txtTempoZone");
}

void TempoEditor::cancelRitMarks() {
  clearAllRitMarks(s_.song);
  AfficherRit();
  CurseurTempo();
}

void TempoEditor::onPlayStart() {
  if (st_.ritMarkState > 0) st_.ritMarkState = 1;
  // The first step played puts the page at the place play starts from.
  st_.pageRequest = true;
}

void TempoEditor::onPlayStop() {
  if (s_.screen.screenState != app::screen::kTempoEditor) return;
  st_.pageRequest = false;
  if (st_.ritMarkState > 0) {
    st_.ritMarkState = 2;
    AfficherF6(kRitMagentaColour);
  }
  // The cursor stays on the last step played.
  showLine(stepAtOrAfter(s_.song, s_.song.currentLine) ? stepAtOrAfter(s_.song, s_.song.currentLine)
                                                       : lastStep(s_.song),
           st_.column);
  FixerFrF1e();
  CurseurTempo();
  st_.prevColumn = st_.column;
}

// ---------------------------------------------------------------------------
// The navigation buttons

void TempoEditor::navigate(app::NavigationButton button) {
  if (s_.screen.isPlaying) return;
  switch (button) {
    case app::NavigationButton::Debut: toSongStart(); break;
    case app::NavigationButton::Arriere: phraseBack(); break;
    case app::NavigationButton::Avant: phraseForward(); break;
    case app::NavigationButton::Vers: toPhrase(); break;
  }
}

void TempoEditor::phraseBack() {
  auto& song = s_.song;
  const long cur = stepAtOrAfter(song, song.currentLine) ? stepAtOrAfter(song, song.currentLine) : lastStep(song);
  if (cur == firstStep(song)) return refuse();
  for (long j = prevStep(song, cur); j > songStart(song); --j) {
    if (song.at(j).kind != "FR") continue;
    const long target = stepAtOrAfter(song, j);
    if (target == 0 || target >= cur) continue;
    showLine(target, kBackColumn);
    FixerFrF1e();
    return endMove();
  }
  toSongStart();
  endMove();
}

void TempoEditor::phraseForward() {
  auto& song = s_.song;
  long cur = std::max(song.currentLine, songStart(song));
  cur = stepAtOrAfter(song, cur);
  if (cur == 0) return refuse();
  for (long j = cur + 1; j <= song.eventCount; ++j) {
    if (song.at(j).kind != "FR") continue;
    const long target = nextStep(song, j);
    if (target == 0) break;
    showLine(target, kForwardColumn);
    FixerFrF1e();
    return endMove();
  }
  toLastStep();
  endMove();
}

void TempoEditor::toPhrase() {
  auto& song = s_.song;
  auto& v = s_.view();
  int highest = 1;
  for (int k = 2; k <= song.sectionCount; ++k) highest = std::max(highest, song.sectionOrdinal[static_cast<std::size_t>(k)]);
  const std::string answer =
      v.inputBox(s_.messages(kMsgGoToPhrase),
                 s_.messages(kMsgGoToPhraseTitle) + "  -  Max : " + std::to_string(highest), "");
  if (base::trimBlanks(answer).empty()) return v.setFocus("txtTempoZone");
  const long wanted = std::min(base::leadingNumber(answer), static_cast<long>(highest));
  if (wanted <= 1) {
    toSongStart();
    app::PointAJour(s_);
    return endMove();
  }
  for (int k = 2; k <= song.sectionCount; ++k) {
    if (song.sectionOrdinal[static_cast<std::size_t>(k)] != wanted) continue;
    const long target = stepAtOrAfter(song, song.sectionStart[static_cast<std::size_t>(k)]);
    if (target == 0) break;
    showLine(target, kForwardColumn);
    FixerFrF1e();
    app::PointAJour(s_);
    return endMove();
  }
  v.beep();
  toLastStep();
  endMove();
}

}  // namespace lyravo::control::tempo
