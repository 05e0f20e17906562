#include "control/song/MusicianPartDialog.h"

#include <string>

#include "app/Captions.h"
#include "app/Panels.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "control/song/LoadPipeline.h"
#include "i18n/SharedMessages.h"
#include "app/PositionDisplay.h"
#include "base/Text.h"
#include "song/MidiParts.h"
#include "song/MusicXml.h"
#include "song/Pitch.h"

namespace lyravo::song {

namespace {

namespace screen = app::screen;
using i18n::kMsgCancel;

constexpr int kMsgPartTitle = 1207;  // "Quelle partie jouez-vous ou chantez-vous ?"
constexpr int kMsgPartHelp = 1208;   // what the choice changes
constexpr int kMsgNoPart = 1209;     // "aucune (tout en accompagnement)"
constexpr int kMsgNotes = 1210;      // "notes"
constexpr int kMsgWhichVerse = 1032; // "Quel couplet chantez-vous ? ..."
constexpr int kMsgVerseTitle = 1033; // "Couplet"

constexpr double kListFontSize = 11;
constexpr double kHelpFontSize = 9;

// The French name of a note ("Do5", "Sib4"): the first name Noteke gives.
std::string frenchNoteName(int note) {
  const std::string both = Noteke(note, false);
  const std::size_t start = both.find_first_not_of(' ');
  return both.substr(start, 7 - start);
}

// "2. Flute - Flute, Do5-Sol6, 120 notes"; the instrument is left out when
// the part is named after it.
std::string partLine(const app::Session& s, std::size_t index, const MidiPart& p) {
  const std::string instrument = defaultPartName(p.channel, p.program);
  std::string line = std::to_string(index + 1) + ". " + p.name;
  if (instrument != p.name) line += " - " + instrument;
  if (p.notes > 0) line += ", " + frenchNoteName(p.lowest) + "-" + frenchNoteName(p.highest);
  line += ", " + std::to_string(p.notes) + " " + s.messages(kMsgNotes);
  return line;
}

}  // namespace

MusicianPartDialog::MusicianPartDialog(app::Session& session) : s_(session) {
  s_.screens.add(screen::kMusicianPart, this);
  s_.loadHooks.askMusicianPart = [this](app::Session&) { open(); };
}

MusicianPartDialog::~MusicianPartDialog() {
  s_.screens.remove(this);
  s_.loadHooks.askMusicianPart = nullptr;
}

void MusicianPartDialog::open() {
  auto& s = s_;
  auto& v = s.view();
  const Song& song = s.song;
  if (song.midiParts.empty()) return;
  // The question takes the score's place (it comes back when the question
  // is answered).
  call(s.loadHooks.forgetScore, s);
  app::Cacher(s);
  app::Frame2Invisible(s);
  app::DisableMenu(s);
  app::DisableFrame2(s);
  app::DisableFrame4(s);
  // The frame may have been left hidden (a suite's song, the keyboards):
  // the question must be seen to be answered.
  v.setVisible("Frame1", true);
  v.setForeColor("Frame1", base::colours::kRed);
  v.setText("Frame1", s.messages(kMsgPartTitle));
  v.clearList("lstListe");
  for (std::size_t i = 0; i < song.midiParts.size(); ++i) v.addListItem("lstListe", partLine(s, i, song.midiParts[i]));
  v.addListItem("lstListe", s.messages(kMsgNoPart));
  v.setFontBold("lstListe", false);
  v.setFontSize("lstListe", kListFontSize);
  v.setGeometry("lstListe", 100, 300, 5800, 2600);
  v.setEnabled("lstListe", true);
  v.setVisible("lstListe", true);
  v.setGeometry("cmdOK", 100, 3050, 1500, 500);
  v.setText("cmdOK", "OK");
  v.setEnabled("cmdOK", true);
  v.setVisible("cmdOK", true);
  v.setDefaultButton("cmdOK");
  v.setGeometry("cmdOK1", 1800, 3050, 1500, 500);
  v.setText("cmdOK1", s.messages(kMsgCancel));
  v.setEnabled("cmdOK1", true);
  v.setVisible("cmdOK1", true);
  v.setCancelButton("cmdOK1");
  v.setGeometry("lblTessiture", 100, 3700, 5800, 1600);
  v.setFontSize("lblTessiture", kHelpFontSize);
  v.setText("lblTessiture", s.messages(kMsgPartHelp));
  v.setVisible("lblTessiture", true);
  v.setEnabled("mnuLangue", false);
  s.screen.screenState = screen::kMusicianPart;
  // The proposed part, or "none" (the last line) when the import proposes none.
  const int proposed = song.preselectedPart == kNoPart ? static_cast<int>(song.midiParts.size())
                                                        : song.preselectedPart - 1;
  v.setListIndex("lstListe", proposed);
  v.setFocus("lstListe");
}

void MusicianPartDialog::cmdOK() {
  auto& s = s_;
  const int line = s.view().listIndex("lstListe");
  if (line < 0) return;
  // The line after the parts is "none": chooseMusicianPart takes any number
  // that names no part as none.
  chooseMusicianPart(s.song, line + 1);
  // What was worked out from the melody as the file opened is worked out again.
  call(s.loadHooks.CalculerAccentTrille, s);
  // The part with words of several verses: which verse is sung.
  Song& song = s.song;
  if (song.verses > 1 && song.musicianPart != kNoPart && song.musicianPart == song.preselectedPart) {
    const std::string typed = s.view().inputBox(s.messages(kMsgWhichVerse) + " (0 - " + std::to_string(song.verses) + ")",
                                                s.messages(kMsgVerseTitle), std::to_string(song.verse));
    const long verse = base::leadingNumber(typed);
    if (!base::trimBlanks(typed).empty() && verse >= kFirstVerse && verse <= song.verses && verse != song.verse) {
      song.verse = static_cast<int>(verse);
      close();
      // Another verse's words sit on other lines: the score is read again,
      // keeping the part chosen.
      RechargerSong(s);
      return;
    }
  }
  close();
}

void MusicianPartDialog::cmdOK1() { close(); }

void MusicianPartDialog::close() {
  auto& s = s_;
  s.view().setEnabled("mnuLangue", true);
  app::restorePerformanceScreen(s);
  // The question took the place of the score: it shows again (or, for a
  // score engraved meanwhile, for the first time).
  call(s.loadHooks.OuvrirSco, s);
  app::PointAJour(s);
}

}  // namespace lyravo::song
