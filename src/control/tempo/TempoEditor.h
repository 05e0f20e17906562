#pragma once
// The tempo editor (screen state 17): the song's local tempo column drawn as
// a graph over 48 columns, one per delay step, with the tempo scale from 240
// at the top to 30 at the bottom. The musician moves a cursor over the
// steps, types tempos (marks), turns the stretch after a mark into a ramp
// towards the next mark (accelerando, ritardando) or back, moves and
// deletes marks, and places Long passages. While the song plays in the
// editor the cursor follows the music and any letter drops a ritardando
// mark, so that places that need slowing down are found by ear and
// reviewed after the stop.
//
// The graph goes to the window as drawing operations through app::View
// (lines and texts at logical coordinates); the window only paints them.
#include <functional>
#include <string>
#include <vector>

#include "app/ControlEvents.h"
#include "app/Screens.h"
#include "app/View.h"
#include "base/Colours.h"
#include "song/Song.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::tempo {

// The graph's geometry on the logical grid.
constexpr int kEditorColumns = 48;
constexpr int kColumnWidth = 200;  // column k is drawn at x = 200 * k
// Where paging puts the line it moved to when that line lies off the page:
// near the start of the new page going forward, near its end going back or
// to the end of the song, so that the musician sees what lies around it.
constexpr int kForwardColumn = 4;
constexpr int kBackColumn = 40;
// The staff value that marks a ritardando point on a line whose staff is 0
// (a mark otherwise negates the staff).
constexpr int kRitMarkOnStaffZero = -12134;
// The colour of ritardando marks and of their legend.
constexpr unsigned kRitMagentaColour = base::rgb(200, 0, 200);

// The editor's own state; it lives as long as the program.
struct TempoEditorState {
  long firstEvent = 0;     // tempoScreenFirstEvent: the step line of column 1
  int column = 1;          // tempoCursorColumn, 1..48
  int prevColumn = 1;      // tempoCursorPrevColumn
  bool pageRequest = false;  // the page must be re-based before the cursor is drawn
  long currentMeasure = 1;
  std::string tempoStatus, phraseStatus, measureStatus;  // the status lines last printed
  // 0 no ritardando marks; 1 marks may be placed (playing); 2 marks placed
  // and shown for review.
  int ritMarkState = 0;
};

// Ritardando marks: they live in the staff column of the marked line.
bool hasRitMark(const song::Song& song, long line);
void setRitMark(song::Song& song, long line);
void clearRitMark(song::Song& song, long line);
bool anyRitMark(const song::Song& song);
void clearAllRitMarks(song::Song& song);

class TempoEditor : public app::ScreenHandler {
 public:
  // Registers the opening (LoadHooks::openTempoEditor), the editor's keys
  // (KeyHooks), the cursor that follows the music (SchedulerHooks), cmdOK
  // in state 17, and cmdLong / cmdVolume, which close the editor.
  explicit TempoEditor(app::Session& session);
  ~TempoEditor() override;
  TempoEditor(const TempoEditor&) = delete;
  TempoEditor& operator=(const TempoEditor&) = delete;

  void open();
  void close();
  // cmdOK in the editor: the next play mode.
  void cmdOK() override;

  // The navigation buttons (and F1, 226, F5, F9) in the editor.
  void navigate(app::NavigationButton button);
  // Keys while stopped: cursor moves, marks, ramps, Long passages, letters.
  void key(int key, int shift);
  // Characters typed while stopped: digits, Enter, letters, Escape.
  void typing(int character);
  // Escape (key release): every ritardando mark cancelled.
  void cancelRitMarks();
  // A letter while playing: a ritardando mark under the cursor.
  void placeRitMark();
  void onPlayStart();
  void onPlayStop();
  // The scheduler played a delay step: the cursor moves one column.
  // AvancerCurseurRit: French "advance the ritardando cursor".
  void AvancerCurseurRit();

  // The drawing and the position: French "show the ritardandos", "tempo
  // cursor", "show the F6 legend", "search the screen start", "fix the FR
  // and F1E lines" (phrase and measure).
  void AfficherRit();
  void CurseurTempo();
  void AfficherF6(unsigned colour);
  void ChercherDebutEcran(int& count);
  void FixerFrF1e();

  const TempoEditorState& state() const { return st_; }

 private:
  // Cursor moves.
  void right();
  void left();
  void pageUp();
  void pageDown();
  void toMark(bool previous);
  void toLongStart(bool previous);
  void toRitMark(bool previous);
  void searchMove(bool previous, const std::function<bool(long)>& wanted, bool startWhenNoneBefore,
                  bool lastWhenNoneAfter);
  // Marks and ramps.
  void toggleRamp();
  void deleteMark();
  void moveMark(bool earlier);
  void applyTypedTempo();
  void fillRamp(long from, long to);
  // Long passages.
  void toggleLong();
  void moveLong(bool earlier);
  bool cueTooNear(long line) const;
  long longEndFor(long start) const;
  // Ritardando marks while stopped.
  void removeRitMarkAtCursor();
  // Navigation buttons.
  void phraseBack();
  void phraseForward();
  void toPhrase();

  // Shared steps.
  void refuse();
  void endMove();
  void redraw();
  void edited(bool dirty);
  void toSongStart();
  // Puts `line` on the cursor: re-bases the page so that it falls on
  // `column` when it lies off the current page, else recounts the column.
  void showLine(long line, int column);
  void toLastStep();
  // Re-bases the page so that `line` falls on `column` (or as near the
  // song start as it can), redraws, and puts the cursor on it.
  void rebase(long line, int column);
  void showModeCaption();
  int columnOf(long line) const;
  void eraseRitMarkAtColumn();
  void forgetRitMarksIfNone();

  // The graph is erased in places by painting over it in white (the cursor
  // and a removed ritardando mark); whatever the white crossed is drawn
  // again from what the page drew, so that no gap is left in the scale or
  // the curve.
  void drawGrid();
  void drawCurve();
  void drawRitMarks();
  void restoreGraph();
  // Wipes the cursor from the columns first..last (white over its dashes).
  void wipeCursor(int first, int last, app::View::LineStyle style);

  struct Segment {
    int x1, y1, x2, y2;
    unsigned colour;
  };

  app::Session& s_;
  TempoEditorState st_;
  std::vector<Segment> curve_;  // the tempo curve of the page drawn last
  int cursorDrawnAt_ = 0;       // the column the cursor was last drawn on; 0 none
};

}  // namespace lyravo::control::tempo
