#pragma once
// The printed score on screen. A song's score description (song/ScoreFile.h)
// names the page pictures and the staff systems ("bands") on them; the
// upper 60 % of the main window (the display area "Picture4") then shows
// two bands, one per half. The half being played carries a red bar at its
// left edge (lblMontreHaut, lblMontreBas), with the band's first measure
// written down it; the other half is painted ahead with the band that
// comes next in playing order: the following band, or the band a repeat
// goes back to. When the music enters the other half the bars swap and the
// half just left is painted with the band after that.
//
// Painting only names a strip of a page (View::paintScoreBand): the window
// scaled the pages once when the score opened, and draws at its next
// repaint, so a band change costs the play tick nothing.
//
// The score opens with OuvrirSco ("open the score"): when a song without
// interpretation has opened, after an interpretation was chosen (through
// the one-shot window timer), and from the menu mnuOuvrirSco. cmdJpeg and
// cmdJpegCachee (and "$") hide and show it. The menu mnuApprendre enters
// the score learning view (screen state 23), where the foot mouse and the
// navigation buttons page through the bands without sound.
#include <functional>
#include <string>
#include <vector>

#include "control/score/ScoreEngraving.h"
#include "song/ScoreFile.h"

namespace lyravo::app {
class Session;
}
namespace lyravo::control::navigation {
class Navigation;
}

namespace lyravo::control::score {

class ScoreDisplay {
 public:
  // Registers the clicks of cmdJpeg, cmdJpegCachee, mnuOuvrirSco,
  // mnuApprendre and Picture4, and fills the slots of the loader, the keys,
  // the scheduler, the song lists and the navigation's learning view.
  ScoreDisplay(app::Session& session, navigation::Navigation& navigation);
  ~ScoreDisplay();
  ScoreDisplay(const ScoreDisplay&) = delete;
  ScoreDisplay& operator=(const ScoreDisplay&) = delete;

  // --- Opening ---------------------------------------------------------------
  // OuvrirSco: chooses the description of the current song (the name kept
  // in the song's settings, else the files "<song>*$z*.sco" of its folder),
  // reads it, loads the page pictures, decides how measures are matched and
  // shows the first two bands. Does nothing while the keyboards occupy the
  // display area or when the song has no measure numbers of its own.
  void OuvrirSco();
  // The menu: searches the description again (and offers the choice), also
  // for a song without measure numbers of its own.
  void mnuOuvrirSco();
  // The opening asked for after an interpretation was chosen: it runs at
  // the next expiry of the one-shot window timer, once the dialogue closed.
  void requestOpening();

  // --- Playing -----------------------------------------------------------------
  // PorteeEtPorteeSuivante ("staff and next staff"): from a measure (-1:
  // the play position), `measure` becomes the first measure of its band,
  // `next` the first measure of the band played after it (0 when nothing
  // follows) and `jump` tells that the music leaves the band's range to get
  // there. `fromLine`, when given, is the measure line the music is at.
  void PorteeEtPorteeSuivante(long& measure, long& next, bool& jump, long fromLine = 0);
  // Afficher2Bandes ("show two bands"): the band of `measure` in the upper
  // half, the band of `next` in the lower, the upper bar red. With
  // allBars false a half is painted only when its measure starts a band.
  void Afficher2Bandes(long measure, long next, bool allBars);
  // AfficherPartitionEnNMes ("show the score at measure n"): the band that
  // starts at `measure` into the half painted next, when a repaint was
  // asked for.
  void AfficherPartitionEnNMes(long measure);
  // The band switch when the play position reaches a measure line.
  void bandSwitch(long line, const std::string& key);
  // The start of play from the measure line `line` (0 none): the half that
  // the next band switch paints follows from where play starts.
  void startFrom(long line);

  // --- Hiding and showing -------------------------------------------------------
  void cmdJpeg_Click();        // hide
  void cmdJpegCachee_Click();  // show again

  // --- Score learning view --------------------------------------------------------
  void mnuApprendre_Click();
  // A foot-mouse release in the learning view: a short press goes forward
  // one band, a long one back.
  void learningStep(bool forward);
  // The band of the learning view for measure m; returns its first measure.
  long learningBandMeasure(long m);

  // --- Engraved scores --------------------------------------------------------
  // A MusicXML score without a description beside it shows the pages the
  // engraver makes of it (at once when they are in the cache, else when the
  // engraving ends). `hint` shows a one-line hint: how to get LilyPond, or
  // why the engraving failed. Without an engraver nothing is engraved.
  void useEngraver(ScoreEngraver* engraver, std::function<void(const std::string&)> hint);
  // An engraving has ended: its pages show when they are those of the song
  // still open and waiting for them; a song closed or replaced meanwhile
  // gets nothing.
  void engravingFinished(const EngravingReport& report);
  bool waitingForEngraving() const { return !awaitedKey_.empty(); }

  // --- What the rest of the program reads -----------------------------------------
  bool scoreShown() const { return scoreShown_; }
  bool usesRunningCount() const { return scoreUsesRunningCount_; }
  const song::ScoreDescription& description() const { return table_; }
  long currentBand() const { return currentBand_; }
  // The first band (1..) whose range holds measure m; 0 when none.
  long bandOfMeasure(long m) const;
  // The first band (1..) that starts at measure m; 0 when none.
  long bandStartingAt(long m) const;

 private:
  void open(bool fromMenu);
  bool chooseFile(bool fromMenu, std::string& name);
  bool chooseEngraved(std::string& name);
  bool read(const std::string& name);
  void decideMeasureKey();
  void startDisplay();
  void forget();
  void placeFrames();
  void placeFramesHidden();
  void AfficherPartitionJpeg();
  void setBarText(bool lower, const std::string& label);
  void setBars(bool lowerRed);
  bool paintLower() const;
  void setPaintLower(bool lower);
  long keyOf(long line) const;
  long labelOf(long band) const;
  long firstMeasureLine() const;
  void caption(int page);
  bool keyboardsOccupy() const;

  app::Session& s_;
  navigation::Navigation& nav_;
  song::ScoreDescription table_;
  bool scoreShown_ = false;
  bool scoreUsesRunningCount_ = false;
  bool repaintRequested_ = false;
  bool pendingOpening_ = false;
  bool pendingHide_ = false;
  bool lowerRed_ = false;  // the lower bar is the red one
  long redBand_ = 0;       // the band painted in the half with the red bar
  // One-shot, set when the position moved while stopped: the band switch
  // at the next measure line is skipped when it would only turn over the
  // band already shown as the one being played (bandSwitchSuppressed).
  bool bandSwitchSuppressed_ = false;
  int currentPage_ = 0;
  int loadedPage_ = 0;
  long currentBand_ = 0;
  std::string scoreSong_;  // the song it belongs to
  // Where the description read lies: the song's folder, or the engraved
  // score's folder in the cache.
  std::string readFolder_;
  bool engravedScore_ = false;  // the pages are engraved, not the song's own
  ScoreEngraver* engraver_ = nullptr;
  std::function<void(const std::string&)> hint_;
  std::string awaitedKey_;   // the engraving the open song waits for
  std::string awaitedSong_;
  bool lilyPondHintGiven_ = false;  // the hint how to get LilyPond shows once a run
};

}  // namespace lyravo::control::score
