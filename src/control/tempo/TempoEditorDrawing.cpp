// The tempo editor's graph: legend, columns, grid, tempo curve, ritardando
// marks, the cursor and its status lines, drawn as lines and texts on the
// logical grid.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "app/Session.h"
#include "app/Tables.h"
#include "base/Colours.h"
#include "control/tempo/TempoEditor.h"
#include "control/tempo/TempoSteps.h"
#include "song/EventKind.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::tempo {

using namespace base::colours;
using namespace steps;
using Style = app::View::LineStyle;

// The legend of the graph and the status lines under it.
using i18n::kMsgMeasureIs;
constexpr int kMsgLegendNumber = 203;    // "# ...  =  numéro ..."
constexpr int kMsgLegendAtCursor = 204;  // "Au curseur : "
constexpr int kMsgConstantTempo = 205;   // "Tempo constant"
constexpr int kMsgVariableTempo = 206;   // "Tempo variable"
constexpr int kMsgDuration = 207;        // "Durée"
constexpr int kMsgMelodyNote = 208;      // "Note mélodie"
constexpr int kMsgPhraseStart = 209;     // "Début phrase musicale"
constexpr int kMsgBarLine = 210;         // "Barre de mesure"
constexpr int kMsgLocalTempoIs = 211;    // "Tempo local = "
constexpr int kMsgPhraseIs = 212;        // "Phrase = "
constexpr int kMsgDurationIn = 312;      // "Durée dans"
constexpr int kMsgLongPassage = 313;     // "passage long"

namespace {

constexpr double kPoints = 8;

// Heights (logical units) of the graph's bands.
constexpr int kCursorTop = 2350, kCursorBottom = 6900;
constexpr int kRitMarkTop = 2100, kRitMarkBottom = 2300;
constexpr int kPhraseTop = 7000, kPhraseBottom = 7100;
constexpr int kMeasureTop = 7200, kMeasureBottom = 7300;
constexpr int kDurationTop = 7400, kDurationBottom = 7600;
constexpr int kLongTop = 7570, kLongBottom = 7600;
constexpr int kGridLeft = 200, kGridRight = 9700;
constexpr int kLabelRise = 80;
// The status lines and the legend, right of the graph.
constexpr int kStatusX = 10100;
constexpr int kTempoStatusY = 2920, kPhraseStatusY = 2520, kMeasureStatusY = 2720;

struct GridLine {
  int y;
  const char* label;
};
constexpr std::array<GridLine, 13> kGrid = {{{2200, "240"},
                                             {2550, "180"},
                                             {2900, "150"},
                                             {3250, "140"},
                                             {3600, "130"},
                                             {3950, "125"},
                                             {4300, "120"},
                                             {4650, "115"},
                                             {5000, "110"},
                                             {5350, "100"},
                                             {5700, "90"},
                                             {6050, "60"},
                                             {6400, "30"}}};

// The height of a tempo on the graph; tempos beyond the scale sit on its edge.
int heightOf(long tempo) { return static_cast<int>(app::tempoHeight(static_cast<int>(std::clamp(tempo, 10L, 240L)))); }

bool isMelodyLine(const song::Event& e) { return e.kind == "FM" || e.kind == "FM+"; }

}  // namespace

void TempoEditor::AfficherRit() {
  auto& v = s_.view();
  const auto& song = s_.song;
  const auto& m = s_.messages;
  if (const long first = stepAtOrAfter(song, st_.firstEvent); first > 0) st_.firstEvent = first;
  v.clearDrawing(kWhite);
  cursorDrawnAt_ = 0;
  auto line = [&v](int x1, int y1, int x2, int y2, unsigned colour, int width, Style style = Style::Solid) {
    v.drawLine(x1, y1, x2, y2, colour, width, style);
  };
  auto text = [&v](int x, int y, const std::string& t, unsigned colour = kBlack) { v.drawText(x, y, t, colour, kPoints); };

  // Legend.
  text(10100, 2120, m(kMsgLegendNumber));
  text(10100, 2320, m(kMsgLegendAtCursor));
  line(10100, 6800, 10600, 6800, kBlue, 2);
  text(10700, 6700, m(kMsgConstantTempo));
  line(10100, 6600, 10600, 6600, kRed, 2);
  text(10700, 6500, m(kMsgVariableTempo));
  line(10200, 6100, 10200, 6300, kBlue, 2);
  line(10200, 6300, 10200, 6350, kBlack, 5);
  text(10500, 6000, m(kMsgDurationIn));
  text(10500, 6200, m(kMsgLongPassage));
  line(10000, 2200, 10000, 7600, kBlack, 3);
  line(10100, kDurationTop, 10100, kDurationBottom, kBlue, 2);
  text(10150, 7400, m(kMsgDuration));
  line(10700, kDurationTop, 10700, kDurationBottom, kRed, 2);
  text(10750, 7400, m(kMsgMelodyNote));
  line(10100, kPhraseTop, 10100, kPhraseBottom, kRed, 5);
  text(10150, 6950, m(kMsgPhraseStart));
  line(10100, kMeasureTop, 10100, kMeasureBottom, kBlack, 5);
  text(10150, 7150, m(kMsgBarLine));

  drawGrid();

  // The Long passages in force where the page starts.
  bool inSongLong = false, inUserLong = false;
  const long pageFirst = st_.firstEvent;
  const long before = prevStep(song, pageFirst);
  for (long i = 1; i <= before; ++i) {
    const long start = song.at(i).longStartMark, end = song.at(i).longEndMark;
    if (song::longmark::isEnd(end)) {
      if (end == song::longmark::kSongBipedalEnd || end == song::longmark::kSongAutoskipEnd) inSongLong = false;
      else inUserLong = false;
    }
    if (start == song::longmark::kSongBipedalStart || start == song::longmark::kSongAutoskipStart) inSongLong = true;
    if (start == song::longmark::kUserBipedalStart || start == song::longmark::kUserAutoskipStart) inUserLong = true;
  }

  // Columns: one per step, with its lines after the previous step.
  long previous = before;  // the lines of a column start after it
  // The tempo the curve has reached, and whether it was reached inside a ramp.
  long running = before > 0 ? tempoAt(song, before) : 120;
  bool inRamp = false;
  for (long i = before; i >= 1; --i) {
    if (song.at(i).localTempo != 0) {
      inRamp = song.at(i).localTempo < 0;
      break;
    }
  }
  curve_.clear();
  auto curve = [this](int x1, int y1, int x2, int y2, unsigned colour) { curve_.push_back({x1, y1, x2, y2, colour}); };
  long step = pageFirst;
  for (int k = 1; k <= kEditorColumns && step > 0; ++k) {
    const int x = kColumnWidth * k;
    bool melody = false, phrase = (k == 1 && previous < songStart(song)), measure = false;
    bool userStart = false, userEnd = false;
    long value = 0;  // the last non-zero local tempo of the column
    for (long i = previous + 1; i <= step; ++i) {
      const song::Event& e = song.at(i);
      melody = melody || isMelodyLine(e);
      phrase = phrase || e.kind == "FR";
      measure = measure || song::isMeasureStart(e.kind.code());
      if (e.localTempo != 0) value = e.localTempo;
      const long start = e.longStartMark, end = e.longEndMark;
      if (end == song::longmark::kSongBipedalEnd || end == song::longmark::kSongAutoskipEnd) inSongLong = false;
      if (end == song::longmark::kUserBipedalEnd || end == song::longmark::kUserAutoskipEnd) {
        inUserLong = false;
        userEnd = true;
      }
      if (start == song::longmark::kSongBipedalStart || start == song::longmark::kSongAutoskipStart) inSongLong = true;
      if (start == song::longmark::kUserBipedalStart || start == song::longmark::kUserAutoskipStart) {
        inUserLong = true;
        userStart = true;
      }
    }
    line(x, kDurationTop, x, kDurationBottom, melody ? kRed : kBlue, 2);
    if (phrase) line(x, kPhraseTop, x, kPhraseBottom, kRed, 5);
    if (measure) line(x, kMeasureTop, x, kMeasureBottom, kBlack, 5);
    if (inSongLong) line(x, kLongTop, x, kLongBottom, kBlack, 5);
    // A passage that starts where the previous one ends is drawn apart.
    if (inUserLong) line(x, kLongTop, x, kLongBottom, userStart && userEnd ? kBlue : kRed, 5);

    // The tempo curve: a constant stretch is a blue level (with a blue step
    // where a mark changes the tempo), a ramp a red slope from the previous
    // value to this one, up to the mark that ends it.
    const long tempo = value != 0 ? std::labs(value) : running;
    const bool ramp = value < 0 || (value > 0 && inRamp);
    const long next = nextStep(song, step);
    // The next column goes on with a ramp (or ends it with its mark): the
    // slope leaves from here, without a level.
    long nextValue = 0;
    for (long i = step + 1; next > 0 && i <= next; ++i) {
      if (song.at(i).localTempo != 0) nextValue = song.at(i).localTempo;
    }
    const bool rampHere = value != 0 ? value < 0 : inRamp;
    const bool rampAhead = nextValue < 0 || (nextValue > 0 && rampHere);
    if (ramp) {
      curve(x - kColumnWidth, heightOf(running), x, heightOf(tempo), kRed);
    } else if (tempo != running) {
      curve(x, heightOf(running), x, heightOf(tempo), kBlue);
    }
    if (!rampAhead || k == kEditorColumns) curve(x, heightOf(tempo), x + kColumnWidth, heightOf(tempo), kBlue);
    if (value != 0) inRamp = value < 0;
    running = tempo;

    previous = step;
    step = next;
  }
  drawCurve();
  drawRitMarks();
  if (st_.ritMarkState == 2) AfficherF6(kRitMagentaColour);
}

void TempoEditor::drawGrid() {
  auto& v = s_.view();
  for (const GridLine& g : kGrid) {
    v.drawLine(kGridLeft, g.y, kGridRight, g.y, kBlack, 1, Style::Dotted);
    v.drawText(kGridRight, g.y - kLabelRise, g.label, kBlack, kPoints);
  }
}

void TempoEditor::drawCurve() {
  auto& v = s_.view();
  for (const Segment& c : curve_) v.drawLine(c.x1, c.y1, c.x2, c.y2, c.colour, 2, Style::Solid);
}

void TempoEditor::drawRitMarks() {
  auto& v = s_.view();
  long step = stepAtOrAfter(s_.song, st_.firstEvent);
  for (int k = 1; k <= kEditorColumns && step > 0; ++k, step = nextStep(s_.song, step)) {
    const int x = kColumnWidth * k;
    if (hasRitMark(s_.song, step)) v.drawLine(x, kRitMarkTop, x, kRitMarkBottom, kRitMagentaColour, 6, Style::Solid);
  }
}

// The scale, the curve and the ritardando marks are all the white can have
// crossed: the column marks lie below the cursor's reach and the legend to
// the right of the graph. They go back in the order the page drew them, so
// that where they meet the same one lies on top.
void TempoEditor::restoreGraph() {
  drawGrid();
  drawCurve();
  drawRitMarks();
}

void TempoEditor::wipeCursor(int first, int last, Style style) {
  auto& v = s_.view();
  for (int k = std::max(first, 1); k <= std::min(last, kEditorColumns); ++k) {
    v.drawLine(kColumnWidth * k, kCursorTop, kColumnWidth * k, kCursorBottom, kWhite, 1, style);
  }
}

void TempoEditor::CurseurTempo() {
  auto& v = s_.view();
  const auto& song = s_.song;
  const auto& m = s_.messages;
  const int c = std::clamp(st_.column, 1, kEditorColumns);
  wipeCursor(c - 4, c + 2, Style::Dashed);
  // A jump (F2, F11, a phrase) leaves the old cursor farther away than that.
  if (cursorDrawnAt_ != 0) wipeCursor(cursorDrawnAt_, cursorDrawnAt_, Style::Dashed);
  restoreGraph();
  v.drawLine(kColumnWidth * c, kCursorTop, kColumnWidth * c, kCursorBottom, kBlack, 1, Style::Dashed);
  cursorDrawnAt_ = c;

  // The status lines: each old text is printed again in white to erase it.
  auto status = [&](std::string& old, int y, std::string now) {
    if (!old.empty()) v.drawText(kStatusX, y, old, kWhite, kPoints);
    v.drawText(kStatusX, y, now, kBlack, kPoints);
    old = std::move(now);
  };
  long line = stepAtOrAfter(song, song.currentLine);
  if (line == 0) line = song.eventCount;
  status(st_.tempoStatus, kTempoStatusY, m(kMsgLocalTempoIs) + std::to_string(tempoAt(song, line)));
  status(st_.phraseStatus, kPhraseStatusY, m(kMsgPhraseIs) + std::to_string(phraseNumber(song)));
  status(st_.measureStatus, kMeasureStatusY, m(kMsgMeasureIs) + std::to_string(st_.currentMeasure));
}

void TempoEditor::AfficherF6(unsigned colour) {
  auto& v = s_.view();
  struct Place {
    int message, x, y;
  };
  static constexpr std::array<Place, 7> kLegend = {{{214, 10050, 4600},
                                                    {215, 10300, 4800},
                                                    {216, 10050, 5000},
                                                    {217, 10300, 5200},
                                                    {218, 10050, 5400},
                                                    {219, 10050, 5600},
                                                    {220, 10300, 5800}}};
  for (const Place& p : kLegend) v.drawText(p.x, p.y, s_.messages(p.message), colour, kPoints);
}

void TempoEditor::AvancerCurseurRit() {
  if (s_.screen.screenState != app::screen::kTempoEditor) return;
  // Every way on below draws the cursor again (CurseurTempo), which first
  // wipes it from where it was and mends what the white crossed.
  if (st_.pageRequest) {
    // Play has just started: the page starts at the step being played.
    st_.pageRequest = false;
    const long old = st_.firstEvent;
    // The page follows the line being played; the play position itself is
    // the scheduler's and stays as it is.
    const long playing = s_.song.currentLine;
    int one = 1;
    ChercherDebutEcran(one);
    s_.song.currentLine = playing;
    if (st_.firstEvent != old) AfficherRit();
    st_.column = 1;
    CurseurTempo();
    return;
  }
  if (st_.column >= kEditorColumns) {
    st_.firstEvent = s_.song.currentLine;
    AfficherRit();
    st_.column = 1;
  } else {
    ++st_.column;
  }
  CurseurTempo();
}

}  // namespace lyravo::control::tempo
