/*
 * Implements the low-level reading declared in SmfReader.h: bounded byte reads, the header, chunk
 * walking with recovery, track decoding one event at a time, and tick-to-millisecond conversion.
 * ChunkWalker hands each chunk's bytes to a TrackReader. The TrackReader keeps running status and
 * a pending interrupting status byte between calls, so next() must be called in order on one
 * reader. TempoMap gathers changes through add() and turns them into segments of constant
 * milliseconds per tick the first time a time is asked. Walker uses the same segments but
 * remembers where it last stood.
 */
#include "platform/midi/smf/SmfReader.h"

#include <algorithm>
#include <cstring>

namespace lyravo::smf {

namespace {

constexpr std::uint8_t kHeaderId[4] = {'M', 'T', 'h', 'd'};
constexpr std::uint8_t kTrackId[4] = {'M', 'T', 'r', 'k'};
constexpr std::size_t kChunkHead = 8;  // name and length
constexpr std::uint32_t kHeaderFields = 6;  // format, track count, division

// Offset of the next `id` at or after `from`; data.size() when there is none.
std::size_t find(Bytes data, std::size_t from, const std::uint8_t (&id)[4]) {
  // Checking from first keeps data.begin() + from in range. std::search yields end, and so
  // data.size(), when the id is missing.
  if (from >= data.size()) return data.size();
  const auto it = std::search(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(), id, id + 4);
  return static_cast<std::size_t>(it - data.begin());
}

// Accepts only bytes 0x20 to 0x7E. Any other byte at a chunk name is taken to mean the walk is
// misaligned.
bool printableName(const std::uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  }
  return true;
}

}  // namespace

// Shifts in seven bits per byte until a byte without the high bit, so 0x81 0x00 gives 128. Running
// out of data returns Truncated. A fourth byte that still has the high bit set returns Overlong,
// which keeps v within 28 bits.
ReadStatus ByteCursor::vlq(std::uint32_t& v) {
  v = 0;
  for (int i = 0; i < kMaxVlqBytes; ++i) {
    std::uint8_t b;
    if (!u8(b)) return ReadStatus::Truncated;
    v = (v << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return ReadStatus::Ok;
  }
  return ReadStatus::Overlong;
}

// For channel statuses, 0xC_ and 0xD_ take one data byte and the other kinds take two. For system
// statuses, 0xF1 and 0xF3 take one, 0xF2 takes two, sysex and meta give -1, and the remaining
// statuses take 0.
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

// Without scan, the magic must start at offset 0 or the result is End. A declared length below 6
// gives Truncated even when the bytes are there. The division is sign-extended from 16 bits, so
// 0xE728 becomes negative.
ReadStatus readHeader(Bytes data, bool scan, SmfHeader& header) {
  std::size_t at = 0;
  if (scan) {
    at = find(data, 0, kHeaderId);
  } else if (data.size() < 4 || !std::equal(kHeaderId, kHeaderId + 4, data.begin())) {
    return ReadStatus::End;
  }
  if (at >= data.size()) return ReadStatus::End;
  ByteCursor c(data.subspan(at + 4));
  std::uint32_t length = 0, format = 0, tracks = 0, division = 0;
  if (!c.be(4, length) || length < kHeaderFields || !c.be(2, format) || !c.be(2, tracks) || !c.be(2, division)) {
    return ReadStatus::Truncated;
  }
  header.format = static_cast<int>(format);
  header.trackCount = static_cast<int>(tracks);
  header.division = static_cast<std::int16_t>(static_cast<std::uint16_t>(division));
  // The header's own length says where the chunks begin; a longer header
  // (a later version of the format) keeps its extra fields to itself.
  const std::size_t begin = at + kChunkHead + length;
  // Clamping keeps chunksBegin a valid starting point for ChunkWalker when the declared length
  // overshoots the data.
  header.chunksBegin = std::min(begin, data.size());
  return ReadStatus::Ok;
}

// A full eight-byte chunk head must fit at pos_, or the walk ends. A length larger than what is
// left marks the chunk cut and gives it the remaining bytes. That also moves pos_ to the end, so
// no chunk follows a cut one.
bool ChunkWalker::next(Chunk& chunk) {
  if (pos_ + kChunkHead > data_.size()) {
    pos_ = data_.size();
    return false;
  }
  const std::uint8_t* p = data_.data() + pos_;
  if (!printableName(p)) {
    // Not a chunk: the lengths before were wrong. Go on at the next track.
    const std::size_t found = find(data_, pos_ + 1, kTrackId);
    resynced_ = true;
    if (found + kChunkHead > data_.size()) {
      pos_ = data_.size();
      return false;
    }
    pos_ = found;
    p = data_.data() + pos_;
  }
  std::memcpy(chunk.id, p, 4);
  ByteCursor c(data_.subspan(pos_ + 4, 4));
  // This cannot fail, because both paths above made sure eight head bytes are present.
  c.be(4, chunk.length);
  const std::size_t start = pos_ + kChunkHead;
  const std::size_t available = data_.size() - start;
  chunk.cut = chunk.length > available;
  const std::size_t size = chunk.cut ? available : chunk.length;
  chunk.data = data_.subspan(start, size);
  pos_ = start + size;
  return true;
}

bool ChunkWalker::nextTrack(Chunk& chunk) {
  while (next(chunk)) {
    if (chunk.isTrack()) return true;
  }
  return false;
}

// The delta is read first, unless a status byte interrupted the last message; then the event keeps
// delta 0. A data byte in status position uses running status and is not consumed. With no running
// status, that byte is consumed and reported as Damaged, so the next call goes on after it.
ReadStatus TrackReader::next(TrackEvent& e) {
  e = TrackEvent{};
  if (resume_) {
    resume_ = false;  // the interrupting status byte is at the cursor
  } else {
    if (c_.atEnd()) return ReadStatus::End;
    if (const ReadStatus s = c_.vlq(e.delta); s != ReadStatus::Ok) return s;
  }
  std::uint8_t first = 0;
  if (!c_.peek(first)) return ReadStatus::Truncated;
  if (first & 0x80) {
    c_.u8(first);
    e.status = first;
  } else if (running_ != 0) {
    e.status = running_;  // running status: this byte is the first data byte
  } else {
    c_.u8(first);
    return ReadStatus::Damaged;
  }

  if (e.status == 0xFF) {
    std::uint32_t length = 0;
    if (!c_.u8(e.metaType)) return ReadStatus::Truncated;
    if (const ReadStatus s = c_.vlq(length); s != ReadStatus::Ok) return s;
    // A payload longer than what is left is skipped to the end, so the following call returns End.
    if (!c_.take(length, e.payload)) {
      c_.skip(length);
      return ReadStatus::Truncated;
    }
    return ReadStatus::Ok;
  }
  if (e.isSysex()) {
    std::uint32_t length = 0;
    if (const ReadStatus s = c_.vlq(length); s != ReadStatus::Ok) return s;
    if (!c_.take(length, e.payload)) {
      c_.skip(length);
      return ReadStatus::Truncated;
    }
    return ReadStatus::Ok;
  }
  const int n = shortMessageDataBytes(e.status);
  // Only channel statuses set running status. Meta, sysex and system statuses leave it as it was.
  if (e.status < 0xF0) running_ = e.status;
  for (int i = 0; i < n; ++i) {
    std::uint8_t b = 0;
    if (!c_.peek(b)) return ReadStatus::Truncated;
    if (b & 0x80) {
      // A status byte inside a message: the message is cut off, and the
      // byte starts the next one.
      resume_ = true;
      return ReadStatus::Damaged;
    }
    c_.u8(b);
    (i == 0 ? e.data1 : e.data2) = b;
  }
  // dataCount is set only after all data bytes have been read.
  e.dataCount = n;
  return ReadStatus::Ok;
}

// Clearing built_ makes the next time query rebuild the segments with this change included.
void TempoMap::add(long tick, std::uint32_t microsPerQuarter) {
  if (microsPerQuarter == 0) return;  // no tempo at all: nothing to time by
  changes_.emplace_back(tick, microsPerQuarter);
  built_ = false;
}

namespace {
// Frames per second of the SMPTE time codes; 29 stands for 30 drop-frame.
constexpr int kSmpteFps24 = 24, kSmpteFps25 = 25, kSmpteFpsDrop = 29, kSmpteFps30 = 30;
constexpr double kDropFrameFps = 30000.0 / 1001.0;

// Reads the high byte as a signed 8-bit number and negates it: 0xE7 is -25, so 25 frames per
// second.
int smpteFps(int division) { return -static_cast<std::int8_t>((division >> 8) & 0xFF); }
}  // namespace

bool isSmpteDivision(int division) {
  if (division >= 0) return false;
  const int fps = smpteFps(division);
  return (fps == kSmpteFps24 || fps == kSmpteFps25 || fps == kSmpteFpsDrop || fps == kSmpteFps30) &&
         (division & 0xFF) > 0;
}

// A tick lasts one second divided by frames per second times ticks per frame: 25 fps and 40 ticks
// per frame give 1000/(25*40) = 1 ms.
double smpteMsPerTick(int division) {
  if (!isSmpteDivision(division)) return 0.0;
  const int fps = smpteFps(division);
  const double framesPerSecond = fps == kSmpteFpsDrop ? kDropFrameFps : static_cast<double>(fps);
  return 1000.0 / (framesPerSecond * (division & 0xFF));
}

// SMPTE divisions get a single constant segment (0 ms per tick when the division is not a valid
// SMPTE one), and a division of 0 counts as 1. Starting from the default at tick 0, a change at or
// before the last segment's tick overwrites that segment's rate, so the last change at a given
// tick wins. A later change starts a new segment whose ms carries on from the one before. At
// division 480, a change at tick 960 starts at 960*500000/480/1000 = 1000 ms.
void TempoMap::build() const {
  segments_.clear();
  if (division_ < 0) {
    segments_.push_back({0, 0.0, smpteMsPerTick(division_)});
    built_ = true;
    return;
  }
  const double division = division_ > 0 ? division_ : 1;
  auto perTick = [&](std::uint32_t us) { return static_cast<double>(us) / division / 1000.0; };
  std::vector<std::pair<long, std::uint32_t>> sorted = changes_;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  segments_.push_back({0, 0.0, perTick(kDefaultMicrosPerQuarter)});
  for (const auto& [tick, us] : sorted) {
    const Segment& last = segments_.back();
    if (tick <= last.tick) {
      segments_.back().msPerTick = perTick(us);
      continue;
    }
    const double ms = last.ms + static_cast<double>(tick - last.tick) * last.msPerTick;
    segments_.push_back({tick, ms, perTick(us)});
  }
  built_ = true;
}

// Uses the last segment starting at or before the tick. A negative tick uses the first segment and
// gets a negative time.
double TempoMap::msAt(long tick) const {
  if (!built_) build();
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](long t, const Segment& s) { return t < s.tick; });
  const Segment& seg = it == segments_.begin() ? segments_.front() : *std::prev(it);
  return seg.ms + static_cast<double>(tick - seg.tick) * seg.msPerTick;
}

double TempoMap::msPerTickAt(long tick) const {
  if (!built_) build();
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](long t, const Segment& s) { return t < s.tick; });
  return (it == segments_.begin() ? segments_.front() : *std::prev(it)).msPerTick;
}

// Steps from the previous call's segment, forward or back, so ascending ticks need no search; a
// tick far behind walks back one segment at a time.
double TempoMap::Walker::msAt(long tick) {
  if (!map_.built_) map_.build();
  const auto& segments = map_.segments_;
  while (segment_ + 1 < segments.size() && segments[segment_ + 1].tick <= tick) ++segment_;
  while (segment_ > 0 && segments[segment_].tick > tick) --segment_;
  const auto& seg = segments[segment_];
  return seg.ms + static_cast<double>(tick - seg.tick) * seg.msPerTick;
}

}  // namespace lyravo::smf
