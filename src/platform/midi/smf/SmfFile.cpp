#include "platform/midi/smf/SmfFile.h"

#include "platform/files/DurableWrite.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

namespace lyravo::smf {

namespace {

constexpr int kTicksPerBeat = 500;
constexpr std::uint32_t kMicrosPerBeat = 500000;  // 120 beats per minute: 1 tick = 1 ms

// Reads big-endian fields and variable-length quantities, never past `end`.
class Cursor {
 public:
  Cursor(const std::uint8_t* p, const std::uint8_t* end) : p_(p), end_(end) {}
  bool atEnd() const { return p_ >= end_; }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
  const std::uint8_t* pos() const { return p_; }

  bool u8(std::uint8_t& v) {
    if (atEnd()) return false;
    v = *p_++;
    return true;
  }
  bool peek(std::uint8_t& v) const {
    if (atEnd()) return false;
    v = *p_;
    return true;
  }
  bool be(int bytes, std::uint32_t& v) {
    if (left() < static_cast<std::size_t>(bytes)) return false;
    v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | *p_++;
    return true;
  }
  // A variable-length quantity has at most 4 bytes.
  bool vlq(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!u8(b)) return false;
      v = (v << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
  bool bytes(std::size_t n, std::vector<std::uint8_t>& out) {
    if (left() < n) return false;
    out.assign(p_, p_ + n);
    p_ += n;
    return true;
  }
  void skip(std::size_t n) { p_ += std::min(n, left()); }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

SmfReadResult fail(SmfError e, std::string msg) {
  SmfReadResult r;
  r.error = e;
  r.message = std::move(msg);
  return r;
}

SmfError parseTrack(Cursor c, SmfTrack& track, int trackNo, std::string& msg) {
  long tick = 0;
  std::uint8_t running = 0;
  while (!c.atEnd()) {
    std::uint32_t delta;
    if (!c.vlq(delta)) {
      msg = "track " + std::to_string(trackNo) + ": delta time runs past the end";
      return SmfError::kTruncated;
    }
    tick += static_cast<long>(delta);
    SmfEvent ev;
    ev.tick = tick;
    std::uint8_t first;
    if (!c.peek(first)) {
      msg = "track " + std::to_string(trackNo) + ": event missing after delta time";
      return SmfError::kTruncated;
    }
    if (first & 0x80) {
      c.u8(first);
      ev.status = first;
    } else if (running != 0) {
      ev.status = running;  // running status: the data byte is not consumed here
    } else {
      msg = "track " + std::to_string(trackNo) + ": data byte without a status";
      return SmfError::kBadEvent;
    }

    if (ev.status == 0xFF) {
      std::uint32_t len;
      if (!c.u8(ev.metaType) || !c.vlq(len) || !c.bytes(len, ev.data)) {
        msg = "track " + std::to_string(trackNo) + ": meta event runs past the end";
        return SmfError::kTruncated;
      }
      track.events.push_back(std::move(ev));
      if (track.events.back().metaType == 0x2F) break;  // end of track
      continue;
    }
    if (ev.status == 0xF0 || ev.status == 0xF7) {
      std::uint32_t len;
      if (!c.vlq(len) || !c.bytes(len, ev.data)) {
        msg = "track " + std::to_string(trackNo) + ": system exclusive runs past the end";
        return SmfError::kTruncated;
      }
      running = 0;  // system messages cancel running status
      track.events.push_back(std::move(ev));
      continue;
    }
    const int n = shortMessageDataBytes(ev.status);
    if (n < 0 || !c.bytes(static_cast<std::size_t>(n), ev.data)) {
      msg = "track " + std::to_string(trackNo) + ": message runs past the end";
      return SmfError::kTruncated;
    }
    if (ev.status < 0xF0) running = ev.status;
    track.events.push_back(std::move(ev));
  }
  return SmfError::kNone;
}

// Fills SmfEvent::ms from the tempo changes of every track (the tempo map of a
// format 1 file lives in its first track, but any track may carry one).
void applyTempoMap(SmfFile& file) {
  if (file.division < 0) {
    // SMPTE: -frames per second in the high byte, ticks per frame in the low one.
    const int fps = -static_cast<std::int8_t>((file.division >> 8) & 0xFF);
    const int perFrame = file.division & 0xFF;
    const double msPerTick = (fps > 0 && perFrame > 0) ? 1000.0 / (fps * perFrame) : 0.0;
    for (auto& t : file.tracks)
      for (auto& e : t.events) e.ms = static_cast<double>(e.tick) * msPerTick;
    return;
  }
  std::map<long, std::uint32_t> tempos;  // tick -> microseconds per beat; last one wins
  for (const auto& t : file.tracks)
    for (const auto& e : t.events)
      if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3)
        tempos[e.tick] = (std::uint32_t{e.data[0]} << 16) | (std::uint32_t{e.data[1]} << 8) | e.data[2];
  // Each tempo segment: its first tick, the time there, and its tempo.
  struct Segment {
    long tick;
    double ms;
    double usPerBeat;
  };
  const double division = file.division > 0 ? file.division : 1;
  std::vector<Segment> segments = {{0, 0.0, 500000.0}};  // 120 beats per minute until told otherwise
  for (const auto& [tick, tempo] : tempos) {
    const Segment& last = segments.back();
    const double ms = last.ms + static_cast<double>(tick - last.tick) * last.usPerBeat / division / 1000.0;
    if (tick == last.tick)
      segments.back().usPerBeat = tempo;
    else
      segments.push_back({tick, ms, static_cast<double>(tempo)});
  }
  for (auto& t : file.tracks) {
    for (auto& e : t.events) {
      auto it = std::upper_bound(segments.begin(), segments.end(), e.tick,
                                 [](long tick, const Segment& s) { return tick < s.tick; });
      const Segment& seg = *std::prev(it);
      e.ms = seg.ms + static_cast<double>(e.tick - seg.tick) * seg.usPerBeat / division / 1000.0;
    }
  }
}

void putBe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void putVlq(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buf[--n]);
}

}  // namespace

int shortMessageDataBytes(std::uint8_t status) {
  if (status < 0x80) return -1;
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 1;
    case 0xF0:
      break;
    default:
      return 2;
  }
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    case 0xF0:
    case 0xF7:
    case 0xFF:
      return -1;
    default:
      return 0;
  }
}

SmfReadResult parseSmf(const std::vector<std::uint8_t>& bytes) {
  Cursor c(bytes.data(), bytes.data() + bytes.size());
  std::vector<std::uint8_t> id;
  std::uint32_t headerLen, format, ntracks, division;
  if (!c.bytes(4, id) || std::string(id.begin(), id.end()) != "MThd")
    return fail(SmfError::kNotSmf, "not a Standard MIDI File (no MThd header)");
  if (!c.be(4, headerLen) || headerLen < 6 || !c.be(2, format) || !c.be(2, ntracks) || !c.be(2, division))
    return fail(SmfError::kTruncated, "header is cut short");
  c.skip(headerLen - 6);

  SmfReadResult r;
  r.file.format = static_cast<int>(format);
  r.file.division = static_cast<std::int16_t>(division);
  for (std::uint32_t i = 0; i < ntracks && !c.atEnd(); ++i) {
    std::uint32_t len;
    if (!c.bytes(4, id) || !c.be(4, len)) return fail(SmfError::kTruncated, "chunk header is cut short");
    if (len > c.left()) return fail(SmfError::kTruncated, "track " + std::to_string(i) + " runs past the end");
    if (std::string(id.begin(), id.end()) != "MTrk") {  // unknown chunks are skipped, as the format asks
      c.skip(len);
      --i;
      continue;
    }
    SmfTrack track;
    std::string msg;
    const SmfError e = parseTrack(Cursor(c.pos(), c.pos() + len), track, static_cast<int>(i), msg);
    if (e != SmfError::kNone) return fail(e, msg);
    r.file.tracks.push_back(std::move(track));
    c.skip(len);
  }
  applyTempoMap(r.file);
  return r;
}

SmfReadResult readSmf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(SmfError::kCannotOpen, "cannot open " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(SmfError::kCannotOpen, "cannot read " + path);
  return parseSmf(bytes);
}

std::vector<std::uint8_t> buildSmfFormat0(const std::vector<TimedMessage>& messages) {
  std::vector<std::uint8_t> track;
  track.reserve(16 + messages.size() * 4);
  // Tempo first, so that ticks read back as milliseconds.
  track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
  putBe(track, kMicrosPerBeat, 3);
  long last = 0;
  for (const auto& m : messages) {
    const int n = shortMessageDataBytes(m.status);
    if (n < 0) continue;  // not storable as a short message in a track
    const long t = std::max(last, m.ms);
    putVlq(track, static_cast<std::uint32_t>(t - last));
    last = t;
    track.push_back(m.status);
    if (n >= 1) track.push_back(m.data1 & 0x7F);
    if (n >= 2) track.push_back(m.data2 & 0x7F);
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

  std::vector<std::uint8_t> out;
  out.reserve(22 + track.size());
  out.insert(out.end(), {'M', 'T', 'h', 'd'});
  putBe(out, 6, 4);
  putBe(out, 0, 2);  // format 0
  putBe(out, 1, 2);  // one track
  putBe(out, kTicksPerBeat, 2);
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  putBe(out, static_cast<std::uint32_t>(track.size()), 4);
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

SmfError writeSmfFormat0(const std::string& path, const std::vector<TimedMessage>& messages) {
  const auto bytes = buildSmfFormat0(messages);
  // Written beside the target first, so that a failed write never leaves half
  // a file. Leftovers of this name or of an earlier recording are removed.
  const std::string name = std::filesystem::path(path).filename().string();
  const auto ourRecording = [&name](std::string_view n) {
    return n == name || (n.substr(0, 7) == "lyravo-" && n.size() > 4 && n.substr(n.size() - 4) == ".mid");
  };
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return files::writeFileDurably(path, data, ourRecording) ? SmfError::kNone : SmfError::kCannotOpen;
}

}  // namespace lyravo::smf
