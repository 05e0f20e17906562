/*
 * Builds the tessitura summary text from the song lines and settings, and runs the screen state
 * that shows it. AfficherTessiture lists the key signatures, the transposition and the soloist's
 * key. It then gives the melody range from the song file's header lines, the counted accompaniment
 * range, and how many notes lie outside the organ's ranges. TessituraScreen lays out the work
 * area, and each semitone or octave change updates settings, marks them dirty and calls refresh to
 * rebuild both labels. cmdOK restores the performance screen and any score that open hid.
 */
#include "control/keyboard/Tessitura.h"

#include <map>

#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "base/Text.h"
#include "i18n/MessageTable.h"
#include "i18n/SharedMessages.h"
#include "song/Pitch.h"
#include "song/Song.h"
#include "song/SongSettings.h"

namespace lyravo::control::keyboard {

namespace {

using app::ControlEvent;
using app::EventArgs;
using song::EventKind;

// Lines of the summary are joined with CR LF, as the label shows them.
constexpr const char* kCrLf = "\r\n";

using i18n::kMsgClose;
constexpr int kMsgTitle = 96;                 // "Note haute, note basse , armatures rencontrées"
constexpr int kMsgSemitoneUp = 97;
constexpr int kMsgSemitoneDown = 98;
constexpr int kMsgHelpTitle = 99;
constexpr int kMsgHelpLegend = 100;
constexpr int kMsgHelp1 = 102, kMsgHelp2 = 103, kMsgHelp3 = 104;
using i18n::kMsgSoloKeyIs;
constexpr int kMsgMelodyLowest = 196, kMsgMelodyHighest = 197;
constexpr int kMsgSignatures = 198;           // "Armature : "
constexpr int kMsgTransposition = 199;        // "Transposition = "
constexpr int kMsgNoMelody = 380;
constexpr int kMsgAccompLowest = 1152, kMsgAccompHighest = 1153;
constexpr int kMsgNoAccomp = 1154;
constexpr int kMsgOrgan = 1155;
constexpr int kMsgThereAre = 1156;            // "il y a "
constexpr int kMsgAccompOutside = 1157, kMsgAbove = 1158, kMsgMelodyOutside = 1159;
constexpr int kMsgOctaveAccpt = 1160, kMsgOctaveMelody = 1161;
constexpr int kMsgOctaveUp = 1162, kMsgOctaveDown = 1163;
// Captions of the two check boxes that choose the part the octave buttons
// shift: the abbreviations of the buttons' own captions ("... Mld/Accpt"),
// the same in every language.
constexpr const char* kMelodyBox = "Mld";
constexpr int kMsgAccpt = 9;                  // "Accpt"

constexpr int kFontPoints = 8;
// The part of a note name the summary shows.
constexpr std::size_t kNoteNameWidth = 20;

// Notes counted by the sounding pitch: how often, and the range.
struct Count {
  // Ordered by sounding note, so begin() is the lowest note counted and rbegin() the highest.
  std::map<long, long> times;  // note -> lines
  long distinctBelow = 0, totalBelow = 0, distinctAbove = 0, totalAbove = 0;
  // A note counts once in the distinct totals and by all its lines in the others. Example: times
  // {40:4, 41:2} with lowest 42 gives distinctBelow 2 and totalBelow 6.
  void finish(long lowest, long highest) {
    for (const auto& [note, n] : times) {
      if (note < lowest) ++distinctBelow, totalBelow += n;
      if (note > highest) ++distinctAbove, totalAbove += n;
    }
  }
};

// Note-off kinds are included, so each played note adds two lines.
bool isAccompNote(EventKind k) {
  return k == EventKind::AccompOn || k == EventKind::Accomp2On || k == EventKind::AccompOff ||
         k == EventKind::Accomp2Off;
}
// "FM-" and "nFM-" are melody lines that only this count sees; the second
// melody voice ("FM+") is not counted.
bool isMelodyNote(EventKind k) {
  return k == EventKind::MelodyOn || k == EventKind::MelodyOff || k == EventKind::MelodyCountedOn ||
         k == EventKind::MelodyCountedOff;
}

// The name is cut to kNoteNameWidth characters and trimmed, then the number follows, as in "<name>
// = 60".
std::string noteText(long note, bool flats) {
  const std::string name = song::Noteke(note, flats);
  return std::string(base::trimBlanks(std::string_view(name).substr(0, kNoteNameWidth))) + " = " +
         std::to_string(note);
}

// Reads as the "there are" message, then below counts "distinct/total", the message what, then
// above counts and kMsgAbove.
std::string outside(const i18n::MessageTable& m, const Count& c, int what) {
  return m(kMsgThereAre) + std::to_string(c.distinctBelow) + "/" + std::to_string(c.totalBelow) + m(what) +
         std::to_string(c.distinctAbove) + "/" + std::to_string(c.totalAbove) + m(kMsgAbove);
}

}  // namespace

Tessitura AfficherTessiture(const song::Song& song, const song::SongSettings& st, const i18n::MessageTable& m,
                            bool flats) {
  // The signatures and the header range use transposition minus keyTone, while the counts below
  // use transposition alone. Example: transposition 3 and keyTone 1 give shown 2.
  const long shown = st.transposition - st.keyTone;
  // last is clamped to the last stored index, and lineAt gives nullptr outside 1..last, so the
  // header lookups past the end read nothing.
  const long last = std::min<long>(song.eventCount, static_cast<long>(song.events.size()) - 1);
  auto lineAt = [&](long i) -> const song::Event* { return i >= 1 && i <= last ? &song.at(i) : nullptr; };

  std::string text = m(kMsgSignatures);
  long firstPhrase = 2;
  for (; firstPhrase < last && song.at(firstPhrase).kind != "FR"; ++firstPhrase) {
    const song::Event& e = song.at(firstPhrase);
    if (e.kind == "FArm") text += song::signatureText(song::Armat(e.velocity, shown)) + "   ";
  }
  // A song never sent to the transposition panel has no soloist's key name
  // yet: it is named from the key in force.
  const std::string soloKey = st.soloKeyName.empty() ? m(song::keyNameMessage(st.keyTone)) : st.soloKeyName;
  text += kCrLf + m(kMsgTransposition) + std::to_string(st.transposition) + kCrLf + m(kMsgSoloKeyIs) + soloKey + kCrLf +
          kCrLf;

  // The song file gives the melody's range on the two lines after its first
  // phrase marker.
  const song::Event* marker = lineAt(firstPhrase);
  const song::Event* low = lineAt(firstPhrase + 1);
  const song::Event* high = lineAt(firstPhrase + 2);
  // Only the exact shape FR, FM, FM with those note bounds gives a range. Otherwise the text built
  // so far, signatures and transposition included, is replaced by the no-melody message.
  if (marker && marker->kind == "FR" && low && low->kind == "FM" && high && high->kind == "FM" && low->note <= 126 &&
      high->note > 1) {
    // Only the melody octave applies here; the header has no accompaniment range.
    const long octave = 12L * st.melodyOctave;
    text += m(kMsgMelodyLowest) + noteText(low->note + shown + octave, flats) + kCrLf + m(kMsgMelodyHighest) +
            noteText(high->note + shown + octave, flats);
  } else {
    text = m(kMsgNoMelody);
  }

  // Note-on and note-off lines both count: a note played once counts twice.
  Count accomp, melody;
  for (long i = std::max<long>(song.sectionStartOr0(2), 1); i <= last; ++i) {
    const song::Event& e = song.at(i);
    Count* count = nullptr;
    long octave = 0;
    if (isAccompNote(e.kind.code())) {
      count = &accomp;
      octave = st.accompOctave;
    } else if (isMelodyNote(e.kind.code())) {
      count = &melody;
      octave = st.melodyOctave;
    }
    if (!count) continue;
    // Example: note 60, transposition -2, octave 1 gives 70. Notes outside
    // kLowestCounted..kHighestCounted are dropped and never reach the range or outside counts.
    const long sounding = e.note + st.transposition + 12 * octave;
    if (sounding >= kLowestCounted && sounding <= kHighestCounted) ++count->times[sounding];
  }
  // Both parts share the organ's upper bound, but each has its own lower bound.
  accomp.finish(kOrganAccompLowest, kOrganHighest);
  melody.finish(kOrganMelodyLowest, kOrganHighest);

  // With no accompaniment only a message is added, yet both outside lines still follow, with zero
  // counts.
  if (accomp.times.empty()) {
    text += kCrLf + m(kMsgNoAccomp);
  } else {
    text += std::string(kCrLf) + kCrLf + m(kMsgAccompLowest) + noteText(accomp.times.begin()->first, flats) + kCrLf +
            m(kMsgAccompHighest) + noteText(accomp.times.rbegin()->first, flats);
  }
  text += std::string(kCrLf) + kCrLf + m(kMsgOrgan) + kCrLf + kCrLf + outside(m, accomp, kMsgAccompOutside) + kCrLf +
          kCrLf + outside(m, melody, kMsgMelodyOutside);

  // The second field feeds lblTranspoOctave.
  return {text, m(kMsgOctaveAccpt) + std::to_string(st.accompOctave) + kCrLf + m(kMsgOctaveMelody) +
                    std::to_string(st.melodyOctave)};
}

// List entries are offset by kLowestTransposition; with no selection (negative index) the key of
// tone 0 is named.
std::string IndiquerTon(app::Session& s) {
  const int index = s.view().listIndex("lstListe");
  return s.messages(index < 0 ? song::keyNameMessage(0) : song::keyNameMessage(index + static_cast<int>(kLowestTransposition)));
}

// ---------------------------------------------------------------------------

TessituraScreen::TessituraScreen(app::Session& session) : s_(session) {
  // Each chained handler returns false when the screen state is not kTessitura and true once it
  // has acted.
  s_.screens.add(app::screen::kTessitura, this);
  auto& ev = s_.events;
  auto here = [this] { return s_.screen.screenState == app::screen::kTessitura; };
  ev.chain("cmdHelpDefault", ControlEvent::Click, [this, here](EventArgs&) {
    if (!here()) return false;
    shiftOctave(+1);
    return true;
  });
  ev.chain("cmdInstruments", ControlEvent::Click, [this, here](EventArgs&) {
    if (!here()) return false;
    shiftOctave(-1);
    return true;
  });
  // The two check boxes choose one part: ticking one clears the other.
  for (const auto& [box, other] : {std::pair{"chkVeloTout", "chkVeloMax"}, std::pair{"chkVeloMax", "chkVeloTout"}}) {
    ev.chain(box, ControlEvent::Click, [this, here, box, other](EventArgs&) {
      if (!here()) return false;
      // Unticking a box leaves both clear, and then the octave buttons do nothing.
      if (s_.view().isChecked(box)) s_.view().setChecked(other, false);
      return true;
    });
  }
}

TessituraScreen::~TessituraScreen() {
  s_.screens.remove(this);
  for (const char* c : {"cmdHelpDefault", "cmdInstruments", "chkVeloTout", "chkVeloMax"}) {
    s_.events.off(c, ControlEvent::Click);
  }
}

void TessituraScreen::refresh() {
  auto& s = s_;
  // Without a flatNames callback, notes are named with flats off.
  const Tessitura t = AfficherTessiture(s.song, s.settings, s.messages, flatNames && flatNames());
  s.view().setText("lblTessiture", t.summary);
  s.view().setText("lblTranspoOctave", t.octaves);
}

void TessituraScreen::open() {
  auto& s = s_;
  auto& v = s.view();
  s.shell.keyboards.keyboardsSkipShow = true;
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);

  v.setGeometry("lblTessiture", 500, 500, 3400, 4800);
  v.setFontSize("lblTessiture", kFontPoints);
  v.setVisible("lblTessiture", true);
  refresh();
  v.setForeColor("Frame1", base::colours::kRed);
  v.setText("Frame1", s.messages(kMsgTitle));

  struct Button {
    const char* name;
    int top, width, height, message;
  };
  // All five buttons sit at left 4000, stacked downward by their tops.
  for (const Button& b : {Button{"cmdOK", 500, 1500, 500, kMsgClose}, Button{"cmdTriAuteur", 1200, 1500, 500, kMsgSemitoneUp},
                          Button{"cmdTriTitre", 1900, 1500, 500, kMsgSemitoneDown},
                          Button{"cmdHelpDefault", 2600, 1300, 1000, kMsgOctaveUp},
                          Button{"cmdInstruments", 3700, 1300, 900, kMsgOctaveDown}}) {
    v.setGeometry(b.name, 4000, b.top, b.width, b.height);
    v.setText(b.name, s.messages(b.message));
    v.setFontBold(b.name, true);
    v.setFontSize(b.name, kFontPoints);
    v.setVisible(b.name, true);
    v.setEnabled(b.name, true);
  }
  // OK is both default and cancel button, so Enter and Escape both close.
  v.setDefaultButton("cmdOK");
  v.setCancelButton("cmdOK");
  // Beside the octave buttons, the part they shift; the melody at first.
  const int boxLeft = 4000 + 1300 + 100;
  v.setGeometry("chkVeloTout", boxLeft, 3200, 600, 400);
  v.setGeometry("chkVeloMax", boxLeft, 3900, 600, 400);
  v.setText("chkVeloTout", kMelodyBox);
  v.setText("chkVeloMax", s.messages(kMsgAccpt));
  for (const char* box : {"chkVeloTout", "chkVeloMax"}) {
    v.setFontSize(box, kFontPoints);
    v.setVisible(box, true);
    v.setEnabled(box, true);
  }
  // The melody box starts ticked, so the octave buttons shift the melody until the other box is
  // chosen.
  v.setChecked("chkVeloTout", true);
  v.setChecked("chkVeloMax", false);
  v.setGeometry("lblTranspoOctave", 4000, 4800, 1900, 400);
  v.setFontBold("lblTranspoOctave", true);
  v.setFontSize("lblTranspoOctave", kFontPoints);
  v.setVisible("lblTranspoOctave", true);

  app::Frame2Invisible(s);
  v.setText("Frame2", s.messages(kMsgHelpTitle));
  v.setFontSize("lblTempo", kFontPoints);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setText("lblTempo", s.messages.lines({kMsgHelp1, kMsgHelp2, kMsgHelp3}) + kCrLf + kCrLf + s.messages(kMsgHelpLegend));
  v.setVisible("lblTempo", true);

  // A score on screen makes room for the summary, and comes back at the close.
  if (v.isVisible("cmdJpeg")) {
    s.events.raise("cmdJpeg", ControlEvent::Click);
    scoreHiddenForTessitura_ = true;
    v.setEnabled("cmdJpegCachee", false);
  }
  // The state is set after the layout, and the chained handlers act only from here on.
  s.screen.screenState = app::screen::kTessitura;
  v.setEnabled("mnuLangue", false);
  app::Traduire(s);
  v.setFocus("cmdOK");
}

void TessituraScreen::transpose(long step) {
  auto& s = s_;
  const long next = s.settings.transposition + step;
  // Out of range, the transposition is left unchanged and nothing is marked dirty. Example: at
  // kHighestTransposition, +1 only beeps.
  if (next > kHighestTransposition || next < kLowestTransposition) {
    s.view().beep();
    return;
  }
  s.settings.transposition = next;
  s.settings.songSettingsDirty = true;
  refresh();
}

// Matches the captions set in open: cmdTriAuteur is the semitone up, cmdTriTitre the semitone
// down.
void TessituraScreen::cmdTriAuteur() { transpose(+1); }
void TessituraScreen::cmdTriTitre() { transpose(-1); }

void TessituraScreen::shiftOctave(int step) {
  auto& s = s_;
  // The melody box wins when both are ticked; with neither ticked, nothing changes and the
  // settings stay clean.
  if (s.view().isChecked("chkVeloTout")) {
    s.settings.melodyOctave += step;
  } else if (s.view().isChecked("chkVeloMax")) {
    s.settings.accompOctave += step;
  } else {
    return;
  }
  s.settings.songSettingsDirty = true;
  refresh();
}

void TessituraScreen::cmdOK() {
  auto& s = s_;
  auto& v = s.view();
  app::Cacher(s);
  app::Photo(s);
  app::EnableFrame4(s);
  app::EnableMenu(s);
  // open gave cmdOK the close caption, so it gets back "OK" here.
  v.setText("cmdOK", "OK");
  v.setCancelButton("");
  if (scoreHiddenForTessitura_) {
    s.events.raise("cmdJpegCachee", ControlEvent::Click);
    scoreHiddenForTessitura_ = false;
    v.setEnabled("cmdJpegCachee", true);
  }
  // The performance state is restored last, after the layout and the score.
  s.screen.screenState = app::screen::kPerformance;
  v.setFocus("cmdPlay");
}

}  // namespace lyravo::control::keyboard
