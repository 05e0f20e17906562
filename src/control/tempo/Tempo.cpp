#include "control/tempo/Tempo.h"

#include <cmath>

#include "app/Panels.h"
#include "app/Pictures.h"
#include "app/Session.h"
#include "app/LoadHooks.h"
#include "base/TimeOfDay.h"
#include "song/SongTable.h"

namespace lyravo::control::tempo {

namespace {

bool isLongEnd(long mark) { return mark == 112 || mark == 222 || mark == 312 || mark == 322; }

// The nearest earlier line with a timing entry (positive flashMark), or 0.
long previousTiming(const song::Song& song, long i) {
  for (long n = i - 1; n >= 1; --n) {
    if (song.at(n).flashMark > 0) return n;
  }
  return 0;
}

void clearSwitchedOffFlashes(song::Song& song) {
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).flashMark != -2) continue;
    if (long n = previousTiming(song, i); n > 0) {
      song.at(n).flashMark = 0;
      song.at(i).flashMark = 0;
    }
  }
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).flashMark != -1) continue;
    if (long n = previousTiming(song, i); n > 0) {
      song.at(n).flashMark = 0;
      song.at(i).flashMark = -5;
    }
  }
}

// One walk over the table computes every actual delay: the written delay,
// scaled by the general tempo, then by the local tempo in force. Returns whether any line carries a cue mark,
// so that a song without cues skips the cue passes.
bool applyTempos(song::Song& song, long songTempo, long from) {
  // A tempo of 0 or less cannot be played; such a value leaves the written
  // durations as they are rather than dividing by it.
  const bool general = songTempo != 120 && songTempo > 0;
  long running = 120;
  bool cues = false;
  for (long i = 1; i <= song.eventCount; ++i) {
    song::Event& e = song.at(i);
    cues = cues || e.flashMark != 0;
    long d = e.kind == "FMes" ? 0 : e.delay;
    if (i >= from) {
      if (general && d >= 1) d = d * 120 / songTempo;
      if (e.localTempo != 0) running = std::labs(e.localTempo);
      if (d >= 1) d = d * 120 / running;
    }
    e.delayMs = d;
  }
  return cues;
}

void timeFlashes(song::Song& song, long reactionTimeMs, long from) {
  // A cue right after the end of a Long passage cannot be timed from the
  // passage, whose length the musician decides: it is dropped.
  for (long i = 1; i <= song.eventCount; ++i) {
    if (song.at(i).flashMark != -5) continue;
    long sum = 0;
    for (long j = i - 1; j >= 1; --j) {
      sum += song.at(j).delayMs;
      if (isLongEnd(song.at(j).longEndMark)) {
        song.at(i).flashMark = 0;
        break;
      }
      if (sum > reactionTimeMs) break;
    }
  }
  const long stop = std::max(song.sectionStartOr0(2), 1L);
  for (long i = from; i <= song.eventCount; ++i) {
    if (song.at(i).flashMark != -5) continue;
    song.at(i).flashMark = -1;
    if (i - 1 < 1) continue;
    long sum = 0;
    long j = i - 1;
    for (;; --j) {
      if (song.at(j).kind != "FMes") sum += song.at(j).delay;
      if (sum >= reactionTimeMs || j <= stop) break;
    }
    song.at(j).flashMark = sum - reactionTimeMs;
  }
}

}  // namespace

void computeActualDelays(song::Song& song, long songTempo, long reactionTimeMs) {
  if (song.eventCount < 1) return;
  if (song.at(1).localTempo == 0) song.at(1).localTempo = 120;
  const long from = std::max(song.sectionStartOr0(1), 1L);
  // Clearing the cues that were switched off reads no delay, so it may
  // follow the tempo walk; timing the cues needs the new delays.
  if (applyTempos(song, songTempo, from)) {
    clearSwitchedOffFlashes(song);
    timeFlashes(song, reactionTimeMs, from);
  }
}

void DureeReelle(app::Session& session) {
  computeActualDelays(session.song, session.settings.songTempo, session.settings.reactionTimeMs);
  DureeTotaleSong(session);
}

void RallNegatif(song::Song& song, long& first, long& end, long& startValue, long& endValue) {
  if (first < 1 || end > song.eventCount || first >= end) return;
  long total = 0;
  for (long i = first; i < end; ++i) total += song.at(i).delayMs;
  if (total < 1) return;
  const double s = static_cast<double>(total);
  long a = song.at(first).delayMs;
  for (long i = first + 1; i < end; ++i) {
    song::Event& e = song.at(i);
    if (e.delayMs < 1) continue;
    if (startValue < endValue) {
      e.localTempo = -static_cast<long>(std::trunc(a / s * (endValue - startValue) + startValue));
    } else if (endValue < startValue) {
      e.localTempo = -(static_cast<long>(std::trunc((startValue - endValue) * (s - a) / s)) + endValue);
    } else {
      e.localTempo = 0;
    }
    a += e.delayMs;
  }
}

long secondsUpTo(const song::Song& song, long lastLine) {
  long long sum = 0;
  const long last = std::min(lastLine, song.eventCount);
  for (long i = std::max(song.sectionStartOr0(1), 1L); i <= last; ++i) {
    if (song.at(i).delayMs > 0) sum += song.at(i).delayMs;
  }
  if (sum == 0) return 0;
  if (sum <= 1000) return 1;
  return static_cast<long>(std::nearbyint(static_cast<double>(sum) / 1000.0));
}

std::string chronoText(double seconds) {
  if (seconds < 0) seconds = 0;
  // Hours and minutes are taken from rounded values, the seconds part is
  // what remains, cut to its integer part.
  const long hours = static_cast<long>(std::nearbyint(seconds)) / 3600;
  const long minutes = static_cast<long>(std::nearbyint(seconds - hours * 3600.0)) / 60;
  long rest = static_cast<long>(std::trunc(seconds - hours * 3600.0 - minutes * 60.0));
  if (rest < 0) rest = 0;
  auto two = [](long v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  return two(hours) + ":" + two(minutes) + ":" + two(rest);
}

void DureeTotaleSong(app::Session& session) {
  auto& c = session.song.chrono;
  c.chronoSeconds = secondsUpTo(session.song, session.song.eventCount);
  c.chronoShowTotal = true;
  c.chronoShowLocal = false;
  AfficherChronometre(session);
}

void DureeLocaleSong(app::Session& session) {
  auto& c = session.song.chrono;
  c.chronoSeconds = secondsUpTo(session.song, session.song.currentLine);
  c.chronoShowLocal = true;
  c.chronoShowTotal = false;
  AfficherChronometre(session);
}

void DureeSongFR(app::Session& session) {
  session.song.chrono.chronoPositionSeconds = secondsUpTo(session.song, session.song.currentLine);
}

void AfficherChronometre(app::Session& session) {
  AfficherChronometre(session, session.timeOfDay().secondsSinceMidnight());
}

void AfficherChronometre(app::Session& session, double nowSeconds) {
  auto& c = session.song.chrono;
  // The running time counts from the start of play: with nothing playing and
  // no duration asked for (a position refreshed outside play), the label
  // keeps what it shows; there is no start to count from.
  if (!c.chronoShowTotal && !c.chronoShowLocal && !c.chronoShowStopped && !session.screen.isPlaying) return;
  double seconds = 0;
  if (c.chronoShowTotal || c.chronoShowLocal) {
    seconds = static_cast<double>(c.chronoSeconds);
  } else if (c.chronoShowStopped) {
    seconds = static_cast<double>(c.chronoPositionSeconds);
  } else {
    seconds = base::secondsFrom(c.playStartSeconds, nowSeconds) + static_cast<double>(c.chronoPositionSeconds);
  }
  const std::string text = chronoText(seconds);
  std::string second;
  if (c.chronoShowTotal) {
    c.chronoShowTotal = false;
    c.chronoTotalText = text;
    second = "00:00:00";
  } else {
    if (c.chronoShowLocal) c.chronoShowLocal = false;
    else c.chronoShowStopped = false;
    second = text;
  }
  session.view().setText("lblChronometre", c.chronoTotalText + "\r\n" + second);
}

void AppliquerTempoGeneral(app::Session& session, long tempo) {
  auto& hooks = session.loadHooks;
  session.settings.songTempo = tempo;
  if (session.song.imported()) {
    DureeReelle(session);
  } else {
    song::call(hooks.StockerDureePedFix, session);
    DureeReelle(session);
    if (session.settings.synthLatencyMs != 0) song::call(hooks.AppliquerDifferencelatence, session);
    song::call(hooks.RemettreDansDureePedFix, session);
    song::call(hooks.AjusterDureePed, session);
  }
  session.view().setText("lblTempo", std::to_string(tempo));
  app::Cacher(session);
  app::EnableFrame4(session);
  app::EnableMenu(session);
  app::Photo(session);
  session.view().setFocus("cmdPlay");
  session.settings.songSettingsDirty = true;
}

}  // namespace lyravo::control::tempo
