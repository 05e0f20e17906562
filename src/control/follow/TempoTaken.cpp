/*
 * Writes the rates of a followed performance into the song's local tempos, measure by measure. It
 * first finds the tempo in force at each line, then writes the marks and scales the values inside
 * each measure. It then restores the tempo after the last measure played and recomputes the
 * durations.
 */
#include "control/follow/TempoTaken.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Session.h"
#include "control/tempo/Tempo.h"
#include "song/EventKind.h"

namespace lyravo::control::follow {

namespace {

// The tempo a line is played at when no line before it carries one.
constexpr long kWrittenTempo = 120;

// Rounds the product and clamps it to the local tempo limits: a tempo of 120 at rate 0.9 gives
// 108.
long scaled(long tempo, double rate) {
  const long value = std::lround(static_cast<double>(tempo) * rate);
  return std::clamp(value, tempo::kSlowestLocalTempo, tempo::kFastestLocalTempo);
}

}  // namespace

bool keepTakenTempos(app::Session& s, const std::vector<playback::follow::MeasureTempo>& tempos) {
  auto& song = s.song;
  if (tempos.empty() || song.eventCount < 1) return false;
  // The tempo in force at every line before anything changes.
  std::vector<long> inForce(static_cast<std::size_t>(song.eventCount) + 2, kWrittenTempo);
  long running = kWrittenTempo;
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).localTempo != 0) running = std::labs(song.at(i).localTempo);
    inForce[static_cast<std::size_t>(i)] = running;
  }
  // Where the measures played end: the next measure line, if any.
  long end = song.eventCount + 1;
  // Without a later measure start, end stays one past the last line and nothing is restored.
  for (long i = tempos.back().line + 1; i <= song.eventCount; ++i) {
    if (song::isMeasureStart(song.at(i).kind.code())) {
      end = i;
      break;
    }
  }
  for (std::size_t k = 0; k < tempos.size(); ++k) {
    const long from = tempos[k].line;
    const long to = k + 1 < tempos.size() ? tempos[k + 1].line : end;
    const double rate = tempos[k].rate;
    if (from < 1 || from > song.eventCount) continue;
    song.at(from).localTempo = static_cast<std::int32_t>(scaled(inForce[static_cast<std::size_t>(from)], rate));
    for (long i = from + 1; i < to && i <= song.eventCount; ++i) {
      auto& tempo = song.at(i).localTempo;
      if (tempo == 0) continue;
      const long value = scaled(std::labs(tempo), rate);
      // The sign is kept so that a ramp value stays a ramp.
      tempo = static_cast<std::int32_t>(tempo < 0 ? -value : value);
    }
  }
  if (end <= song.eventCount && song.at(end).localTempo == 0) {
    song.at(end).localTempo = static_cast<std::int32_t>(inForce[static_cast<std::size_t>(end)]);
  }
  tempo::DureeReelle(s);
  s.settings.songSettingsDirty = true;
  return true;
}

}  // namespace lyravo::control::follow
