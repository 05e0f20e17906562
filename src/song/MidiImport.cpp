#include "song/MidiImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <queue>
#include <system_error>
#include <vector>

#include "base/Text.h"
#include "platform/midi/smf/SmfReader.h"
#include "song/SongTable.h"

namespace lyravo::song {

namespace {

using smf::ReadStatus;

// Meta events the import reads.
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaTimeSignature = 0x58;
constexpr std::uint8_t kMetaKeySignature = 0x59;
// Controllers of channel 1 that become pedal lines, and their pedal numbers.
constexpr int kSustainController = 64, kSustainPedal = 1;
constexpr int kSoftController = 67, kSoftPedal = 3;
constexpr int kPedalDownFrom = 64;  // controller values from here on press the pedal
constexpr std::uint8_t kControlChangeChannel1 = 0xB0;
// A time signature's denominator is 2 to this power at most (1/128).
constexpr int kMaxDenominatorPower = 7;
// Release velocity of the notes still held when their track ends.
constexpr int kEndOfTrackRelease = 64;
constexpr int kHighestStaff = 100;
// Measures are marked every this many times songTempo (three beats), and
// every this many measures also starts a phrase.
constexpr long kMeasureUnits = 6;
constexpr int kMeasuresPerPhrase = 10;
constexpr long kFallbackSongTempo = 120;
// Units of eventDelay per millisecond for a file timed in SMPTE frames:
// such a file is given 500 units a beat at 120 beats per minute.
constexpr long kSmpteUnitsPerBeat = 500;
// The fixed head: its two melody lines and their delay (in units).
constexpr long kHeadDelayUnits = 120;
constexpr int kHeadHighNote = 127, kHeadHighVelocity = 60;
constexpr int kHeadLowNote = 1, kHeadLowVelocity = 64;
constexpr long kHeadLines = 4;
constexpr double kMsPerMinute = 60000.0;
constexpr double kTempo120 = 120.0;

enum class Kind : std::uint8_t { NoteOn, NoteOff, PedalDown, PedalUp, TimeSignature, KeySignature };

const char* kindText(Kind k) {
  switch (k) {
    case Kind::NoteOn: return "FA";
    case Kind::NoteOff: return "nFA";
    case Kind::PedalDown: return "Ped";
    case Kind::PedalUp: return "Ped*";
    case Kind::TimeSignature: return "FMes";
    case Kind::KeySignature: return "FArm";
  }
  return "";
}

// One line made from the file, at its absolute tick.
struct Line {
  long tick = 0;
  Kind kind = Kind::NoteOn;
  std::uint8_t note = 0;
  std::int16_t velocity = 0;  // a key signature's sharps (+) or flats (-)
  std::int16_t staff = 1;
  std::int16_t denominator = 0;  // time signatures
};

// A time or key signature of the first track of a format 1 file (its tempo
// map): it goes into the busiest track, in front of that track's first line
// at or after its time.
struct MapEntry {
  long tick = 0;
  Line line;
};

struct Reading {
  std::vector<std::vector<Line>> tracks;
  std::vector<MapEntry> tempoMapEntries;
  std::vector<std::pair<long, std::uint32_t>> tempos;
  long endTick = 0;
  long noteOns = 0;
  long events = 0;  // every event read whole, of any kind
  bool damaged = false;
  std::string reason;

  void damage(std::string why) {
    if (!damaged) reason = std::move(why);
    damaged = true;
  }
};

std::int16_t staffOfTrack(int track) { return static_cast<std::int16_t>(std::clamp(track, 1, kHighestStaff)); }

// One track chunk: its lines, its tempo changes and, in the tempo map of a
// format 1 file, its signatures.
void readTrack(smf::Bytes bytes, int track, bool tempoMap, Reading& r) {
  std::vector<Line>& lines = r.tracks.emplace_back();
  lines.reserve(bytes.size() / 4);
  std::array<long, 128> held{};
  const std::int16_t staff = staffOfTrack(track);
  const std::string where = "track " + std::to_string(track) + ": ";
  smf::TrackReader reader(bytes);
  smf::TrackEvent e;
  long tick = 0;
  bool ended = false;
  while (!ended) {
    const ReadStatus status = reader.next(e);
    if (status == ReadStatus::End) break;
    if (status == ReadStatus::Truncated) {
      r.damage(where + "an event runs past the end of the track");
      break;
    }
    if (status == ReadStatus::Overlong) {
      r.damage(where + "a variable-length number of more than four bytes");
      break;
    }
    if (status == ReadStatus::Damaged) {
      r.damage(where + "a status byte inside a message, or a data byte without a status");
      continue;
    }
    tick += static_cast<long>(e.delta);
    ++r.events;
    Line line;
    line.tick = tick;
    line.staff = staff;
    const std::uint8_t type = e.status & 0xF0;
    if (type == 0x90 || type == 0x80) {
      const std::uint8_t note = e.data1;
      if (type == 0x90 && e.data2 > 0) {
        line.kind = Kind::NoteOn;
        ++held[note];
        ++r.noteOns;
      } else if (type == 0x90 || held[note] > 0) {
        // A note-on of velocity 0 is always a note-off; a note-off only ends a held note.
        line.kind = Kind::NoteOff;
        if (held[note] > 0) --held[note];
      } else {
        continue;
      }
      line.note = note;
      line.velocity = e.data2;
      lines.push_back(line);
    } else if (e.status == kControlChangeChannel1 &&
               (e.data1 == kSustainController || e.data1 == kSoftController)) {
      line.kind = e.data2 >= kPedalDownFrom ? Kind::PedalDown : Kind::PedalUp;
      line.note = e.data1 == kSustainController ? kSustainPedal : kSoftPedal;
      line.velocity = e.data2;
      lines.push_back(line);
    } else if (e.isMeta()) {
      const smf::Bytes p = e.payload;
      if (e.metaType == kMetaEndOfTrack) {
        ended = true;
      } else if (e.metaType == kMetaTempo && p.size() >= 3) {
        const std::uint32_t us = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        if (us > 0) r.tempos.emplace_back(tick, us);
      } else if (e.metaType == kMetaTimeSignature && p.size() >= 2 && p[1] <= kMaxDenominatorPower) {
        line.kind = Kind::TimeSignature;
        line.velocity = p[0];
        line.denominator = static_cast<std::int16_t>(1 << p[1]);
        if (tempoMap) r.tempoMapEntries.push_back({tick, line});
        else lines.push_back(line);
      } else if (e.metaType == kMetaKeySignature && p.size() >= 1) {
        line.kind = Kind::KeySignature;
        line.velocity = static_cast<std::int8_t>(p[0]);
        if (tempoMap) r.tempoMapEntries.push_back({tick, line});
        else lines.push_back(line);
      }
    }
  }
  // Notes still held when the track ends are released there.
  for (int note = 0; note < 128; ++note) {
    for (long k = 0; k < held[static_cast<std::size_t>(note)]; ++k) {
      Line off;
      off.tick = tick;
      off.kind = Kind::NoteOff;
      off.note = static_cast<std::uint8_t>(note);
      off.velocity = kEndOfTrackRelease;
      off.staff = staff;
      lines.push_back(off);
    }
  }
  r.endTick = std::max(r.endTick, tick);
}

// The track with the most note-ons among tracks 1..; ties go to the lower
// number. Track 0 when it is the only one.
std::size_t busiestTrack(const Reading& r) {
  std::size_t best = 0;
  long most = -1;
  for (std::size_t t = 1; t < r.tracks.size(); ++t) {
    const long n = std::count_if(r.tracks[t].begin(), r.tracks[t].end(),
                                 [](const Line& l) { return l.kind == Kind::NoteOn; });
    if (n > most) {
      most = n;
      best = t;
    }
  }
  return best;
}

// The signatures of the tempo map go in front of the busiest track's first
// line at or after their time; those after its last line are dropped.
void insertTempoMap(Reading& r) {
  if (r.tempoMapEntries.empty() || r.tracks.empty()) return;
  std::vector<Line>& track = r.tracks[busiestTrack(r)];
  std::vector<Line> merged;
  merged.reserve(track.size() + r.tempoMapEntries.size());
  std::size_t e = 0;
  for (const Line& l : track) {
    while (e < r.tempoMapEntries.size() && r.tempoMapEntries[e].tick <= l.tick) {
      Line entry = r.tempoMapEntries[e++].line;
      entry.tick = l.tick;
      entry.staff = l.staff;
      merged.push_back(entry);
    }
    merged.push_back(l);
  }
  track = std::move(merged);
}

// Rounds to the nearest whole number, halves to even, as the delays of the
// song files are rounded.
long long roundEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

// One time-ordered sequence: at equal times the lower track first, and
// within a track the file's order.
std::vector<Line> mergeTracks(std::vector<std::vector<Line>>& tracks) {
  std::size_t total = 0;
  for (const auto& t : tracks) total += t.size();
  std::vector<Line> out;
  out.reserve(total);
  using Head = std::pair<long, std::size_t>;  // the tick of a track's next line, the track
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  std::vector<std::size_t> next(tracks.size(), 0);
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (!tracks[t].empty()) heads.emplace(tracks[t][0].tick, t);
  }
  while (!heads.empty()) {
    const std::size_t t = heads.top().second;
    heads.pop();
    out.push_back(tracks[t][next[t]]);
    if (++next[t] < tracks[t].size()) heads.emplace(tracks[t][next[t]].tick, t);
  }
  tracks.clear();
  return out;
}

// Where a line lies in time: in units of eventDelay and in milliseconds,
// each rounded from the exact time so that no error adds up.
struct Place {
  long long units = 0;
  long long ms = 0;
};

void build(Song& song, Reading& r, int division, MidiImportResult& result) {
  insertTempoMap(r);
  const std::vector<Line> lines = mergeTracks(r.tracks);

  smf::TempoMap tempo(division);
  for (const auto& [tick, us] : r.tempos) tempo.add(tick, us);
  // Units of eventDelay per millisecond: the file's ticks at 120 beats per minute.
  const bool smpte = division < 0;
  const double unitsPerBeat = smpte ? static_cast<double>(kSmpteUnitsPerBeat) : static_cast<double>(division);
  const double unitsPerMs = unitsPerBeat * kTempo120 / kMsPerMinute;
  long songTempo = smpte ? kSmpteUnitsPerBeat / 2 : static_cast<long>(roundEven(division / 2.0));
  if (songTempo == 0) songTempo = kFallbackSongTempo;
  result.songTempo = songTempo;
  smf::TempoMap::Walker walk(tempo);  // the lines come in time order
  auto placeAt = [&](long tick) {
    const double t = walk.msAt(tick);
    return Place{roundEven(t * unitsPerMs), roundEven(t)};
  };
  const long endTick = std::max(r.endTick, lines.empty() ? 0L : lines.back().tick);

  // Measure marks every 6 x songTempo units of time passed since the last
  // mark, on the first line at or past that time; every tenth mark also
  // starts a phrase. There are at most as many as measures in the song.
  const long measure = kMeasureUnits * songTempo;
  const double endMs = tempo.msAt(endTick);
  const auto measures = static_cast<long>(std::min<double>(static_cast<double>(lines.size()), endMs * unitsPerMs / static_cast<double>(measure) + 1));
  const long capacity = kHeadLines + 1 + static_cast<long>(lines.size()) + 2 * measures;
  resetEvents(song, 0, capacity);
  auto put = [&](const char* kind, int staff, long note, int velocity, long d, long dMs) -> long {
    Event& ev = song.events.emplace_back();
    ev.kind = kind;
    ev.staff = staff;
    ev.note = note;
    ev.velocity = velocity;
    ev.delay = d;
    ev.delayMs = dMs;
    ev.redirect = static_cast<long>(song.events.size()) - 1;
    return ev.redirect;
  };
  const long headMs = static_cast<long>(roundEven(static_cast<double>(kHeadDelayUnits) / unitsPerMs));
  put("FR", 1, 0, 0, 0, 0);
  put("FM", 1, kHeadHighNote, kHeadHighVelocity, kHeadDelayUnits, headMs);
  put("FM", 1, kHeadLowNote, kHeadLowVelocity, kHeadDelayUnits, headMs);
  put("FR", 1, 0, 0, 0, 0);
  // The lead-in line waits until the first line of the file. Each timed
  // line's delay is known when the next one is placed.
  long previous = put("", 1, 0, 0, 0, 0);
  Place previousPlace;
  auto time = [&](long line, const Place& p) {
    Event& e = song.at(previous);
    e.delay = static_cast<long>(p.units - previousPlace.units);
    e.delayMs = static_cast<long>(p.ms - previousPlace.ms);
    previous = line;
    previousPlace = p;
  };
  long long lastMark = 0;
  long marks = 0;
  int lowest = 127, highest = 0;
  for (const Line& l : lines) {
    const Place p = placeAt(l.tick);
    if (p.units - lastMark >= measure) {
      lastMark = p.units;
      time(put("F1E", 1, 0, 0, 0, 0), p);
      if (++marks % kMeasuresPerPhrase == 0) put("FR", 1, 0, 0, 0, 0);
    }
    if (l.kind == Kind::TimeSignature) {
      // A time signature takes no time: its delay holds the denominator.
      put(kindText(l.kind), l.staff, l.note, l.velocity, l.denominator, 0);
      continue;
    }
    time(put(kindText(l.kind), l.staff, l.note, l.velocity, 0, 0), p);
    if (l.kind == Kind::NoteOn && l.velocity > 0) {
      lowest = std::min<int>(lowest, l.velocity);
      highest = std::max<int>(highest, l.velocity);
    }
  }
  time(0, Place{roundEven(endMs * unitsPerMs), roundEven(endMs)});
  song.eventCount = static_cast<long>(song.events.size()) - 1;
  if (lowest == highest) highest = lowest + 1;
  song.songMidVelocityMin = lowest;
  song.songMidVelocityMax = highest;
  song.delayMsFromImport = true;
}

}  // namespace

bool isMidiFileName(std::string_view name) {
  return base::endsWithNoCase(name, ".mid") || base::endsWithNoCase(name, ".midi");
}

MidiImportResult importMidi(Song& song, std::span<const std::uint8_t> bytes) {
  MidiImportResult result;
  smf::SmfHeader header;
  switch (smf::readHeader(bytes, true, header)) {
    case ReadStatus::Ok:
      break;
    case ReadStatus::End:
      result.status = MidiImportStatus::NotMidi;
      result.reason = "no MThd header";
      return result;
    default:
      result.status = MidiImportStatus::Unreadable;
      result.reason = "the MThd header is cut short";
      return result;
  }
  result.format = header.format;
  if (header.format != 0 && header.format != 1) {
    result.status = MidiImportStatus::UnsupportedFormat;
    result.reason = "format " + std::to_string(header.format);
    return result;
  }
  if (header.division == 0) {
    result.status = MidiImportStatus::Unreadable;
    result.reason = "a division of 0 ticks per quarter note";
    return result;
  }
  if (header.division < 0 && !smf::isSmpteDivision(header.division)) {
    // Any other frame rate is no time code: read as one, a tick could last
    // a second and the song days.
    result.status = MidiImportStatus::Unreadable;
    result.reason = "a division that is no SMPTE time code";
    return result;
  }

  Reading r;
  smf::ChunkWalker chunks(bytes, header.chunksBegin);
  smf::Chunk chunk;
  int track = 0;
  while (track < header.trackCount && chunks.nextTrack(chunk)) {
    if (chunk.cut) r.damage("track " + std::to_string(track) + " runs past the end of the file");
    readTrack(chunk.data, track, header.format == 1 && track == 0, r);
    ++track;
  }
  if (track < header.trackCount) {
    r.damage("the header announces " + std::to_string(header.trackCount) + " tracks, the file holds " +
             std::to_string(track));
  }
  if (chunks.resynced()) r.damage("bytes between the chunks that are no chunk");
  if (track == 0 || (r.damaged && r.events == 0)) {
    // A header and nothing after it that reads as a track: no song at all,
    // so the musician is told it cannot be read instead of getting an empty
    // "damaged" song.
    result.status = MidiImportStatus::Unreadable;
    result.reason = track == 0 ? "no track chunk could be read" : "no event of any track could be read";
    return result;
  }
  result.tracksRead = track;
  result.noteOns = r.noteOns;
  build(song, r, header.division, result);
  result.status = r.damaged ? MidiImportStatus::Damaged : MidiImportStatus::Imported;
  result.reason = r.reason;
  return result;
}

MidiImportResult OuvrirFichierMidi(Song& song, const std::string& path) {
  MidiImportResult result;
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    result.reason = "cannot read " + path;
    return result;
  }
  if (size > kMaxMidiFileBytes) {
    result.reason = path + " is larger than any MIDI file the program reads";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    result.reason = "cannot read " + path;
    return result;
  }
  return importMidi(song, bytes);
}

}  // namespace lyravo::song
