#pragma once
// The sustain pedal of a real piano, as the musician works it: the
// real-piano menu's sustain submenu (automatic pedal, help, restore,
// delete, pedal time), the pedal-delay and pedal-descent panels (screen
// states 38 and 39), the live capture on the Play button's keys, the F3/F4
// keys that find and move a sustain mark, and the pedal steps of opening a
// song and of applying an interpretation (the pseudo-pedal among them).
// The placement itself is adapt/pedal's; this part decides when it runs.
//
//   control::pedal::SustainPedal pedal(session);  // plugs itself in
#include <string>
#include <utility>
#include <vector>

#include "app/Screens.h"
#include "control/pedal/PedalMessages.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::pedal {

// What the musician chose for the automatic pedal; kept while the program runs.
struct AutoPedalChoice {
  long strokesPerMeasure = 0;  // 0 until the musician first enters a number
  bool allSongs = false;       // the bar-line pedal goes into every song opened
  // 0 pedals play; 1 sustain removed in this song; 2 in this and the next songs.
  int sustainSuppressed = 0;
};

// How the bar-line pedal is asked for by a script (lyravo-tool): "bars:N",
// "held" or "song". False when the text is none of these.
struct PedalRequest {
  enum class Kind { Song, Bars, Held } kind = Kind::Song;
  long strokesPerMeasure = 1;
};
bool parsePedalRequest(const std::string& text, PedalRequest& out);
// A pedal time typed by a script: whole milliseconds, 0 to the slider's top.
bool parsePedalTime(const std::string& text, long& out);

class SustainPedal : public app::ScreenHandler {
 public:
  explicit SustainPedal(app::Session& session);
  ~SustainPedal() override;
  SustainPedal(const SustainPedal&) = delete;
  SustainPedal& operator=(const SustainPedal&) = delete;

  AutoPedalChoice choice;

  // --- Placement, as the menus and the load steps run it ------------------
  // The bar-line pedal with the current choice (AppliquerPedAuto), then the
  // actions rebuilt. False when nothing was placed.
  bool applyBarStrokes();
  // One pedal from the first sound to the end (ToutPedale), actions rebuilt.
  bool holdThroughout();
  // Every action rebuilt from the marks, ahead by the pedal time (and once
  // by the extra time of a live capture).
  void rebuildActions();
  // What a script asks (lyravo-tool --pedal): placed as the menus would.
  void apply(const PedalRequest& request);
  // A new pedal time (the pedal-time panels' Apply, lyravo-tool
  // --pedal-latency): the lifts placed for the old one move to the new one
  // (the bar-line pedal is placed again) and the actions are rebuilt.
  void changePedalTime(long ms);

  // --- Menu items -------------------------------------------------------------
  void mnuPedAuto_Click();
  void mnuPedMainAide_Click();
  void mnuRetablirPed_Click();
  void mnuPedDelete_Click();
  // The two panels: pedal delay (from mnuLatencePed) and pedal descent
  // (from the automatic pedal's questions).
  void MesurerLatencePedaleForte();
  void MesurerDescentePedaleForte();

  // --- The panels' buttons (screen states 38 and 39) -------------------------
  void cmdOK() override;         // descent: start or stop the test cycle
  void cmdOK1() override;        // Apply
  void cmdTriTitre() override;   // Close
  void deleteEveryPedal();       // cmdHelpDefault
  void sliderMoved();
  bool testRunning() const { return testRunning_; }

  // --- Live capture on the Play button, and the mark keys ---------------------
  void captureKeyDown(int key, int shift);
  void captureKeyUp(int key, int shift);
  bool captureUsed() const { return handPedalUsed_; }
  bool handKeyHeld() const { return handPedalKey_ != 0; }
  // The stop of play: a key still held ends its span where play stopped.
  void captureStopped();
  void findMark(bool previous);  // F3 / Shift+F3
  void moveMark(bool earlier);   // F4 / Shift+F4
  int markOrdinal() const { return pedalMarkOrdinal_; }

 private:
  void connectHooks();
  void connectControls();
  void openPanel(int state);
  void closePanel();
  void stopTestCycle();
  void liftIfDown();
  void pressIfUp();
  void suppressSustainIfAsked();
  void rememberAutomaticMarks();
  bool marksAreLastAutomatic() const;
  void endSpan(long releaseLine, long releaseOffset, bool pressKey);
  void showMark(long line);
  long durationNumber(long line) const;

  void storeMarks();
  void putMarksBack();

  app::Session& s_;
  // The marks as they were when last stored, with what the store and the
  // nominal delays were then: when neither has changed when they are put
  // back (a tempo change touches neither), the marks come back exactly as
  // they were instead of through the fractions.
  struct StoredMarks {
    std::vector<long> delays;
    std::vector<std::pair<float, std::string>> store;
    std::vector<std::string> marks;
  } stored_;
  bool testRunning_ = false;
  // The devices were opened here (stopped, for the test cycle or a pedal
  // key): they are closed again once the pedal is up.
  bool devicesOpenedHere_ = false;
  void openDevicesIfClosed();
  void closeDevicesOpenedHere();
  // The musician restored (or placed) the sustain in this song: a
  // suppression asked for the next songs does not take it away again here.
  bool sustainRestoredHere_ = false;
  // The marks left by the last automatic placement: placing again replaces
  // them rather than keeping them as the musician's own. Only the lines
  // that carry a mark are kept (a long song has a mark on a few lines in a
  // hundred), with the table's length then.
  struct PlacedMarks {
    bool kept = false;
    long lines = 0;
    std::vector<std::pair<long, std::string>> marks;  // (line, its marks)
    void clear() {
      kept = false;
      lines = 0;
      marks.clear();
    }
  } lastAutomaticMarks_;

  // Live capture.
  int handPedalKey_ = 0;         // kPressKeys or kLiftKeys class while held, 0 none
  bool handPedalKeyDown_ = false;
  bool handPedalPressed_ = false;
  long handPedalStartEvent_ = 0;
  long handPedalLastEvent_ = 0;
  bool handPedalUsed_ = false;
  int pedalMarkOrdinal_ = 0;
};

}  // namespace lyravo::control::pedal
