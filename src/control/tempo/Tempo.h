#pragma once
// Actual durations from the nominal ones: the general tempo, the local tempo
// marks and ramps, the conductor cue timing, and the chronometer that shows
// the song's length and the position reached.
#include <string>

#include "song/Song.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::tempo {

// The general tempo a musician can ask for: 30 (slow) to 240 (fast), as the
// tempo panel tells; 120 plays the song as written.
constexpr long kSlowestTempo = 30;
constexpr long kFastestTempo = 240;
// The local tempos a line can carry (as the tempo editor lets them be typed).
constexpr long kSlowestLocalTempo = 10;
constexpr long kFastestLocalTempo = 240;

// The table-only part of DureeReelle: flash bookkeeping, eventDelayMs from
// eventDelay, songTempo and localTempo, cue timing. No display.
void computeActualDelays(song::Song& song, long songTempo, long reactionTimeMs);

// Recomputes every eventDelayMs and the cue timings, then DureeTotaleSong.
// DureeReelle: French "actual duration".
void DureeReelle(app::Session& session);

// Fills the ramp values (negative localTempo) between the tempo marks on
// lines `first` and `end`, proportionally to the actual time elapsed.
// RallNegatif: French "negative rall(entando)": a ramp is kept as negative local tempos.
void RallNegatif(song::Song& song, long& first, long& end, long& startValue, long& endValue);

// Sum of the positive eventDelayMs from sectionStart(1) to `lastLine`
// inclusive, in whole seconds as the chronometer counts them (nothing gives
// 0, so that the start of the song reads 00:00:00 however it is reached; up
// to one second gives 1; otherwise rounded, halves to even).
long secondsUpTo(const song::Song& song, long lastLine);
// hh:mm:ss, each part at least two digits.
std::string chronoText(double seconds);

// DureeTotaleSong: French "total song duration".
void DureeTotaleSong(app::Session& session);
// DureeLocaleSong / DureeSongFR: French "song duration up to the current line / up to the phrase".
void DureeLocaleSong(app::Session& session);
void DureeSongFR(app::Session& session);
// Writes the two lines of lblChronometre; while playing it counts from the
// time of day `nowSeconds` (seconds since midnight). Not playing, with no
// duration to show, it leaves the label as it is.
// AfficherChronometre: French "show the chronometer".
void AfficherChronometre(app::Session& session, double nowSeconds);
void AfficherChronometre(app::Session& session);

// The general tempo change: songTempo = tempo, delays recomputed (with the
// pedal marks kept relative to their measures for song files), lblTempo,
// panels restored, song marked as changed.
// AppliquerTempoGeneral: French "apply the general tempo".
void AppliquerTempoGeneral(app::Session& session, long tempo);

}  // namespace lyravo::control::tempo
