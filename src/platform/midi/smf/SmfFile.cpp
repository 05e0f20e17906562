/*
 * Turns Standard MIDI File bytes into tracks of events with absolute times, and builds such bytes
 * from short messages timed in milliseconds. Reading runs parseSmf, then readHeader and
 * ChunkWalker, then parseTrack for each track chunk, then applyTempoMap, which stamps milliseconds
 * on each event once every track is parsed; readSmf only loads a file's bytes into parseSmf.
 * Writing runs the other way: trackChunkBody builds each track body (meta events at time 0,
 * delta-timed messages, end of track), and smfBytes wraps the bodies in MThd and MTrk chunks.
 * writeSmfBytes and writeSmfFormat0 hand the result to files::writeFileDurably.
 */
#include "platform/midi/smf/SmfFile.h"

#include "platform/files/DurableWrite.h"
#include "platform/midi/smf/SmfReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace lyravo::smf {

namespace {

constexpr int kTicksPerBeat = 500;
constexpr std::uint32_t kMicrosPerBeat = 500000;  // 120 beats per minute: 1 tick = 1 ms

// Builds a failed result whose file stays empty, so callers must check ok() before they use the
// file.
SmfReadResult fail(SmfError e, std::string msg) {
  SmfReadResult r;
  r.error = e;
  r.message = std::move(msg);
  return r;
}

// Decodes one track chunk into events with absolute ticks. It stops at End or at the first
// end-of-track meta, so any bytes after that meta are ignored. Any status other than Ok ends the
// read with an error, so nothing after a damaged byte is kept. Each delta is added to the running
// tick: deltas 0, 96 and 96 give ticks 0, 96 and 192.
SmfError parseTrack(Bytes bytes, SmfTrack& track, int trackNo, std::string& msg) {
  TrackReader reader(bytes);
  TrackEvent e;
  long tick = 0;
  const std::string where = "track " + std::to_string(trackNo) + ": ";
  for (;;) {
    switch (reader.next(e)) {
      case ReadStatus::End:
        return SmfError::kNone;
      case ReadStatus::Truncated:
      case ReadStatus::Overlong:
        msg = where + "an event runs past the end";
        return SmfError::kTruncated;
      case ReadStatus::Damaged:
        msg = where + "a data byte where a status byte was needed, or a status byte inside a message";
        return SmfError::kBadEvent;
      case ReadStatus::Ok:
        break;
    }
    tick += static_cast<long>(e.delta);
    SmfEvent ev;
    ev.tick = tick;
    ev.status = e.status;
    ev.metaType = e.metaType;
    // Meta and sysex payloads are copied out because TrackEvent::payload is a span into the input
    // bytes, and the result must not depend on them.
    if (e.isMeta() || e.isSysex()) {
      ev.data.assign(e.payload.begin(), e.payload.end());
    } else {
      // Only the data bytes that the status has are kept, so a program change stores one byte and
      // data2() then reads 0.
      if (e.dataCount >= 1) ev.data.push_back(e.data1);
      if (e.dataCount >= 2) ev.data.push_back(e.data2);
    }
    track.events.push_back(std::move(ev));
    // The end-of-track event is pushed before the return, so a track that parses this way ends
    // with it.
    if (e.isEndOfTrack()) return SmfError::kNone;
  }
}

// Fills SmfEvent::ms from the tempo changes of every track (the tempo map of a
// format 1 file lives in its first track, but any track may carry one).
void applyTempoMap(SmfFile& file) {
  // Tempos from all tracks are collected before any time is asked, since TempoMap builds its
  // segments on the first msAt. A tempo meta without exactly three payload bytes is skipped. The
  // three bytes are read big-endian, so 07 A1 20 adds 500000 microseconds per quarter.
  TempoMap map(file.division);
  for (const auto& t : file.tracks)
    for (const auto& e : t.events)
      if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3)
        map.add(e.tick, (std::uint32_t{e.data[0]} << 16) | (std::uint32_t{e.data[1]} << 8) | e.data[2]);
  // The second pass stamps every event in every track from the one merged map.
  for (auto& t : file.tracks)
    for (auto& e : t.events) e.ms = map.msAt(e.tick);
}

// Writes the low `bytes` bytes of v, most significant first; higher bits are dropped, so
// putBe(out, 0x1234, 1) writes 0x34.
void putBe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Seven-bit groups go into buf least significant first, with the high bit set on every group but
// the lowest. They are pushed in reverse, so the most significant group comes first and only the
// last byte lacks the high bit. For example, 200 becomes 0x81 0x48. Five bytes hold any 32-bit
// value.
void putVlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

// Only a header at offset 0 is accepted, because scan is off. The loop ends at the declared track
// count or when no MTrk chunk is left, so a file with fewer tracks than it declares still parses.
// nextTrack passes over chunks of other kinds. A track cut short by the end of the data fails the
// whole read.
SmfReadResult parseSmf(const std::vector<std::uint8_t>& bytes) {
  const Bytes data(bytes.data(), bytes.size());
  SmfHeader header;
  switch (readHeader(data, false, header)) {
    case ReadStatus::Ok:
      break;
    case ReadStatus::End:
      return fail(SmfError::kNotSmf, "not a Standard MIDI File (no MThd header)");
    default:
      return fail(SmfError::kTruncated, "header is cut short");
  }
  SmfReadResult r;
  r.file.format = header.format;
  r.file.division = header.division;
  ChunkWalker chunks(data, header.chunksBegin);
  Chunk chunk;
  for (int i = 0; i < header.trackCount && chunks.nextTrack(chunk); ++i) {
    if (chunk.cut) return fail(SmfError::kTruncated, "track " + std::to_string(i) + " runs past the end");
    SmfTrack track;
    std::string msg;
    const SmfError e = parseTrack(chunk.data, track, i, msg);
    if (e != SmfError::kNone) return fail(e, msg);
    r.file.tracks.push_back(std::move(track));
  }
  // Tempo changes can sit in any track, so times are filled in only after all tracks are read.
  applyTempoMap(r.file);
  return r;
}

// Loads the whole file into memory and then parses it. The bad() check catches a read error after
// a successful open; reaching end of file is not an error.
SmfReadResult readSmf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(SmfError::kCannotOpen, "cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(SmfError::kCannotOpen, "cannot read " + path);
  return parseSmf(bytes);
}

namespace {

// The events of one track chunk after `head` (meta events at time 0), ending
// with its end-of-track.
// `tickOf` turns a message's milliseconds into the file's ticks; without
// it a tick is a millisecond.
std::vector<std::uint8_t> trackChunkBody(std::vector<std::uint8_t> head, const std::vector<TimedMessage>& messages,
                                         const std::function<long(long)>& tickOf = {}) {
  // The head is moved in and the events are appended after it. Messages whose status has no
  // short-message form are dropped.
  std::vector<std::uint8_t> track = std::move(head);
  track.reserve(track.size() + 8 + messages.size() * 4);
  long last = 0;
  for (const auto& m : messages) {
    const int n = shortMessageDataBytes(m.status);
    if (n < 0) continue;  // not storable as a short message in a track
    // Times never go back, so deltas stay non-negative and negative times count as 0. Messages at
    // 10, 5 and 20 ms get deltas 10, 0 and 10.
    const long t = std::max(last, tickOf ? tickOf(m.ms) : m.ms);
    putVlq(track, static_cast<std::uint32_t>(t - last));
    last = t;
    track.push_back(m.status);
    // Data bytes are masked to seven bits, so a value of 0x80 or more can never read back as a
    // status byte.
    if (n >= 1) track.push_back(m.data1 & 0x7F);
    if (n >= 2) track.push_back(m.data2 & 0x7F);
  }
  // The closing end-of-track meta, at delta 0.
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  return track;
}

// A set-tempo meta at delta 0, with the tempo in three big-endian bytes.
void putTempo(std::vector<std::uint8_t>& track, std::uint32_t microsPerBeat) {
  track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
  putBe(track, microsPerBeat, 3);
}

// A track-name meta at delta 0 with a variable-length size. An empty name writes nothing.
void putTrackName(std::vector<std::uint8_t>& track, const std::string& name) {
  if (name.empty()) return;
  track.insert(track.end(), {0x00, 0xFF, 0x03});
  putVlq(track, static_cast<std::uint32_t>(name.size()));
  track.insert(track.end(), name.begin(), name.end());
}

// Writes an MThd of length 6 with format, track count and division in two bytes each, then each
// body under MTrk with its 4-byte size. putBe cuts each value to its field width.
std::vector<std::uint8_t> smfBytes(int format, int division, const std::vector<std::vector<std::uint8_t>>& tracks) {
  std::vector<std::uint8_t> out;
  out.insert(out.end(), {'M', 'T', 'h', 'd'});
  putBe(out, 6, 4);
  putBe(out, static_cast<std::uint32_t>(format), 2);
  putBe(out, static_cast<std::uint32_t>(tracks.size()), 2);
  putBe(out, static_cast<std::uint32_t>(division), 2);
  for (const auto& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBe(out, static_cast<std::uint32_t>(t.size()), 4);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> buildSmfFormat0(const std::vector<TimedMessage>& messages) {
  // Tempo first, so that ticks read back as milliseconds.
  std::vector<std::uint8_t> head;
  putTempo(head, kMicrosPerBeat);
  // With the default tickOf, message milliseconds are written as ticks unchanged.
  return smfBytes(0, kTicksPerBeat, {trackChunkBody(std::move(head), messages)});
}

// Clamping msPerBeat to 1..0x7FFF keeps it in the 15 bits of a positive division. With msPerBeat
// 600, the file says 600 ticks and 600000 microseconds per quarter, so one tick is 1000
// microseconds.
std::vector<std::uint8_t> buildSmfFormat1(const std::vector<SmfTrackOut>& tracks, int msPerBeat,
                                          const std::string& title) {
  constexpr int kMicrosPerMs = 1000;
  msPerBeat = std::clamp(msPerBeat, 1, 0x7FFF);
  std::vector<std::vector<std::uint8_t>> chunks;
  std::vector<std::uint8_t> tempo;
  putTrackName(tempo, title);
  putTempo(tempo, static_cast<std::uint32_t>(msPerBeat * kMicrosPerMs));
  // With an empty message list, the tempo track gets only its end of track after the title and
  // tempo.
  chunks.push_back(trackChunkBody(std::move(tempo), {}));
  for (const SmfTrackOut& t : tracks) {
    std::vector<std::uint8_t> head;
    putTrackName(head, t.name);
    chunks.push_back(trackChunkBody(std::move(head), t.messages));
  }
  return smfBytes(1, msPerBeat, chunks);
}

namespace {

constexpr std::uint32_t kLargestMicrosPerQuarter = 0xFFFFFF;  // three bytes
constexpr std::uint8_t kClocksPerClick = 24;                  // a click each quarter
constexpr std::uint8_t kThirtySecondsPerQuarter = 8;

// Milliseconds to ticks along a tempo map: each change starts a stretch at
// the tick its time falls on, and a time within a stretch is rounded to
// the nearest tick of its tempo.
class TickRuler {
 public:
  // Tempos are sorted by time, with ties kept in their given order. Each tempo is placed at the
  // tick that the stretches before it give its time, which is why tickOf is called while
  // stretches_ is still growing. Negative times count as 0, tempos are clamped to 1..0xFFFFFF, and
  // a tempo at 0 ms replaces the default stretch. Example at division 960: a change to 250000 at
  // 1000 ms lands on tick 1000*1000*960/500000 = 1920.
  TickRuler(int division, std::vector<SmfTempoOut> tempos) : division_(division) {
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.ms < b.ms; });
    stretches_.push_back({0, 0, smf::TempoMap::kDefaultMicrosPerQuarter});
    for (const SmfTempoOut& t : tempos) {
      const long ms = std::max(0L, t.ms);
      const std::uint32_t us = std::clamp<std::uint32_t>(t.microsPerQuarter, 1, kLargestMicrosPerQuarter);
      const long tick = tickOf(ms);
      if (stretches_.back().ms == ms) stretches_.back() = {ms, tick, us};  // the last at one time holds
      else stretches_.push_back({ms, tick, us});
    }
  }
  long tickOf(long ms) const {
    ms = std::max(0L, ms);
    // The first stretch starts at 0: there is always one at or before `ms`.
    const auto after = std::upper_bound(stretches_.begin(), stretches_.end(), ms,
                                        [](long m, const Stretch& x) { return m < x.ms; });
    const Stretch& at = *std::prev(after);
    // Continuing the example, 1500 ms is 500 ms into the stretch that starts at tick 1920. That
    // adds 500*1000*960/250000 = 1920 ticks, giving tick 3840.
    const double ticks = static_cast<double>(ms - at.ms) * 1000.0 * division_ / at.us;
    return at.tick + std::lround(ticks);
  }
  struct Stretch {
    long ms;
    long tick;
    std::uint32_t us;
  };
  const std::vector<Stretch>& stretches() const { return stretches_; }

 private:
  int division_;
  std::vector<Stretch> stretches_;
};

// Returns the exponent of the largest power of two not above value, capped at 7. For example, 8
// gives 3, 6 gives 2, and anything below 2 gives 0.
int powerOfTwo(int value) {
  int p = 0;
  while ((1 << (p + 1)) <= value && p < 7) ++p;
  return p;
}

}  // namespace

// Every stretch of the ruler becomes a set-tempo meta, including the opening 500000 one when no
// tempo is given at 0 ms. Each signature is placed at the tick of its time. The other tracks
// convert their times through the same ruler, so messages and tempo changes agree on ticks.
std::vector<std::uint8_t> buildSmfFormat1(const std::vector<SmfTrackOut>& tracks, const SmfMapOut& map,
                                          const std::string& title) {
  // The division is clamped to fit the 15 bits of a positive division.
  const int division = std::clamp(map.division, 1, 0x7FFF);
  const TickRuler ruler(division, map.tempos);
  // The tempo track's meta events at their ticks, the tempos before the
  // signatures at one tick.
  struct Meta {
    long tick;
    std::vector<std::uint8_t> bytes;  // from the 0xFF on
  };
  std::vector<Meta> metas;
  for (const auto& s : ruler.stretches()) {
    std::vector<std::uint8_t> b{0xFF, 0x51, 0x03};
    putBe(b, s.us, 3);
    metas.push_back({s.tick, std::move(b)});
  }
  for (const SmfSignatureOut& sig : map.signatures) {
    // Beats are clamped to 1..0x7F and beatUnit becomes its exponent, so 6/8 writes 6 and 3.
    metas.push_back({ruler.tickOf(std::max(0L, sig.ms)),
                     {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(std::clamp(sig.beats, 1, 0x7F)),
                      static_cast<std::uint8_t>(powerOfTwo(sig.beatUnit)), kClocksPerClick, kThirtySecondsPerQuarter}});
  }
  // The stable sort keeps the tempos, pushed first, ahead of signatures at the same tick. The
  // deltas below need the ticks in order to stay non-negative.
  std::stable_sort(metas.begin(), metas.end(), [](const Meta& a, const Meta& b) { return a.tick < b.tick; });
  std::vector<std::uint8_t> first;
  putTrackName(first, title);
  long last = 0;
  for (const Meta& m : metas) {
    putVlq(first, static_cast<std::uint32_t>(m.tick - last));
    last = m.tick;
    first.insert(first.end(), m.bytes.begin(), m.bytes.end());
  }
  first.insert(first.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<std::vector<std::uint8_t>> chunks;
  chunks.push_back(std::move(first));
  // The lambda holds ruler by reference; ruler lives until the function returns.
  const auto tickOf = [&ruler](long ms) { return ruler.tickOf(ms); };
  for (const SmfTrackOut& t : tracks) {
    std::vector<std::uint8_t> head;
    putTrackName(head, t.name);
    chunks.push_back(trackChunkBody(std::move(head), t.messages, tickOf));
  }
  return smfBytes(1, division, chunks);
}

// Passes an empty name predicate, where writeSmfFormat0 passes one.
SmfError writeSmfBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* why) {
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return files::writeFileDurably(path, data, {}, why) ? SmfError::kNone : SmfError::kCannotOpen;
}

SmfError writeSmfFormat0(const std::string& path, const std::vector<TimedMessage>& messages, std::string* why) {
  const auto bytes = buildSmfFormat0(messages);
  // Leftovers of this name or of an earlier recording are removed.
  const std::string name = std::filesystem::path(path).filename().string();
  // Matches the target's own file name, or any name that starts with the recorder's
  // seven-character prefix and ends in .mid.
  const auto ourRecording = [&name](std::string_view n) {
    return n == name || (n.substr(0, 7) == "lyravo-" && n.size() > 4 && n.substr(n.size() - 4) == ".mid");
  };
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return files::writeFileDurably(path, data, ourRecording, why) ? SmfError::kNone : SmfError::kCannotOpen;
}

}  // namespace lyravo::smf
