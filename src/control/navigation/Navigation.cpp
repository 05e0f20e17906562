/*
 * Moves the play position of the current song between its phrases and builds the "go to phrase"
 * list. Sections come from the song's section table: section 1 is treated as coming before the
 * first phrase, so phrase searches start at section 2, and a section counts as a phrase where
 * isPhrase says so. The free functions read and write currentSection, currentLine and
 * shownSection, then refresh the position display. Navigation routes the four buttons by screen
 * state, holds the moves asked for during play, and runs the list screen that cmdVers opens, which
 * closes through cmdOK (go) or cmdOK1 (cancel).
 */
#include "control/navigation/Navigation.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/tempo/Tempo.h"
#include "app/PositionDisplay.h"
#include "playback/Position.h"
#include "playback/Scheduler.h"
#include "song/SongTable.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::navigation {

namespace {

using app::ControlEvent;
using app::EventArgs;
using playback::firstPhrase;
using playback::isPhrase;

using namespace base::colours;

using i18n::kMsgCancel;
using i18n::kMsgMeasureIs;
constexpr int kMsgGoToTitle = 124;            // "Aller vers ... numéro de phrase musicale"
constexpr int kMsgGoToHint = 125;             // "Choisissez en cliquant ou en tapant +/-"
constexpr int kMsgPhraseWord = 231;           // "Phrase "
constexpr int kMsgPhraseItemHelpTitle = 976;  // "Explication de    Phrase 1  -  Mesure 1/1"
constexpr int kMsgPhraseItemHelp = 977;
constexpr int kMsgHelp = 984;                 // "Aide"
constexpr int kMsgPointIs = 1268;             // "Point ", the measure word of an imported song

// Parallel to kButtons: entry i of each names the same button, so the constructor can pair a
// control name with its Button.
constexpr const char* kButtonNames[] = {"cmdDebut", "cmdArriere", "cmdAvant", "cmdVers"};
constexpr Button kButtons[] = {Button::Debut, Button::Arriere, Button::Avant, Button::Vers};

// A line is usable only when it is within 1..eventCount and also within the events vector, so a
// count larger than the vector cannot index past its end.
bool validLine(const song::Song& song, long line) {
  return line >= 1 && line <= song.eventCount && line < static_cast<long>(song.events.size());
}
bool isMeasureStart(const song::Event& e) { return song::isMeasureStart(e.kind); }
// Closing "FMes" lines never count as sounding steps, even with a delay; this test uses the
// real-time delay and isNominalStep the written one.
bool isDelayStep(const song::Event& e) { return e.delayMs > 0 && e.kind != "FMes"; }
bool isNominalStep(const song::Event& e) { return e.delay > 0 && e.kind != "FMes"; }
// Gives 0 outside the ordinal table. That never matches a phrase number, because the list numbers
// its items from 1.
int ordinalOf(const song::Song& song, int k) {
  return k >= 1 && k < static_cast<int>(song.sectionOrdinal.size()) ? song.sectionOrdinal[static_cast<std::size_t>(k)]
                                                                      : 0;
}

// --- Play-order names of the phrases ------------------------------------------

bool isRawMarker(const song::Song& song, long r) {
  // Raw (unexpanded) lines of kind "FR", "FS" or "fs" each open a new working section, so counting
  // them maps raw lines to section numbers.
  if (r < 1 || r >= static_cast<long>(song.raw.size())) return false;
  const std::string& k = song.raw[static_cast<std::size_t>(r)].kind;
  return k == "FR" || k == "FS" || k == "fs";
}

// Returns 0 when no marker follows h within rawLineCount.
long nextRawMarkerAfter(const song::Song& song, long h) {
  for (long r = h + 1; r <= song.rawLineCount; ++r) {
    if (isRawMarker(song, r)) return r;
  }
  return 0;
}

// The sign of a play-order entry is dropped; only the section number it plays is used here.
int entryNumber(const song::Song& song, int i) {
  return i >= 1 && i < static_cast<int>(song.playOrder.size()) ? std::abs(song.playOrder[static_cast<std::size_t>(i)])
                                                               : 0;
}
long entryStart(const song::Song& song, int i) {
  return i >= 1 && i < static_cast<int>(song.playOrderRawStart.size())
             ? song.playOrderRawStart[static_cast<std::size_t>(i)]
             : 0;
}

// Last raw line of play-order entry i, as the expansion lays the entries
// end to end: up to the next section when the following entry plays it,
// else up to the next marker; the highest section runs to the end.
long entryEnd(const song::Song& song, int i) {
  // The raw start of an entry is clamped to at least 0 before searching for the next marker, so a
  // missing start searches from the top.
  const long h = entryStart(song, i);
  const int n = entryNumber(song, i);
  auto beforeNextMarker = [&] {
    const long m = nextRawMarkerAfter(song, std::max(h, 0L));
    return m > 0 ? m - 1 : song.rawLineCount;
  };
  // Example: entries playing 3 then 4 put entry 1's end just before entry 2's raw start; entries
  // playing 3 then 1 end entry 1 before the next marker instead.
  if (i < song.playOrderCount) {
    if (entryNumber(song, i + 1) == n + 1) return entryStart(song, i + 1) - 1;
    return beforeNextMarker();
  }
  // The last entry has no follower. It runs to the end of the raw text when it plays the highest
  // section number, else up to the start of whichever entry plays the next number.
  int highest = 0;
  for (int j = 1; j <= song.playOrderCount; ++j) highest = std::max(highest, entryNumber(song, j));
  if (n == highest) return song.rawLineCount;
  for (int j = song.playOrderCount; j >= 1; --j) {
    if (entryNumber(song, j) == n + 1) return entryStart(song, j) - 1;
  }
  return beforeNextMarker();
}

// The range is clipped to 1..rawLineCount, so an empty or reversed range counts 0.
long rawMarkersIn(const song::Song& song, long first, long last) {
  long n = 0;
  for (long r = std::max(first, 1L); r <= std::min(last, song.rawLineCount); ++r) n += isRawMarker(song, r) ? 1 : 0;
  return n;
}

// Per working section, the name of the play-order entry that starts there
// (empty for most sections). An imported song has no play order.
std::vector<std::string> sectionNames(const song::Song& song) {
  // Index 0 is unused; names are indexed by section number 1..sectionCount.
  std::vector<std::string> names(static_cast<std::size_t>(std::max(song.sectionCount, 0)) + 1);
  if (song.playOrderCount < 1 || song.imported()) return names;
  long k = rawMarkersIn(song, 1, entryStart(song, 1) - 1) + 1;
  for (int i = 1; i <= song.playOrderCount; ++i) {
    const long h = std::max(entryStart(song, i), 1L);
    const std::string& name =
        i < static_cast<int>(song.playOrderLabel.size()) ? song.playOrderLabel[static_cast<std::size_t>(i)] : names[0];
    // An entry without a label, or whose section falls outside the table, leaves its section
    // unnamed, but k still advances past its markers.
    if (k >= 1 && k <= song.sectionCount && !name.empty()) names[static_cast<std::size_t>(k)] = name;
    k += rawMarkersIn(song, h, entryEnd(song, i));
  }
  return names;
}

// The measure a phrase starts in: the first measure start from the phrase
// marker up to its first sounding step; when the step comes first, the
// measure that holds it.
std::string measureOfPhrase(const song::Song& song, long marker) {
  const long floor = std::max(song.sectionStartOr0(2), 1L);
  // The forward search stops at the first measure start or written step. If a step comes first,
  // the backward walk finds the measure that holds it.
  long j = marker;
  while (j < song.eventCount && !isMeasureStart(song.at(j)) && !isNominalStep(song.at(j))) ++j;
  if (!validLine(song, j)) return {};
  while (j > floor && !isMeasureStart(song.at(j))) --j;
  // Empty when no measure start lies between the floor and the stopping line.
  return isMeasureStart(song.at(j)) ? song.at(j).extras().measureLabel : std::string();
}

// --- Small shared steps ----------------------------------------------------------

void refreshPosition(app::Session& s) { app::PointAJour(s); }

void focusPlay(app::Session& s) { s.view().setFocus("cmdPlay"); }

void showDuration(app::Session& s) { tempo::DureeLocaleSong(s); }

}  // namespace

// ---------------------------------------------------------------------------
// Position helpers

void snapToPhraseStart(song::Song& song) {
  if (song.sectionCount < 2) {
    song.currentLine = 1;
    song.shownSection = song.currentSection;
    return;
  }
  // Walks back to the nearest phrase at or before the current section, never past section 2.
  int k = std::min(song.currentSection, song.sectionCount);
  while (k > 2 && !isPhrase(song, k)) --k;
  song.currentSection = std::max(k, 2);
  song.currentLine = std::max(song.sectionStartOr0(song.currentSection), 1L);
  song.shownSection = song.currentSection;
}

void goToPhrase(song::Song& song, int phrase) {
  // Scans from section 2 for the section whose ordinal equals phrase. With no match it stops on
  // the last section.
  int k = 2;
  while (k < song.sectionCount && ordinalOf(song, k) != phrase) ++k;
  // Keeps k within the table when fewer than two sections exist.
  if (song.sectionCount < 2) k = song.sectionCount;
  song.currentSection = k;
  song.shownSection = k;
  song.currentLine = std::max(song.sectionStartOr0(k), 1L);
}

int phraseCount(const song::Song& song) {
  int count = 1;
  // The phrase number at currentLine: 1 plus each "FR" line after section 2's start, up to and
  // including currentLine.
  for (long line = song.sectionStartOr0(2) + 1; line <= song.currentLine && validLine(song, line); ++line) {
    count += song.at(line).kind == "FR" ? 1 : 0;
  }
  return count;
}

long PremierTrait(const song::Song& song, long line) {
  // Clamps a line forward to the first real-time step after section 2's start, so a position never
  // rests on leading markers.
  long first = std::max(song.sectionStartOr0(2), 1L);
  while (first < song.eventCount && !isDelayStep(song.at(first))) ++first;
  return line < first ? first : line;
}

long DernierTrait(const song::Song& song, long line) {
  // Clamps a line back to the last real-time step; lines after it, such as closing markers, are
  // not a playable end.
  long last = song.eventCount;
  while (last > 1 && validLine(song, last) && !isDelayStep(song.at(last))) --last;
  return line > last ? last : line;
}

// ---------------------------------------------------------------------------
// Phrase list

std::vector<std::string> phraseListItems(const app::Session& s) {
  const auto& song = s.song;
  std::vector<std::string> items;
  // Read alongside the sections, so a name can sit on a section that is not itself a phrase.
  const std::vector<std::string> names = sectionNames(song);
  const std::string measureWord = s.messages(song.imported() ? kMsgPointIs : kMsgMeasureIs);
  std::string pendingName;
  int n = 0;
  for (int k = 2; k <= song.sectionCount; ++k) {
    // A name is carried forward until the next phrase section takes it, then cleared, so each name
    // is shown once.
    if (!names[static_cast<std::size_t>(k)].empty()) pendingName = names[static_cast<std::size_t>(k)];
    const long marker = song.sectionStartOr0(k);
    // Only sections whose start line is an "FR" marker become items, numbered 1, 2, ... in order.
    if (!validLine(song, marker) || song.at(marker).kind != "FR") continue;
    std::string item =
        s.messages(kMsgPhraseWord) + std::to_string(++n) + " - " + measureWord + measureOfPhrase(song, marker);
    if (!pendingName.empty()) item += " - " + pendingName;
    pendingName.clear();
    items.push_back(std::move(item));
  }
  return items;
}

void AfficherCmdVers(app::Session& s) {
  auto& v = s.view();
  v.clearList("lstListe");
  for (const std::string& item : phraseListItems(s)) v.addListItem("lstListe", item);
}

int phraseOfItem(const std::string& item) {
  // Reads the number that follows the item's first six characters; an item of six characters or
  // fewer gives phrase 0.
  if (item.size() <= 6) return 0;
  return static_cast<int>(base::leadingNumber(std::string_view(item).substr(6)));
}

// ---------------------------------------------------------------------------
// Performance screen

void cmdDebut(app::Session& s) {
  auto& song = s.song;
  s.view().setText("lblLong", "");
  firstPhrase(song);
  song.currentLine = std::max(song.sectionStartOr0(song.currentSection), 1L);
  refreshPosition(s);
  app::showFirstScoreBands(s);
  focusPlay(s);
  showDuration(s);
}

void cmdArriere(app::Session& s) {
  auto& song = s.song;
  // A song ending on an "FR" line still allows a step back from its last line.
  const bool lastIsMarker = validLine(song, song.eventCount) && song.at(song.eventCount).kind == "FR";
  // At the last line without a closing marker, or in the first phrase, the position only snaps to
  // the start of its own phrase instead of the previous one.
  if (song.currentSection > 2 && (song.currentLine < song.eventCount || lastIsMarker)) {
    int k = song.currentSection - 1;
    while (k > 2 && !isPhrase(song, k)) --k;
    song.currentSection = std::max(k, 2);
  }
  snapToPhraseStart(song);
  refreshPosition(s);
  focusPlay(s);
  showDuration(s);
}

void cmdAvant(app::Session& s) {
  auto& song = s.song;
  // Beeps at the last section; the two silent returns below leave the position untouched as well.
  if (song.currentSection >= song.sectionCount) {
    s.view().beep();
    return;
  }
  int k = song.currentSection + 1;
  while (k <= song.sectionCount && !isPhrase(song, k)) ++k;
  if (k > song.sectionCount) return;  // only sections without a phrase follow
  const long start = song.sectionStartOr0(k);
  // A phrase whose marker is the last event has nothing to play, so the move is refused.
  if (start == song.eventCount) return;  // a marker on the last line starts nothing
  song.currentSection = k;
  song.currentLine = start;
  song.shownSection = k;
  refreshPosition(s);
  showDuration(s);
  focusPlay(s);
}

void cmdVers(app::Session& s) {
  auto& v = s.view();
  // Hides and disables the performance screen's panels, menu and frames so that only the list, its
  // hint and three buttons remain usable.
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame2(s);
  app::DisableFrame4(s);
  v.setEnabled("lblPoint", true);

  AfficherCmdVers(s);
  v.setGeometry("lstListe", 100, 1300, 3000, 3600);
  v.setFontSize("lstListe", 8);
  v.setVisible("lstListe", true);
  v.setText("Frame1", s.messages(kMsgGoToTitle));
  v.setForeColor("Frame1", kRed);
  v.setGeometry("lblTessiture", 500, 400, 5000, 1000);
  v.setFontSize("lblTessiture", 8);
  v.setText("lblTessiture", s.messages(kMsgGoToHint));
  v.setVisible("lblTessiture", true);
  v.setGeometry("cmdOK", 3500, 1000, 1500, 500);
  v.setText("cmdOK", "&OK");
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("cmdOK1", 3500, 2000, 1500, 500);
  v.setText("cmdOK1", s.messages(kMsgCancel));
  v.setVisible("cmdOK1", true);
  v.setCancelButton("cmdOK1");
  v.setGeometry("cmdTriAuteur", 3500, 4000, 1500, 500);
  v.setText("cmdTriAuteur", s.messages(kMsgHelp));
  v.setVisible("cmdTriAuteur", true);

  // The item of the current phrase (the nearest phrase at or before it).
  const auto& song = s.song;
  // List index = phrase ordinal - 1. Example: the third phrase selects item 2, and no item is
  // selected when the ordinal is 0.
  int k = song.currentSection;
  while (k > 2 && !isPhrase(song, k)) --k;
  const int item = ordinalOf(song, k) - 1;
  if (item >= 0 && item < v.listCount("lstListe")) v.setListIndex("lstListe", item);
  s.screen.screenState = app::screen::kPhraseList;
  v.setFocus("lstListe");
  v.setEnabled("mnuLangue", false);
}

// ---------------------------------------------------------------------------
// Registration and dispatch

Navigation::Navigation(app::Session& session) : s_(session) {
  // Registers this object as the handler of the phrase-list screen state, which routes cmdOK,
  // cmdOK1 and cmdTriAuteur here.
  s_.screens.add(app::screen::kPhraseList, this);
  auto& ev = s_.events;
  for (std::size_t i = 0; i < std::size(kButtonNames); ++i) {
    const Button b = kButtons[i];
    ev.on(kButtonNames[i], ControlEvent::Click, [this, b](EventArgs&) { press(b); });
  }
  // The handler already registered for lstListe key presses is kept and called for every key not
  // taken here, so other screens sharing lstListe keep their keys.
  app::ControlEvents::Handler previous = ev.handler("lstListe", ControlEvent::KeyPress);
  ev.on("lstListe", ControlEvent::KeyPress, [this, previous](EventArgs& a) {
    if (s_.screen.screenState == app::screen::kPhraseList && (a.keyCode == '+' || a.keyCode == '-')) {
      listKey(a.keyCode);
      a.handled = true;
      return;
    }
    if (previous) previous(a);
  });
  // The scheduler calls this to drop the moves that were counted during play.
  s_.scheduler().hooks.clearPendingMoves = [this] {
    pendingForward = 0;
    pendingBack = 0;
  };
}

Navigation::~Navigation() {
  s_.screens.remove(this);
  for (const char* name : kButtonNames) s_.events.off(name, ControlEvent::Click);
  s_.events.off("lstListe", ControlEvent::KeyPress);
  s_.scheduler().hooks.clearPendingMoves = nullptr;
}

void Navigation::press(Button button) {
  // While playing, Avant and Arriere presses are only counted; Debut and Vers do nothing.
  if (s_.screen.isPlaying) {
    // The buttons act only while the song stands still.
    if (button == Button::Avant) ++pendingForward;
    if (button == Button::Arriere) ++pendingBack;
    return;
  }
  switch (s_.screen.screenState) {
    case app::screen::kPerformance:
      switch (button) {
        case Button::Debut:
          cmdDebut(s_);
          return positionMoved();
        case Button::Arriere:
          cmdArriere(s_);
          return positionMoved();
        case Button::Avant:
          cmdAvant(s_);
          return positionMoved();
        case Button::Vers: {
          // The score picture would cover the list: hidden while it is open.
          pictureHidden_ = s_.view().isVisible("cmdJpeg");
          // Clicking cmdJpeg hides the picture; cmdOK and cmdOK1 raise cmdJpegCachee to bring it
          // back.
          if (pictureHidden_) s_.events.raise("cmdJpeg", ControlEvent::Click);
          return cmdVers(s_);
        }
      }
      return;
    case app::screen::kTempoEditor:
      if (hooks.tempoEditor) hooks.tempoEditor(button);
      return;
    case app::screen::kNoteList:
      if (button != Button::Vers && hooks.noteList) hooks.noteList(button);
      return;
    case app::screen::kLearning:
      if (button != Button::Vers) learningMove(button);
      return;
    default: return;
  }
}

void Navigation::learningMove(Button button) {
  auto& v = s_.view();
  v.setText("lblPoint", "");
  const std::vector<std::string> bands = hooks.scoreBands ? hooks.scoreBands() : std::vector<std::string>{};
  // Band 0 is unused, so count is the highest band index, and an empty list gives -1.
  const long count = static_cast<long>(bands.size()) - 1;
  auto hasRepeat = [&](long i) {
    return i >= 1 && i <= count && bands[static_cast<std::size_t>(i)].find('%') != std::string::npos;
  };
  switch (button) {
    case Button::Debut:
      learningBand = 1;
      learningDirection.clear();
      break;
    case Button::Arriere:
      // Moves four bands at a time. When the band landed on contains '%', one more step is taken
      // in the same direction.
      learningBand -= 4;
      if (hasRepeat(learningBand)) --learningBand;
      learningDirection = "Arriere";
      if (learningBand <= 1) {
        learningBand = 1;
        learningDirection.clear();
      }
      break;
    case Button::Avant:
      // Example: with bands 1..8, band 3 goes to 7, or to 8 if band 7 holds '%'; 8 is not below
      // count, so it ends on 7.
      learningBand += 4;
      if (hasRepeat(learningBand)) ++learningBand;
      learningDirection = "Avant";
      if (learningBand >= count) learningBand = std::max(count - 1, 1L);
      break;
    case Button::Vers: return;
  }
  // The bands are drawn only while the song stands still.
  if (!s_.platform.timer.enabled() && hooks.drawLearningBand) hooks.drawLearningBand(learningBand);
}

void Navigation::positionMoved() {
  if (hooks.suppressBandSwitch) hooks.suppressBandSwitch();
}

void Navigation::listKey(int character) {
  auto& v = s_.view();
  // With no selection (index -1), '+' selects item 0 and '-' changes nothing.
  const int count = v.listCount("lstListe");
  int index = v.listIndex("lstListe");
  if (character == '+' && index < count - 1) ++index;
  if (character == '-' && index > 0) --index;
  if (index < 0 || index >= count) return;
  v.setListIndex("lstListe", index);
  // Each key moves the song position at once, so the display follows the list while the musician
  // browses.
  goToPhrase(s_.song, phraseOfItem(v.listItem("lstListe", index)));
  refreshPosition(s_);
}

void Navigation::cmdOK() {
  auto& s = s_;
  auto& v = s.view();
  const int index = v.listIndex("lstListe");
  if (index >= 0) goToPhrase(s.song, phraseOfItem(v.listItem("lstListe", index)));
  refreshPosition(s);
  app::Cacher(s);
  app::Photo(s);
  app::EnableFrame2(s);
  app::EnableMenu(s);
  app::EnableFrame4(s);
  s.screen.screenState = app::screen::kPerformance;
  focusPlay(s);
  // Shows again the picture that cmdVers hid, then clears the flag so it is not shown twice.
  if (pictureHidden_) {
    pictureHidden_ = false;
    s.events.raise("cmdJpegCachee", ControlEvent::Click);
  }
  positionMoved();
  showDuration(s);
}

void Navigation::cmdOK1() {
  auto& s = s_;
  app::restoreMainWindow(s);
  s.screen.screenState = app::screen::kPerformance;
  // Browsing with +/- has already moved the position, so cancel keeps that position and snaps it
  // to the start of its phrase.
  snapToPhraseStart(s.song);
  refreshPosition(s);
  focusPlay(s);
  if (pictureHidden_) {
    pictureHidden_ = false;
    s.events.raise("cmdJpegCachee", ControlEvent::Click);
  }
  positionMoved();
}

void Navigation::cmdTriAuteur() {
  // This is the help button (cmdTriAuteur) that cmdVers labels and shows on the list screen.
  s_.view().messageBox(s_.messages(kMsgPhraseItemHelp), s_.messages(kMsgPhraseItemHelpTitle), app::Buttons::Ok);
}

}  // namespace lyravo::control::navigation
