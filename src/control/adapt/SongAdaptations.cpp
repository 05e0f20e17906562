/*
 * Runs the song adaptations on the session's song from the musician's settings: separating close
 * notes, lengthening very short ones, marking trill accents and applying the Decap organ set-up.
 * The first three recompute the real duration through the tempo code when they changed or inserted
 * notes. connectSongAdaptations puts them in the loader's hooks, and disconnectSongAdaptations
 * empties those hooks.
 */
#include "control/adapt/SongAdaptations.h"

#include "adapt/notes/NoteLengths.h"
#include "adapt/organ/StaffDirectives.h"
#include "adapt/trills/TrillAccent.h"
#include "app/Session.h"
#include "control/tempo/Tempo.h"
#include "song/SongTable.h"

namespace lyravo::control::adapt {

namespace {


// The staff number of the piano's row in per-staff routing, 0 when none.
long pianoStaffNumber(const app::Session& s) {
  // pedalStaff indexes staffList, whose entry 0 is skipped: with a list of three entries, row 2
  // gives list[2], while row 0 or row 3 gives 0.
  const long row = s.app.pedalStaff;
  const auto& list = s.song.staffList;
  return row >= 1 && row < static_cast<long>(list.size()) ? list[static_cast<std::size_t>(row)] : 0;
}

}  // namespace

bool SeparerNotesProches(app::Session& s) {
  if (s.song.imported() || s.song.eventCount == 0) return false;
  // A false return leaves the separation pending for the song; an electronic piano needs none
  // unless organ mode is on.
  if (s.app.electronicPiano && !s.settings.organMode) return false;
  lyravo::adapt::notes::Separation cfg;
  cfg.gapMs = s.app.separateNotesValue;
  cfg.organ = s.settings.organMode;
  cfg.channelLayout = s.settings.channelLayout;
  cfg.twoSynthRouting = s.app.twoSynthRouting;
  const long piano = pianoStaffNumber(s);
  const auto& routing = s.routing;
  const long pianoRow = s.app.pedalStaff;
  const song::Song& song = s.song;
  // The first pass takes the piano's own staff, or any staff in the piano row's pedal group that
  // has a slot in the song; with no piano staff it takes none.
  cfg.firstPassStaff = [&routing, &song, piano, pianoRow](int staff) {
    return piano != 0 && (staff == piano || (pianoRow != 0 && routing.pedalGroup(staff) == pianoRow &&
                                             song::slotOfStaff(song, staff) != song::kNoSlot));
  };
  if (lyravo::adapt::notes::SeparerNotesProches(s.song, cfg) > 0) tempo::DureeReelle(s);
  return true;
}

int AllongerNotesCourtes(app::Session& s) {
  // A zero or negative value means no lengthening, and nothing changes.
  if (s.song.imported() || s.app.lengthenNotesValue <= 0) return 0;
  const int lengthened = lyravo::adapt::notes::AllongerNotesCourtes(s.song, s.app.lengthenNotesValue);
  if (lengthened > 0) tempo::DureeReelle(s);
  return lengthened;
}

void CalculerAccentTrille(app::Session& s) {
  if (s.song.eventCount == 0) return;
  // The marks only act while the accent is in use; turning it on computes them.
  if (!s.app.accentTrillsOn) {
    lyravo::adapt::trills::clearTrillMarks(s.song);
    return;
  }
  lyravo::adapt::trills::TrillSettings cfg;
  cfg.channelLayout = s.settings.channelLayout;
  cfg.twoSynthRouting = s.app.twoSynthRouting;
  // Always true here, since the off case returned above.
  cfg.allowLeadIn = s.app.accentTrillsOn;
  const long piano = pianoStaffNumber(s);
  const auto& routing = s.routing;
  cfg.pianoStaff = [&routing, piano](int staff) {
    return piano != 0 && routing.staffSide(staff) == routing.staffSide(piano) &&
           routing.staffChannel(staff) == routing.staffChannel(piano);
  };
  const auto result = lyravo::adapt::trills::CalculerAccentTrille(s.song, cfg);
  if (result.inserted) tempo::DureeReelle(s);
}

void AppliquerDecap(app::Session& s) { lyravo::adapt::organ::AppliquerDecap(s.song, s.app.twoSynthRouting); }

void connectSongAdaptations(app::Session& s) {
  auto& h = s.loadHooks;
  h.SeparerNotesProches = [](app::Session& x) { SeparerNotesProches(x); };
  h.AllongerNotesCourtes = [](app::Session& x) { AllongerNotesCourtes(x); };
  h.CalculerAccentTrille = [](app::Session& x) { CalculerAccentTrille(x); };
  h.AppliquerDecap = [](app::Session& x) { AppliquerDecap(x); };
}

void disconnectSongAdaptations(app::Session& s) {
  auto& h = s.loadHooks;
  h.SeparerNotesProches = nullptr;
  h.AllongerNotesCourtes = nullptr;
  h.CalculerAccentTrille = nullptr;
  h.AppliquerDecap = nullptr;
}

}  // namespace lyravo::control::adapt
