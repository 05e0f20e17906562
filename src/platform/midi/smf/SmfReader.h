#pragma once
// The one reading of the Standard MIDI File format in the program: the
// header, the chunks found by their lengths, and the events of a track one
// at a time (delta times, running status, meta and system-exclusive
// events). The recorder's reader (SmfFile) and the song import both stand
// on it; each decides what to do with a damaged file.
//
//   smf::SmfHeader h;
//   if (smf::readHeader(bytes, /*scan=*/true, h) != smf::ReadStatus::Ok) ...
//   smf::ChunkWalker chunks(bytes, h.chunksBegin);
//   smf::Chunk c;
//   while (chunks.nextTrack(c)) {
//     smf::TrackReader track(c.data);
//     smf::TrackEvent e;
//     while (track.next(e) == smf::ReadStatus::Ok) ...
//   }
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lyravo::smf {

using Bytes = std::span<const std::uint8_t>;

enum class ReadStatus {
  Ok,
  End,        // the data ended where an event or chunk could begin
  Truncated,  // an event, a length or a chunk runs past the end of the data
  Damaged,    // a byte that cannot stand where it is (see TrackReader::next)
  Overlong,   // a variable-length number of more than four bytes
};

// Big-endian fields and variable-length numbers, never past the end.
class ByteCursor {
 public:
  explicit ByteCursor(Bytes data) : p_(data.data()), end_(data.data() + data.size()) {}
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
  // A variable-length number: seven bits a byte, most significant first,
  // the high bit set on every byte but the last; at most four bytes.
  ReadStatus vlq(std::uint32_t& v);
  bool take(std::size_t n, Bytes& out) {
    if (left() < n) return false;
    out = Bytes(p_, n);
    p_ += n;
    return true;
  }
  void skip(std::size_t n) { p_ += n < left() ? n : left(); }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

// The most bytes a variable-length number may have.
constexpr int kMaxVlqBytes = 4;

// Number of data bytes that follow `status` in a short message; -1 for
// bytes that cannot stand in a track as a short message (below 0x80, 0xF0,
// 0xF7, 0xFF).
int shortMessageDataBytes(std::uint8_t status);

struct SmfHeader {
  int format = 0;
  int trackCount = 0;
  int division = 0;  // ticks per quarter note; negative for SMPTE timing
  std::size_t chunksBegin = 0;  // offset of the first chunk after the header
};

// Reads the "MThd" chunk. With `scan`, the header may stand anywhere in the
// data (inside a RIFF wrapper, after garbage); the scan ends at the end of
// the data. End: no header; Truncated: the header is cut short.
ReadStatus readHeader(Bytes data, bool scan, SmfHeader& header);

struct Chunk {
  char id[4] = {};
  std::uint32_t length = 0;  // as the chunk says
  Bytes data;                // what the file holds of it (shorter when cut)
  bool cut = false;          // the length runs past the end of the data
  bool isTrack() const { return id[0] == 'M' && id[1] == 'T' && id[2] == 'r' && id[3] == 'k'; }
};

// Walks the chunks by their lengths. A chunk whose name is not four
// printable letters means the lengths went wrong: the walker then looks
// byte by byte for the next "MTrk" (up to the end of the data).
class ChunkWalker {
 public:
  ChunkWalker(Bytes data, std::size_t begin) : data_(data), pos_(begin) {}
  // The next chunk of any kind; false at the end of the data.
  bool next(Chunk& chunk);
  // The next "MTrk" chunk, skipping the others.
  bool nextTrack(Chunk& chunk);
  // Some bytes between chunks were not a chunk and were skipped.
  bool resynced() const { return resynced_; }

 private:
  Bytes data_;
  std::size_t pos_;
  bool resynced_ = false;
};

// One event of a track. Short messages carry their data bytes in data1 and
// data2; meta and system-exclusive events point at their payload inside the
// file's bytes.
struct TrackEvent {
  std::uint32_t delta = 0;
  std::uint8_t status = 0;    // running status resolved; 0xFF meta, 0xF0/0xF7 sysex
  std::uint8_t metaType = 0;
  std::uint8_t data1 = 0, data2 = 0;
  int dataCount = 0;  // data bytes of a short message
  Bytes payload;      // meta or sysex bytes
  bool isMeta() const { return status == 0xFF; }
  bool isSysex() const { return status == 0xF0 || status == 0xF7; }
  bool isEndOfTrack() const { return status == 0xFF && metaType == 0x2F; }
};

// Reads the events of one track chunk.
class TrackReader {
 public:
  explicit TrackReader(Bytes track) : c_(track) {}
  // Ok: `e` holds the next event. End: the track's bytes are used up.
  // Truncated: the last event runs past the end of the track. Damaged:
  //  - a data byte with no running status to use;
  //  - a status byte where a data byte belongs: the message it interrupts
  //    is dropped, and the next call reads the interrupting byte as the
  //    status of an event at the same time (delta 0), so the rest of the
  //    track survives;
  // Overlong: a variable-length number of more than four bytes.
  ReadStatus next(TrackEvent& e);
  bool atEnd() const { return c_.atEnd(); }

 private:
  ByteCursor c_;
  std::uint8_t running_ = 0;
  bool resume_ = false;  // an interrupting status byte starts the next event
};

// A division with its top bit set counts SMPTE frames: the high byte is
// minus the frames per second, one of 24, 25, 29 (30 drop-frame, 29.97 a
// second) and 30, the low byte the ticks per frame (at least 1).
bool isSmpteDivision(int division);
// Milliseconds per tick of an SMPTE division; 0 for any other division.
double smpteMsPerTick(int division);

// Times of ticks from the tempo changes of a file. Until the first change
// the tempo is 120 beats per minute; of several changes at one tick the
// last one read wins. SMPTE divisions count real time and ignore tempos.
class TempoMap {
 public:
  static constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;

  explicit TempoMap(int division) : division_(division) {}
  // Changes may be added in any order; msAt sorts them on first use.
  void add(long tick, std::uint32_t microsPerQuarter);
  double msAt(long tick) const;
  // Milliseconds per tick at `tick`'s tempo.
  double msPerTickAt(long tick) const;

  // Times of ticks asked in ascending order, without a search each time.
  class Walker {
   public:
    explicit Walker(const TempoMap& map) : map_(map) {}
    double msAt(long tick);

   private:
    const TempoMap& map_;
    std::size_t segment_ = 0;
  };

 private:
  struct Segment {
    long tick;
    double ms;
    double msPerTick;
  };
  void build() const;
  int division_;
  std::vector<std::pair<long, std::uint32_t>> changes_;
  mutable std::vector<Segment> segments_;
  mutable bool built_ = false;
};

}  // namespace lyravo::smf
