/*
 * The note-by-note mode: it builds a list of the song's lines (lines_, one ListLine per list
 * item), shows it in the shared list box and moves the selection by keys, while the song's current
 * phrase follows the selection. It has two screen states: the note list, where keys search the
 * list and set marks, and listening, where keys pick the note heard next. While it exists it
 * borrows the Clicks and key events of shared controls through Lent wrappers and fills session
 * hook slots; both are given back when it is destroyed. Each mark change flags the song settings
 * dirty and rebuilds the list in place.
 */
#include "control/notebynote/NoteByNote.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "control/keys/Keys.h"
#include "control/navigation/Navigation.h"
#include "control/tempo/Tempo.h"
#include "playback/MidiOutput.h"
#include "playback/Position.h"
#include "app/PositionDisplay.h"
#include "playback/Scheduler.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::notebynote {

namespace {

using app::ControlEvent;
using app::EventArgs;

using namespace base::colours;
// The list box shared with other screens (the phrase list of Navigation fills the same one), so
// its font and contents are set on open and the font is put back on close.
constexpr const char* kList = "lstListe";

using i18n::kMsgClose;
using i18n::kMsgProductName;
using i18n::kMsgRepeatsNow;
using i18n::kMsgSave;
constexpr int kMsgNoteByNote = 33;           // "Note par Note"
constexpr int kMsgPrint = 35;                // "&Imprimer"
constexpr int kMsgListIntro = 36;            // "Utilisez le cadre ci-dessous pour naviguer dans Note/Note."
constexpr int kMsgListenTransposition = 37;  // "Play = écouter Note/Note.           Transposition = "
constexpr int kMsgConductorKey = 38;         // "Touche F12 = permet de poser $ devant la note sélectionnée"
constexpr int kMsgConductorNote = 39;        // "Cette note se distinguera par le Chef d'Orchestre."
constexpr int kMsgGoToMeasure = 155;         // "Indiquez le numéro de mesure de destination"
constexpr int kMsgGoToMeasureTitle = 156;    // "Note par Note : touche F7+Maj"
constexpr int kMsgFlashTooNear = 157;        // "Flash voisin trop rapproché. ..."
constexpr int kMsgStopPrinting = 268;        // "Interrompre\r\nl'i&mpression"
constexpr int kMsgNoConductorInLong = 309;   // "Chef d'Orchestre dans passage Long : interdit !! ..."
constexpr int kMsgNoFlashAtStart = 321;      // "Flasch au début de la chanson : interdit !"
constexpr int kMsgInstallPrinter = 356;      // "Veuillez installer une imprimante"
// The list's help: what its signs mean, its keys, the repeated notes
// listened to, the keys of the marks and the reaction time, the conductor's
// keys.
constexpr int kMsgListSigns[] = {178, 179, 180, 181};                // "|  5  = début de la 5ième mesure" ...
constexpr int kMsgListKeys[] = {182, 183, 184, 185, 186, 187, 188};  // "Touche Fx = item suivant" ...
constexpr int kMsgRepeatsNowShort = 189;                             // "Actuellement : "
constexpr int kMsgRepeatedNotes = 252;                               // " notes répétées"
constexpr int kMsgMarkKeys[] = {190, 191, 192};                      // "Touche F7 + Maj = n ième |" ...
constexpr int kMsgReactionRange = 193;                               // "   ms    (entre 50 et 600 ms)"
constexpr int kMsgConductorKeys = 194;                               // "Touche F12 = écrire $"
constexpr int kMsgConductorKeysMore = 195;

enum Keys : int {
  kSpace = 32,
  kPageUp = 33,
  kPageDown = 34,
  kEnd = 35,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kKeyI = 73,
  kF1 = 112,
  kF2 = 113,
  kF3 = 114,
  kF4 = 115,
  kF5 = 116,
  kF6 = 117,
  kF7 = 118,
  kF8 = 119,
  kF9 = 120,
  kF11 = 122,
  kF12 = 123,
  kLeftOfZ = 226,
  kPedal = app::kPedalKey,
};
// stateListKey treats shift equal to this value alone as "shifted"; any other set of modifier bits
// is neither plain nor shifted, and the searches then do nothing.
constexpr int kShiftMask = 1;

// Keys that listeningKey lets pass without stopping the listening.
bool isModifierKey(int key) { return key == 16 || key == 17 || key == 18; }
// Accompaniment line kinds; the Long passage check in toggleFlash stops its walk back at the first
// one before the note.
bool isAccompaniment(const std::string& kind) {
  return kind == "FA" || kind == "FA+" || kind == "nFA" || kind == "nFA+";
}
// Melody line kinds; startListening moves currentLine forward to the first of these.
bool isMelody(const std::string& kind) { return kind == "FM" || kind == "FM+"; }

// The other form of a Long passage code: bipedal and autoskip swap, start
// and end stay what they are.
long otherLongForm(long mark) {
  switch (mark) {
    case 111: return 221;
    case 112: return 222;
    case 221: return 111;
    case 222: return 112;
    case 311: return 321;
    case 312: return 322;
    case 321: return 311;
    case 322: return 312;
    default: return mark;
  }
}

// A handler lent to a shared control: it knows its owner, so that the owner
// can take it back, and the handler it replaced, for the other screens.
struct Lent {
  const NoteByNote* owner = nullptr;
  std::function<bool(EventArgs&)> mine;
  app::ControlEvents::Handler previous;
  // mine returns false when the event is not for this mode's screen, and only then does the
  // replaced handler run; returning true swallows the event even when mine did nothing.
  void operator()(EventArgs& a) const {
    if (!mine(a) && previous) previous(a);
  }
};

struct LentEvent {
  const char* control;
  ControlEvent event;
};
// unregisterEvents walks only this table, so every control and event lent in registerEvents must
// be listed here or its Lent stays installed.
constexpr LentEvent kLentEvents[] = {
    {"cmdNoteParNote", ControlEvent::Click}, {"cmdTempo", ControlEvent::Click},
    {"cmdTessiture", ControlEvent::Click},   {"cmdMode", ControlEvent::Click},
    {kList, ControlEvent::KeyUp},            {kList, ControlEvent::KeyPress},
    {kList, ControlEvent::Click},
};

// The line on which the cue of note n gets its timing entry: where the
// written durations before the note reach the reaction time, as the
// duration computation times it (never before the song body).
long cueTimingLine(const song::Song& song, long n, long reaction) {
  const long stop = std::max(song.sectionStartOr0(2), 1L);
  long sum = 0;
  long j = n - 1;
  for (; j >= 1; --j) {
    if (song.at(j).kind != "FMes") sum += song.at(j).delay;
    if (sum >= reaction || j <= stop) break;
  }
  return j;
}

// Only optional spaces, one to nine digits and optional spaces are accepted; anything else gives
// 0. Example: " 17 " gives 17, "17a" gives 0, and a tenth digit stops the digit loop short of the
// end, so 0.
long positiveNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  long n = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 9; ++i, ++digits) {
    n = n * 10 + (text[i] - '0');
  }
  while (i < text.size() && text[i] == ' ') ++i;
  return digits > 0 && i == text.size() ? n : 0;
}

}  // namespace

// --- Registration ---------------------------------------------------------------

NoteByNote::NoteByNote(app::Session& session) : s_(session) { registerEvents(); }

// Gives back every lent handler and hook slot filled by the constructor's registerEvents.
NoteByNote::~NoteByNote() { unregisterEvents(); }

void NoteByNote::registerEvents() {
  // Both the list state and the listening state route their screen commands to this object.
  s_.screens.add(app::screen::kNoteList, this);
  s_.screens.add(app::screen::kListening, this);
  // The state is read when an event fires, not when it is registered, so one handler serves both
  // states.
  auto state = [this] { return s_.screen.screenState; };
  // The handler in place is taken as previous before the Lent replaces it, so the chain falls
  // through to it.
  auto lend = [this](const char* control, ControlEvent event, std::function<bool(EventArgs&)> mine) {
    s_.events.on(control, event, Lent{this, std::move(mine), s_.events.handler(control, event)});
  };
  // The only lent event that acts outside the mode's screens: it opens the mode from any other
  // state, toggles sharp/flat in the list, and is swallowed while listening.
  lend("cmdNoteParNote", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() == app::screen::kListening) return true;
    cmdNoteParNote();
    return true;
  });
  // open relabels cmdTempo as Close and makes it the cancel button, so in the list it closes the
  // mode.
  lend("cmdTempo", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kNoteList) return false;
    close();
    return true;
  });
  // cmdTessiture is relabelled Print and cmdMode the stop-printing button in the list state.
  lend("cmdTessiture", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kNoteList) return false;
    print();
    return true;
  });
  lend("cmdMode", ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kNoteList) return false;
    cancelPrint();
    return true;
  });
  // Key releases are taken in both the list and the listening state; listKeyUp chooses by state.
  lend(kList, ControlEvent::KeyUp, [this, state](EventArgs& a) {
    if (state() != app::screen::kNoteList && state() != app::screen::kListening) return false;
    listKeyUp(a.keyCode, a.shift);
    return true;
  });
  lend(kList, ControlEvent::KeyPress, [this, state](EventArgs& a) {
    if (state() != app::screen::kNoteList) return false;
    // Only Enter closes; marking it handled keeps it from going on, while other characters pass
    // unmarked.
    if (listCharacter(a.keyCode)) a.handled = true;
    return true;
  });
  // A mouse click on a line moves the position to the phrase holding it.
  lend(kList, ControlEvent::Click, [this, state](EventArgs&) {
    if (state() != app::screen::kNoteList) return false;
    if (selection() >= 0) followPhrase(selection(), true);
    return true;
  });
  // The slots this mode fills; whatever filled them before comes back when
  // the mode goes.
  previous_ = {s_.loadHooks.closeNoteByNote, s_.keyHooks.noteListKeyUp, s_.keyHooks.startListening,
               s_.keyHooks.noteListHelp, s_.scheduler().hooks.fmSuivantNpn};
  // previous_ has to be read before these slots are overwritten; unregisterEvents writes each one
  // back in the same order.
  s_.loadHooks.closeNoteByNote = [this](app::Session&) { close(); };
  auto& keys = s_.keyHooks;
  keys.noteListKeyUp = [this](EventArgs& a) { listKeyUp(a.keyCode, a.shift); };
  keys.startListening = [this] { startListening(); };
  keys.noteListHelp = [this] { showListHelp(); };
  s_.scheduler().hooks.fmSuivantNpn = [this] { FMsuivantNpn(); };
}

void NoteByNote::unregisterEvents() {
  s_.screens.remove(this);
  // Only a handler that is still this object's Lent is replaced; one installed over it since is
  // left as it is.
  for (const auto& [control, event] : kLentEvents) {
    auto current = s_.events.handler(control, event);
    const Lent* lent = current.target<Lent>();
    if (lent == nullptr || lent->owner != this) continue;
    // With no replaced handler the event is switched off altogether.
    if (lent->previous) {
      s_.events.on(control, event, lent->previous);
    } else {
      s_.events.off(control, event);
    }
  }
  s_.loadHooks.closeNoteByNote = previous_.closeNoteByNote;
  s_.keyHooks.noteListKeyUp = previous_.noteListKeyUp;
  s_.keyHooks.startListening = previous_.startListening;
  s_.keyHooks.noteListHelp = previous_.noteListHelp;
  s_.scheduler().hooks.fmSuivantNpn = previous_.fmSuivantNpn;
}

// The hook captures npn by reference, so npn must outlive the navigation hook's use of it.
void connectNavigation(NoteByNote& npn, navigation::Navigation& navigation) {
  navigation.hooks.noteList = [&npn](navigation::Button b) { npn.press(b); };
}

// --- Opening and closing --------------------------------------------------------

void NoteByNote::cmdNoteParNote() {
  // Inside the list the button is labelled "#/b" and switches the note names between sharps and
  // flats.
  if (s_.screen.screenState == app::screen::kNoteList) {
    toggleSharpFlat();
  } else {
    open();
  }
}

// The transposition is read at call time; open stores the result in helpText_, and showListHelp
// reuses it.
std::string NoteByNote::listHelpText() const {
  const auto& m = s_.messages;
  return m(kMsgListIntro) + "\r\n" + m(kMsgListenTransposition) + std::to_string(s_.settings.transposition) +
         "\r\n" + m(kMsgConductorKey) + "\r\n" + m(kMsgConductorNote);
}

void NoteByNote::open() {
  auto& s = s_;
  auto& view = s.view();
  // An empty song only beeps; no state or layout changes.
  if (s.song.eventCount < 1) {
    view.beep();
    return;
  }
  // A fixed-pitch font lines the note names up under each other.
  listFontName = view.fontName(kList);
  // The name read just above lets close restore the list's own font; close skips that when the
  // name is empty.
  view.setFontName(kList, app::kFixedPitchFamily);
  view.setFontSize(kList, 8);
  // The list is built before the position is snapped and the display refreshed, since AfficherNpN
  // resets the current section.
  AfficherNpN();

  keys::PositionnerLigneSurPtFR(s);
  app::PointAJour(s);
  app::Cacher(s);
  app::DisableMenu(s);
  // Going to a phrase is disabled in this mode; close enables cmdVers and lblVers again.
  view.setEnabled("cmdVers", false);
  view.setEnabled("lblVers", false);

  view.setGeometry(kList, 100, 300, 2750, 5100);
  view.setListTopIndex(kList, 0);
  view.setListIndex(kList, 0);
  view.setVisible(kList, true);
  view.setEnabled(kList, true);
  view.setGeometry("lblTessiture", 2920, 300, 3000, 5000);
  view.setFontSize("lblTessiture", 8);
  view.setVisible("lblTessiture", true);
  LabelNoteParNote();
  view.setGeometry("lblTempo", 200, 850, 5700, 1000);

  for (const char* frame : {"Frame1", "Frame2"}) {
    view.setForeColor(frame, kRed);
    view.setText(frame, s.messages(kMsgNoteByNote));
  }
  view.setVisible("lblMode", false);
  view.setVisible("lblTranspo", false);
  view.setText("cmdTempo", s.messages(kMsgClose));
  // The cancel key then closes the mode through cmdTempo's lent Click.
  view.setCancelButton("cmdTempo");
  view.setText("cmdNoteParNote", "#/&b");
  view.setText("cmdTessiture", s.messages(kMsgPrint));
  view.setText("cmdMode", s.messages(kMsgStopPrinting));
  view.setVisible("cmdMode", true);
  view.setEnabled("cmdMode", true);
  for (const char* c : {"cmdTranspo", "cmdDefault", "cmdVelo", "cmdPrgChg", "cmdVolume", "cmdLong"}) {
    view.setVisible(c, false);
  }

  helpText_ = listHelpText();
  view.setAlignment("lblTempo", app::Align::Left);
  view.setText("lblTempo", helpText_);

  view.setEnabled("mnuLangue", false);
  // The state is set only after the layout is done; from here the lent handlers act for the list.
  s.screen.screenState = app::screen::kNoteList;
  view.setFocus(kList);
}

void NoteByNote::toggleSharpFlat() {
  flatNames = !flatNames;
  rebuildKeepingPlace();
  s_.view().setFocus(kList);
}

void NoteByNote::close() {
  auto& s = s_;
  auto& view = s.view();
  view.setFontSize("lblMode", 8);
  view.setForeColor("lblMode", kBlack);
  if (!listFontName.empty()) view.setFontName(kList, listFontName);
  for (const char* c : {"cmdVers", "lblVers", "cmdPlay"}) view.setEnabled(c, true);
  view.setCancelButton("");
  app::Cacher(s);
  app::Photo(s);
  app::Frame2Visible(s);
  app::EnableMenu(s);
  // Flashes placed or switched off here are timed (or cleared) now.
  tempo::DureeReelle(s);
  // Back in the performance state the lent handlers return false again and the replaced ones run.
  s.screen.screenState = app::screen::kPerformance;
  app::PointAJour(s);
  view.setText("cmdLong", s.messages(kMsgSave));
  view.setEnabled("mnuLangue", true);
  view.setFocus("cmdPlay");
}

// --- The list ---------------------------------------------------------------------

void NoteByNote::AfficherNpN() {
  // lines_ and the list box are rebuilt together, so an index in the list is always an index in
  // lines_.
  lines_ = buildNoteList(s_.song, s_.settings, s_.messages, flatNames);
  fillView();
  // Only the section is moved to the first real phrase; currentLine is left as it was. With no
  // real phrase nothing moves.
  if (const int first = firstRealPhrase(s_.song); first > 0) {
    s_.song.currentSection = first;
    s_.song.shownSection = first;
  }
}

void NoteByNote::fillView() {
  auto& view = s_.view();
  view.clearList(kList);
  for (const ListLine& line : lines_) view.addListItem(kList, line.text);
}

// AfficherNpN resets the current section, so the section, shown section, line and the list's
// scroll and selection are saved first and put back after. The saved indexes are reapplied as they
// are.
void NoteByNote::rebuildKeepingPlace() {
  auto& view = s_.view();
  auto& song = s_.song;
  const int sel = view.listIndex(kList);
  const int top = view.listTopIndex(kList);
  const int section = song.currentSection, shown = song.shownSection;
  const long line = song.currentLine;
  AfficherNpN();
  song.currentSection = section;
  song.shownSection = shown;
  song.currentLine = line;
  view.setListTopIndex(kList, top);
  view.setListIndex(kList, sel);
}

// Rebuilt after each change of the repeats count or the reaction time, so the side panel shows the
// current values.
void NoteByNote::LabelNoteParNote() {
  const auto& m = s_.messages;
  std::vector<std::string> t;
  for (int n : kMsgListSigns) t.push_back(m(n));
  t.push_back("");
  for (int n : kMsgListKeys) t.push_back(m(n));
  t.push_back(m(kMsgRepeatsNowShort) + std::to_string(s_.scheduler().listeningRepeats()) + m(kMsgRepeatedNotes));
  t.push_back("");
  for (int n : kMsgMarkKeys) t.push_back(m(n));
  t.push_back(std::string(10, ' ') + std::to_string(s_.settings.reactionTimeMs) + m(kMsgReactionRange));
  t.insert(t.end(), {"", m(kMsgConductorKeys), m(kMsgConductorKeysMore)});
  s_.view().setText("lblTessiture", base::joinLines(t));
}

// The event of a list line; 0 for an index outside lines_.
long NoteByNote::LocaliserSurListe(int line) const {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return 0;
  return lines_[static_cast<std::size_t>(line)].event;
}

// The first list line carrying the event, or -1 when no line does.
int NoteByNote::lineOfEvent(long event) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].event == event) return static_cast<int>(i);
  }
  return -1;
}

int NoteByNote::selection() const { return s_.view().listIndex(kList); }

int NoteByNote::phraseSlotOfLine(int line) const {
  const auto& song = s_.song;
  const int first = firstRealPhrase(song);
  int i = std::min(line, static_cast<int>(lines_.size()) - 1);
  while (i > 0 && lines_[static_cast<std::size_t>(i)].kind != LineKind::Phrase) --i;
  if (i <= 0) return first;
  const long event = lines_[static_cast<std::size_t>(i)].event;
  for (int k = 1; k <= song.sectionCount; ++k) {
    if (song.sectionStartOr0(k) == event) return k;
  }
  return first;
}

// With k 0 nothing moves, but the position display is refreshed in every case. moveEvent puts
// currentLine on the section start, not below 1.
void NoteByNote::followPhrase(int line, bool moveEvent) {
  auto& song = s_.song;
  const int k = phraseSlotOfLine(line);
  if (k > 0) {
    song.currentSection = k;
    song.shownSection = k;
    if (moveEvent) song.currentLine = std::max(song.sectionStartOr0(k), 1L);
  }
  app::PointAJour(s_);
}

void NoteByNote::selectLine(int line) {
  auto& view = s_.view();
  view.setListIndex(kList, line);
  view.setListTopIndex(kList, line < 8 ? 0 : line - 7);
  followPhrase(line, true);
}

// from is included; a start outside lines_ (such as -1 from selection 0) finds nothing at once.
int NoteByNote::search(int from, int step, const std::function<bool(const ListLine&)>& match) const {
  for (int i = from; i >= 0 && i < static_cast<int>(lines_.size()); i += step) {
    if (match(lines_[static_cast<std::size_t>(i)])) return i;
  }
  return -1;
}

// Forward from the line after the selection (0 when nothing is selected), backward from the line
// before it.
void NoteByNote::searchAndSelect(bool backward, const std::function<bool(const ListLine&)>& match) {
  const int sel = selection();
  const int found = backward ? search(sel - 1, -1, match) : search(sel + 1, 1, match);
  if (found >= 0) selectLine(found);
}

void NoteByNote::FMsuivantNpn() {
  const int count = static_cast<int>(lines_.size());
  const int sel = selection();
  // At or past the last line there is nothing below to select.
  if (sel >= count - 1) return;
  bool phrasePassed = false;
  int found = -1;
  for (int i = sel + 1; i < count; ++i) {
    const LineKind kind = lines_[static_cast<std::size_t>(i)].kind;
    if (kind == LineKind::Phrase) phrasePassed = true;
    if (kind == LineKind::Note) {
      found = i;
      break;
    }
  }
  // No note below: the selection stays on the last note.
  if (found < 0) return;
  auto& view = s_.view();
  view.setListIndex(kList, found);
  // The list scrolls only when the note falls more than 16 lines below the top; it then sits one
  // line under the top.
  if (found > view.listTopIndex(kList) + 16) view.setListTopIndex(kList, found - 1);
  if (phrasePassed) followPhrase(found, false);
}

// The mirror of FMsuivantNpn: a Phrase line met before the note means the note lies in an earlier
// phrase. The selection is clamped to the list size.
void NoteByNote::FMPrecedentNpN() {
  auto& view = s_.view();
  const int sel = std::min(selection(), static_cast<int>(lines_.size()));
  bool phrasePassed = false;
  int found = -1;
  for (int i = sel - 1; i >= 0; --i) {
    const LineKind kind = lines_[static_cast<std::size_t>(i)].kind;
    if (kind == LineKind::Note) {
      found = i;
      break;
    }
    if (kind == LineKind::Phrase) phrasePassed = true;
  }
  // With no note above, the first note from the top is taken instead.
  if (found < 0) {
    view.setListIndex(kList, 0);
    view.setListTopIndex(kList, 0);
    FMsuivantNpn();
    return;
  }
  view.setListIndex(kList, found);
  // When the note is above the view it is shown near the bottom: top 0 below index 19, else 17
  // lines above it.
  if (found < view.listTopIndex(kList)) view.setListTopIndex(kList, found < 19 ? 0 : found - 17);
  if (phrasePassed) followPhrase(found, false);
}

// --- Keys -----------------------------------------------------------------------

void NoteByNote::listKeyUp(int key, int shift) {
  if (key == 0) return;  // taken by the window's own handler
  if (s_.screen.screenState == app::screen::kNoteList) {
    stateListKey(key, shift);
  } else if (s_.screen.screenState == app::screen::kListening) {
    listeningKey(key, shift);
  }
}

// Character 13 is Enter; it closes the mode only in the list state.
bool NoteByNote::listCharacter(int character) {
  if (s_.screen.screenState != app::screen::kNoteList || character != 13) return false;
  close();
  return true;
}

// Searches go forward plain and backward with Shift. F8 and F11 act with any modifiers, and F11
// lowers the reaction time whenever the press is not plain.
void NoteByNote::stateListKey(int key, int shift) {
  const bool plain = shift == 0;
  const bool shifted = shift == kShiftMask;
  // Builds a matcher for one line kind, for the searches below.
  auto kindIs = [](LineKind k) { return [k](const ListLine& l) { return l.kind == k; }; };
  auto find = [&](const std::function<bool(const ListLine&)>& match) {
    if (plain || shifted) searchAndSelect(shifted, match);
  };
  switch (key) {
    case kF1:
      if (plain) press(navigation::Button::Debut);
      break;
    case kF5:
      if (plain) press(navigation::Button::Avant);
      break;
    case kLeftOfZ:
      if (plain) press(navigation::Button::Arriere);
      break;
    case kF2: find(kindIs(LineKind::Measure)); break;
    case kF3:
      find([](const ListLine& l) { return l.kind == LineKind::LongStart || l.kind == LineKind::LongEnd; });
      break;
    case kF4: find(kindIs(LineKind::TimeSignature)); break;
    case kF6: find(kindIs(LineKind::KeySignature)); break;
    case kKeyI: find(kindIs(LineKind::Text)); break;
    case kF9:
      find([](const ListLine& l) { return l.kind == LineKind::Note && isFlashLine(l.text); });
      break;
    case kF7:
      if (plain) nextRepeats();
      if (shifted) goToMeasure();
      break;
    case kF8: switchLong(); break;
    // Plain F11 raises the reaction time; any modifier lowers it.
    case kF11: stepReactionTime(plain); break;
    case kF12:
      if (plain) toggleFlash();
      break;
    case kPageUp:
    case kPageDown:
    case kEnd:
    case kHome:
    case kLeft:
    case kUp:
    case kRight:
    case kDown:
      // The list box moved its selection itself; the phrase follows it.
      if (selection() >= 0) followPhrase(selection(), true);
      break;
    default: break;
  }
}

// The same moves as the performance screen, over the list: Debut to the top and the first real
// phrase, Avant to the next Phrase line.
void NoteByNote::press(navigation::Button button) {
  auto& view = s_.view();
  auto& song = s_.song;
  switch (button) {
    case navigation::Button::Debut: {
      view.setListIndex(kList, 0);
      view.setListTopIndex(kList, 0);
      if (const int first = firstRealPhrase(song); first > 0) {
        song.currentSection = song.shownSection = first;
        song.currentLine = std::max(song.sectionStartOr0(first), 1L);
      }
      app::PointAJour(s_);
      view.setFocus(kList);
      break;
    }
    case navigation::Button::Avant:
      searchAndSelect(false, [](const ListLine& l) { return l.kind == LineKind::Phrase; });
      break;
    case navigation::Button::Arriere: {
      const int sel = selection();
      if (sel < 0 || sel >= static_cast<int>(lines_.size())) break;
      const bool onPhrase = lines_[static_cast<std::size_t>(sel)].kind == LineKind::Phrase;
      // On a Phrase line the search starts above it, giving the phrase before; elsewhere it starts
      // at the selection, giving the start of the phrase holding it.
      const int found = search(onPhrase ? sel - 1 : sel, -1, [](const ListLine& l) { return l.kind == LineKind::Phrase; });
      if (found >= 0) selectLine(found);
      break;
    }
    // The go-to-phrase button does nothing in this mode.
    case navigation::Button::Vers: break;
  }
}

void NoteByNote::listeningKey(int key, int shift) {
  if (key == kSpace || key == kPedal || isModifierKey(key)) return;  // Space is the window's
  auto& view = s_.view();
  // The list line of the note being heard, -1 when currentLine has none; the arrow keys start from
  // it.
  const int listened = lineOfEvent(s_.song.currentLine);
  switch (key) {
    case kF7:
      if (shift == 0) {
        nextRepeats();
        return;
      }
      break;
    case kEnd: {
      // End goes to the last Note line of the list; with none the listening goes on unchanged.
      const int last = search(static_cast<int>(lines_.size()) - 1, -1,
                              [](const ListLine& l) { return l.kind == LineKind::Note; });
      if (last >= 0) {
        view.setListIndex(kList, last);
        continueFrom(last);
      }
      return;
    }
    case kHome:
      // From the top, the first note of the song.
      view.setListIndex(kList, 0);
      view.setListTopIndex(kList, 0);
      FMsuivantNpn();
      continueFrom(selection());
      return;
    case kDown:
    case kRight:
      // From the note being heard, whatever the list box did with the key.
      if (listened >= 0) view.setListIndex(kList, listened);
      FMsuivantNpn();
      continueFrom(selection());
      return;
    case kUp:
    case kLeft:
      if (listened >= 0) view.setListIndex(kList, listened);
      FMPrecedentNpN();
      continueFrom(selection());
      return;
    // The page keys go on from the list box's own selection, not from the note heard.
    case kPageUp:
    case kPageDown:
      FMsuivantNpn();
      continueFrom(selection());
      return;
    default: break;
  }
  // Any other key stops the listening, as Space does.
  keys::noteByNoteKey(s_, kSpace);
}

// Only a Note line restarts the listening; the position takes its event and the phrase follows
// without moving the line.
void NoteByNote::continueFrom(int line) {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return;
  if (lines_[static_cast<std::size_t>(line)].kind != LineKind::Note) return;
  s_.song.currentLine = lines_[static_cast<std::size_t>(line)].event;
  followPhrase(line, false);
  s_.scheduler().listenAgainFromNote();
}

// --- Listening --------------------------------------------------------------------

void NoteByNote::startListening() {
  auto& s = s_;
  auto& song = s.song;
  auto& view = s.view();
  auto isPhrase = [&song](int k) { return playback::isPhrase(song, k); };
  if (song.sectionCount >= 2) {
    // The current section is clamped to sectionCount and taken back to the nearest phrase, not
    // below 2. With fewer than two sections the position is not touched.
    int k = std::min(song.currentSection, song.sectionCount);
    while (k > 2 && !isPhrase(k)) --k;
    k = std::max(k, 2);
    // A phrase starting at or after the last event has nothing to hear, so the previous phrase is
    // taken when one exists. Example: section 5 starting at the last event, section 4 a phrase: 4
    // is used.
    if (song.sectionStartOr0(k) >= song.eventCount) {
      int p = k - 1;
      while (p > 2 && !isPhrase(p)) --p;
      if (p >= 2) k = p;
    }
    song.currentSection = song.shownSection = k;
    song.currentLine = std::max(song.sectionStartOr0(k), 1L);
  }
  app::PointAJour(s);

  // From the phrase start to the first melody line; past eventCount means none was found.
  long note = song.currentLine;
  while (note <= song.eventCount && !isMelody(song.at(note).kind)) ++note;
  auto& scheduler = s.scheduler();
  auto& midi = s.midi();
  if (note <= song.eventCount) {
    song.currentLine = note;
    const int sel = lineOfEvent(note);
    if (sel >= 0) {
      view.setListIndex(kList, sel);
      // The heard note is shown one line under the top of the list.
      view.setListTopIndex(kList, std::max(sel - 1, 0));
      followPhrase(sel, false);
    }
  }
  // With no melody from here on, the first step ends the listening.
  const bool melodyAhead = note <= song.eventCount;
  midi.clearSounding();
  // Listening is the only play that does not go through the start of play,
  // which opens the devices: open them here when nothing is open yet.
  if (!midi.DevicesOpen()) midi.Ouverture();
  scheduler.startListening(melodyAhead);
}

// helpText_ is rebuilt only when empty, so it shows the transposition as it was at open.
void NoteByNote::showListHelp() {
  auto& view = s_.view();
  if (helpText_.empty()) helpText_ = listHelpText();
  view.setGeometry("lblTempo", 200, 850, 5700, 1000);
  view.setAlignment("lblTempo", app::Align::Left);
  view.setText("lblTempo", helpText_);
}

// --- Marks ------------------------------------------------------------------------

void NoteByNote::markChanged() { s_.settings.songSettingsDirty = true; }

// The caption is written only while listening; in the list the side panel carries the count.
void NoteByNote::refreshRepeatsCaption() {
  if (s_.screen.screenState != app::screen::kListening) return;
  s_.view().setText("lblMode", s_.messages(kMsgRepeatsNow) + std::to_string(s_.scheduler().listeningRepeats()));
}

void NoteByNote::nextRepeats() {
  s_.midi().AllNoteOff();
  auto& scheduler = s_.scheduler();
  const int repeats = scheduler.listeningRepeats();
  // Cycles 1 to 9: 3 gives 4, 9 gives 1, and a count outside 1..9 starts again at 1. Sounding
  // notes are switched off first.
  scheduler.setListeningRepeats((repeats >= 9 || repeats < 1) ? 1 : repeats + 1);
  refreshRepeatsCaption();
  LabelNoteParNote();
  markChanged();
}

void NoteByNote::stepReactionTime(bool up) {
  long& r = s_.settings.reactionTimeMs;
  // Steps of 50 between 50 and 600; a value outside that range is reset to 300 without a step.
  // Example: 100 lowered gives 50, 50 lowered or 600 raised beeps and changes nothing.
  if (r < 50 || r > 600) {
    r = 300;
  } else if (up ? r + 50 > 600 : r - 50 < 50) {
    s_.view().beep();
    return;
  } else {
    r += up ? 50 : -50;
  }
  LabelNoteParNote();
  markChanged();
}

void NoteByNote::goToMeasure() {
  const std::string answer = s_.view().inputBox(s_.messages(kMsgGoToMeasure), s_.messages(kMsgGoToMeasureTitle), "");
  if (answer.empty()) return;
  // An empty answer changes nothing; any text positiveNumber rejects gives 0 and no measure
  // matches.
  const long n = positiveNumber(answer);
  int target = -1;
  long count = 0;
  for (std::size_t i = 0; n > 0 && i < lines_.size(); ++i) {
    if (lines_[i].kind == LineKind::Measure && ++count == n) {
      target = static_cast<int>(i);
      break;
    }
  }
  // A number that matches no Measure line (counting from 1) selects the line before the last, not
  // below 0.
  if (target < 0) target = std::max(static_cast<int>(lines_.size()) - 2, 0);
  selectLine(target);
}

void NoteByNote::switchLong() {
  auto& view = s_.view();
  const int sel = selection();
  if (sel < 0 || sel >= static_cast<int>(lines_.size())) {
    view.beep();
    return;
  }
  // The selected line is copied: setMark writes the song, while lines_ keeps the old marks until
  // the rebuild, so the partner search matches the old codes.
  const ListLine line = lines_[static_cast<std::size_t>(sel)];
  const bool start = line.kind == LineKind::LongStart;
  if (!start && line.kind != LineKind::LongEnd) {
    view.beep();
    return;
  }
  auto setMark = [this](const ListLine& l, long mark) {
    song::Event& e = s_.song.at(l.event);
    (l.kind == LineKind::LongStart ? e.longStartMark : e.longEndMark) = mark;
  };
  // The field changed follows the line kind, start mark or end mark. Example: a start 111 becomes
  // 221 and its end 112, searched forward, becomes 222.
  setMark(line, otherLongForm(line.longMark));
  // The partner: the end after a start, the start before an end, of the
  // same passage form.
  const long partnerMark = start ? line.longMark + 1 : line.longMark - 1;
  const LineKind partnerKind = start ? LineKind::LongEnd : LineKind::LongStart;
  const int partner = search(start ? sel + 1 : sel - 1, start ? 1 : -1, [&](const ListLine& l) {
    return l.kind == partnerKind && l.longMark == partnerMark;
  });
  // Without a partner only the selected mark changes form.
  if (partner >= 0) setMark(lines_[static_cast<std::size_t>(partner)], otherLongForm(partnerMark));
  markChanged();
  rebuildKeepingPlace();
  view.setFocus(kList);
}

void NoteByNote::toggleFlash() {
  auto& view = s_.view();
  auto& song = s_.song;
  const auto& m = s_.messages;
  const int sel = selection();
  if (sel < 0 || sel >= static_cast<int>(lines_.size()) || lines_[static_cast<std::size_t>(sel)].kind != LineKind::Note) {
    view.beep();
    return;
  }
  const long n = lines_[static_cast<std::size_t>(sel)].event;
  const long reaction = s_.settings.reactionTimeMs;
  auto refuse = [&](int message) { view.messageBox(m(message), m(kMsgProductName), app::Buttons::Ok); };

  // Not inside a Long passage (a start since the last accompaniment line),
  // nor within the reaction time after its end.
  bool longMet = false;
  // A Long start mark on the note or on a line before it, back to the nearest accompaniment line,
  // refuses the flash.
  for (long j = n; j >= 2; --j) {
    if (song.at(j).longStartMark != 0) longMet = true;
    if (j < n && isAccompaniment(song.at(j).kind)) break;
  }
  // A Long end mark on the note or on lines whose delays before it stay within the reaction time
  // also refuses it.
  long sum = 0;
  for (long j = n; j >= 1; --j) {
    if (j < n) sum += song.at(j).delayMs;
    if (song.at(j).longEndMark != 0) longMet = true;
    if (sum > reaction) break;
  }
  if (longMet) {
    refuse(kMsgNoConductorInLong);
    return;
  }

  auto& mark = song.at(n).flashMark;
  // A note that already carries one of these marks is only cycled: -1 becomes -2 with the real
  // durations timed again, -2 becomes -1, and -5 is cleared.
  if (mark == -1 || mark == -2 || mark == -5) {
    if (mark == -1) {
      mark = -2;
      tempo::DureeReelle(s_);
    } else {
      mark = mark == -2 ? -1 : 0;
    }
    markChanged();
    rebuildKeepingPlace();
    return;
  }

  // A new flash must leave the reaction time free around it.
  bool tooClose = mark > 0;  // the note times the cue of a flash just after it
  bool atStart = n <= 1;
  sum = 0;
  for (long j = n - 1; j >= 1; --j) {
    sum += song.at(j).delayMs;
    if (sum > reaction) break;
    if (song.at(j).flashMark != 0) tooClose = true;
    if (j == 1) atStart = true;
  }
  // One line cannot hold both a cue and the timing entry of another cue:
  // the line where this cue will be timed must carry no cue.
  if (const long host = cueTimingLine(song, n, reaction); host >= 1 && host < n && song.at(host).flashMark != 0) {
    // This check comes in addition to the walk above, which stops once the delays exceed the
    // reaction time.
    tooClose = true;
  }
  sum = 0;
  // Looks at most 300 lines ahead and stops at the first positive mark; a -1 before it, or a -5
  // reached within the reaction time, is too close.
  for (long j = n + 1; j <= song.eventCount && j <= n + 300; ++j) {
    const long f = song.at(j).flashMark;
    if (f > 0) break;
    // A cue placed in this visit has no timing entry yet to stop the walk:
    // it is too close when its timing would fall on this note.
    if (f == -1 || (f == -5 && sum < reaction)) tooClose = true;
    sum += song.at(j).delayMs;
  }
  // The start refusal is reported before the nearness one when both hold.
  if (atStart) {
    refuse(kMsgNoFlashAtStart);
    return;
  }
  if (tooClose) {
    refuse(kMsgFlashTooNear);
    return;
  }
  // The new mark is not timed here; close times it through DureeReelle.
  mark = -5;
  markChanged();
  rebuildKeepingPlace();
}

// --- Printing -----------------------------------------------------------------------

void NoteByNote::print() {
  auto& view = s_.view();
  std::vector<std::string> texts;
  texts.reserve(lines_.size());
  for (const ListLine& l : lines_) texts.push_back(l.text);
  // With no print hook the outcome counts as no printer; the texts go in list order.
  const PrintOutcome outcome = hooks.print ? hooks.print(texts) : PrintOutcome::NoPrinter;
  if (outcome == PrintOutcome::NoPrinter || outcome == PrintOutcome::Failed) {
    view.messageBox(s_.messages(kMsgInstallPrinter), s_.messages(kMsgProductName), app::Buttons::Ok);
  }
  view.setFocus(kList);
}

// An empty hook does nothing but give the focus back to the list.
void NoteByNote::cancelPrint() {
  if (hooks.cancelPrint) hooks.cancelPrint();
  s_.view().setFocus(kList);
}

}  // namespace lyravo::control::notebynote
