#include "control/render/Export.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "app/Session.h"
#include "base/Text.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/MidiStatus.h"
#include "platform/midi/fluidsynth/FluidRenderer.h"
#include "platform/timer/virtual/VirtualTimer.h"
#include "playback/MidiOutput.h"
#include "song/Song.h"

namespace lyravo::control::render {

namespace {

constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr long kMinuteMs = 60000;
// The WAV rendering takes about as long as playing the song on the virtual
// clock: each gets half the progress bar.
constexpr double kPlayShareOfWav = 0.5;
constexpr int kMsgOverTheSong = 871;    // the chosen file is the song that is open
constexpr int kMsgNeverEnds = 872;      // the performance does not end: nothing written

bool isNoteOff(const Performed& p) {
  return (p.status & 0xF0) == kNoteOff || ((p.status & 0xF0) == kNoteOn && p.data2 == 0);
}

long msOf(const Performed& p) { return p.us <= 0 ? 0 : static_cast<long>(p.us / 1000); }

}  // namespace

ExportKind exportKindOf(const std::string& path) {
  const std::string ext = base::lowerAscii(std::filesystem::path(path).extension().string());
  if (ext == ".mid" || ext == ".midi") return ExportKind::kMidi;
  if (ext == ".wav") return ExportKind::kWav;
  return ExportKind::kUnknown;
}

std::vector<smf::SmfTrackOut> performanceTracks(const std::vector<Performed>& performed,
                                                const std::vector<std::string>& deviceNames) {
  std::map<int, smf::SmfTrackOut> byDevice;
  std::map<int, std::map<int, int>> sounding;  // device -> (channel * 128 + note) -> count
  for (const Performed& p : performed) {
    if (p.status < 0x80 || p.status >= 0xF0) continue;
    const int key = (p.status & 0x0F) * 128 + (p.data1 & 0x7F);
    if (isNoteOff(p)) {
      int& count = sounding[p.device][key];
      if (count == 0) continue;  // not sounding: nothing to release
      --count;
    } else if ((p.status & 0xF0) == kNoteOn) {
      ++sounding[p.device][key];
    }
    smf::SmfTrackOut& t = byDevice[p.device];
    if (t.name.empty()) {
      t.name = p.device < static_cast<int>(deviceNames.size()) ? deviceNames[static_cast<std::size_t>(p.device)]
                                                                : "Device " + std::to_string(p.device + 1);
    }
    t.messages.push_back({msOf(p), static_cast<std::uint8_t>(p.status), static_cast<std::uint8_t>(p.data1 & 0x7F),
                          static_cast<std::uint8_t>(p.data2 & 0x7F)});
  }
  std::vector<smf::SmfTrackOut> tracks;
  for (auto& [device, t] : byDevice) {
    const long end = t.messages.empty() ? 0 : t.messages.back().ms;
    for (const auto& [key, count] : sounding[device]) {
      for (int i = 0; i < count; ++i) {
        t.messages.push_back({end, static_cast<std::uint8_t>(kNoteOff | (key / 128)), static_cast<std::uint8_t>(key % 128), 0});
      }
    }
    tracks.push_back(std::move(t));
  }
  return tracks;
}

int msPerBeatOf(long songTempo) {
  if (songTempo <= 0) songTempo = 120;
  return static_cast<int>(std::clamp<long>((kMinuteMs + songTempo / 2) / songTempo, 1, 0x7FFF));
}

std::vector<std::uint8_t> performanceSmf(const std::vector<Performed>& performed,
                                         const std::vector<std::string>& deviceNames, int msPerBeat,
                                         const std::string& title) {
  return smf::buildSmfFormat1(performanceTracks(performed, deviceNames), msPerBeat, title);
}

namespace {

// The tempo panel's value at which the song plays as written.
constexpr double kWrittenTempo = 120.0;
// Ticks a quarter of an export that carries the song's tempo map: fine
// enough that a note comes back within a millisecond at any usual tempo.
constexpr int kTicksPerQuarter = 960;

// Where the performance reached a time as written: the line of each note-on
// gives its written time (the delays before it, a time signature's delay
// being no time) and the time the note left; between two such anchors the
// time goes evenly, before the first and after the last at the panel's
// tempo.
class PlayedTimes {
 public:
  PlayedTimes(const app::Session& s, const std::vector<Performed>& performed) {
    const song::Song& song = s.song;
    std::vector<long> written(static_cast<std::size_t>(song.eventCount) + 2, 0);
    for (long i = 1; i <= song.eventCount; ++i) {
      const song::Event& e = song.at(i);
      written[static_cast<std::size_t>(i + 1)] = written[static_cast<std::size_t>(i)] + (e.kind == "FMes" ? 0 : e.delay);
    }
    scale_ = s.settings.songTempo > 0 ? kWrittenTempo / static_cast<double>(s.settings.songTempo) : 1.0;
    for (const Performed& p : performed) {
      if ((p.status & 0xF0) != kNoteOn || p.data2 == 0 || p.line < 1 || p.line > song.eventCount) continue;
      const double w = static_cast<double>(written[static_cast<std::size_t>(p.line)]);
      const double ms = static_cast<double>(p.us) / 1000.0;
      // Anchors go forward in both times; a line played again is left out.
      if (!anchors_.empty() && (w <= anchors_.back().written || ms < anchors_.back().played)) continue;
      anchors_.push_back({w, ms});
    }
  }
  // The milliseconds of the performance at a time as written.
  long playedMs(long writtenMs) const {
    const auto w = static_cast<double>(writtenMs);
    if (anchors_.empty()) return std::lround(w * scale_);
    const auto after = std::upper_bound(anchors_.begin(), anchors_.end(), w,
                                        [](double x, const Anchor& a) { return x < a.written; });
    double ms;
    if (after == anchors_.begin()) {
      ms = after->played - (after->written - w) * scale_;
    } else if (after == anchors_.end()) {
      ms = anchors_.back().played + (w - anchors_.back().written) * scale_;
    } else {
      const Anchor& a = *std::prev(after);
      ms = a.played + (w - a.written) * (after->played - a.played) / (after->written - a.written);
    }
    return std::max(0L, std::lround(ms));
  }
  // The panel's tempo stretches or shrinks every written tempo.
  double scale() const { return scale_; }

 private:
  struct Anchor {
    double written;
    double played;
  };
  std::vector<Anchor> anchors_;
  double scale_ = 1.0;
};

}  // namespace

smf::SmfMapOut performedTempoMap(const app::Session& session, const std::vector<Performed>& performed) {
  smf::SmfMapOut map;
  map.division = kTicksPerQuarter;
  const PlayedTimes times(session, performed);
  for (const song::WrittenTempo& t : session.song.writtenTempos) {
    const double us = std::round(static_cast<double>(t.microsPerQuarter) * times.scale());
    map.tempos.push_back({times.playedMs(t.ms), static_cast<std::uint32_t>(std::max(1.0, us))});
  }
  for (const song::WrittenSignature& sig : session.song.writtenSignatures) {
    map.signatures.push_back({times.playedMs(sig.ms), sig.beats, sig.beatUnit});
  }
  return map;
}

std::vector<std::uint8_t> songSmf(const app::Session& session, const std::vector<Performed>& performed,
                                  const std::vector<std::string>& deviceNames, const std::string& title) {
  if (session.song.writtenTempos.empty()) {
    return performanceSmf(performed, deviceNames, msPerBeatOf(session.settings.songTempo), title);
  }
  return smf::buildSmfFormat1(performanceTracks(performed, deviceNames), performedTempoMap(session, performed), title);
}

bool renderWav(const std::vector<Performed>& performed, const std::string& path, std::string& error,
               const std::function<bool(double fraction)>& progress) {
  midi::FluidRenderer renderer;
  if (!renderer.begin(path)) {
    error = renderer.error();
    return false;
  }
  const double total = performed.empty() ? 1.0 : static_cast<double>(performed.size());
  for (std::size_t i = 0; i < performed.size(); ++i) {
    const Performed& p = performed[i];
    if (!renderer.send(msOf(p), p.status, p.data1, p.data2)) {
      error = renderer.error();
      return false;
    }
    if (progress && i % 64 == 0 && !progress(static_cast<double>(i) / total)) return false;  // the file goes
  }
  if (!renderer.finish()) {
    error = renderer.error();
    return false;
  }
  return true;
}

std::string suggestedExportPath(const song::Song& song, const std::string& folder) {
  std::string name(base::trimBlanks(song.title));
  if (name.empty()) name = std::filesystem::path(song.fileName).stem().string();
  if (name.empty()) name = "Lyravo";
  // A title may hold characters a file name cannot.
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') c = '-';
  }
  return (std::filesystem::path(folder) / (name + kExportSuffix + ".mid")).string();
}

bool isLoadedSongFile(const song::Song& song, const std::string& path) {
  if (song.fileName.empty() || path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::equivalent(song.fileName, path, ec)) return true;
  // Not there (any more): the same name is the same file.
  return std::filesystem::weakly_canonical(song.fileName, ec) == std::filesystem::weakly_canonical(path, ec);
}

ExportResult exportPerformance(const app::Session& live, const std::string& path,
                               const std::function<bool(double fraction)>& progress) {
  ExportResult result;
  const ExportKind kind = exportKindOf(path);
  if (kind == ExportKind::kUnknown) {
    result.error = path;
    return result;
  }
  if (isLoadedSongFile(live.song, path)) {
    result.error = live.messages(kMsgOverTheSong);
    return result;
  }
  // A session of its own, on the virtual clock, whose devices carry the
  // names of the live ones: the routing finds the same device indexes.
  std::vector<std::string> names;
  for (int i = 0, n = live.platform.devices.count(); i < n; ++i) names.push_back(live.platform.devices.name(i));
  RecordingDevices devices(names);
  timer::VirtualTimer clock;
  audio::NullWavePlayer wave;
  app::View view;
  app::Session s({devices, clock, wave, view});
  s.song = live.song;
  s.settings = live.settings;
  s.app = live.app;
  s.messages = live.messages;
  s.routing = live.routing;
  s.shell = live.shell;

  Performance performance(s, devices, [&clock] { return static_cast<long long>(clock.nowMs()) * 1000; });
  performance.prepare();
  const double playShare = kind == ExportKind::kWav ? kPlayShareOfWav : 1.0;
  const double lengthMs = std::max(1L, songLengthMs(s, s.song.currentLine));
  RenderOptions options;
  if (progress) {
    options.progress = [&](long playedMs) { return progress(playShare * std::min(1.0, playedMs / lengthMs)); };
  }
  const RenderEnd end = performance.runVirtual(clock, options);
  if (end == RenderEnd::kCancelled) {
    result.cancelled = true;
    return result;
  }
  if (end == RenderEnd::kStuck) {
    result.error = live.messages(kMsgNeverEnds);
    return result;
  }

  const auto& performed = performance.performed();
  const bool anyNote = std::any_of(performed.begin(), performed.end(), [](const Performed& m) {
    return (m.status & 0xF0) == midi::kNoteOn && m.data2 > 0;
  });
  if (!anyNote) {
    result.noNote = true;
    return result;
  }

  if (kind == ExportKind::kMidi) {
    const std::string title = std::filesystem::path(live.song.songName).filename().string();
    const auto bytes = songSmf(s, performance.performed(), names, title);
    if (smf::writeSmfBytes(path, bytes, &result.error) != smf::SmfError::kNone) {
      if (result.error.empty()) result.error = path;
      return result;
    }
  } else {
    bool cancelled = false;
    auto wavProgress = [&](double fraction) {
      cancelled = progress && !progress(playShare + (1.0 - playShare) * fraction);
      return !cancelled;
    };
    if (!renderWav(performance.performed(), path, result.error, wavProgress)) {
      result.cancelled = cancelled;
      if (cancelled) result.error.clear();
      else if (result.error.empty()) result.error = path;
      return result;
    }
  }
  if (progress) progress(1.0);
  result.ok = true;
  return result;
}

}  // namespace lyravo::control::render
