#include "control/synth/LatencyCompensation.h"

#include <algorithm>

#include "app/Session.h"
#include "synth/Latency.h"

namespace lyravo::control::synth {

namespace {

using lyravo::synth::LatencyInput;

// One synthesizer playing both parts answers both at the same speed.
bool oneSynthesizer(const app::Session& s) {
  return s.app.twoSynthRouting && s.app.deviceFA == s.app.staffDevice[0];
}

}  // namespace

void AppliquerDifferencelatence(app::Session& s) {
  auto& song = s.song;
  auto& st = s.settings;
  // The shifts are counted in the actual delays, which every caller has
  // brought up to date with the tempos (and which the lists do not change).
  LatencyInput input;
  input.twoSynthRouting = s.app.twoSynthRouting;
  input.channelLayout = st.channelLayout;
  input.synthLatencyMs = oneSynthesizer(s) ? 0 : st.synthLatencyMs;
  input.routing = &s.routing;
  const long inForce = lyravo::synth::buildLatencySubEvents(song, input);
  if (!s.app.twoSynthRouting) st.synthLatencyMs = inForce;
  song.currentLine = std::max(song.currentLine, song.sectionStartOr0(2));
  lyravo::synth::buildLatencyDisplayShifts(song, inForce);
  // The pedal actions follow the shifted notes.
  if (inForce != 0) song::call(s.loadHooks.AjusterDureePed, s);
}

bool latencyStartShift(app::Session& s) {
  auto& st = s.settings;
  if (!s.app.twoSynthRouting || st.synthLatencyMs >= 0) return false;
  if (!song::twoChannels(st.channelLayout)) return false;
  if (s.routing.deviceFAName == s.routing.staffDeviceName(0)) return false;
  if (song::accompanimentOnly(st.playMode.code())) return false;
  auto& song = s.song;
  const lyravo::synth::PreRoll p = lyravo::synth::startPreRoll(song, song.currentLine, st.synthLatencyMs);
  if (!p.active) return false;
  song.currentLine = p.startLine;
  // The scheduler counts the phrase marker again when it passes it.
  song.currentSection = std::max(song.currentSection - 1, 2);
  return true;
}

void installLatencyCompensation(app::Session& s) {
  s.loadHooks.AppliquerDifferencelatence = [](app::Session& session) { AppliquerDifferencelatence(session); };
  s.keyHooks.latencyStartShift = [&s] { return latencyStartShift(s); };
}

void uninstallLatencyCompensation(app::Session& s) {
  s.loadHooks.AppliquerDifferencelatence = nullptr;
  s.keyHooks.latencyStartShift = nullptr;
}

}  // namespace lyravo::control::synth
