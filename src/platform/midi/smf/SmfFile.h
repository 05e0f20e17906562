#pragma once
// Standard MIDI Files: a small reader (formats 0 and 1, running status, meta
// and system-exclusive events, tempo map) and a writer for one track of
// timed short messages. The recorder writes with it; tests read back with it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi/smf/SmfReader.h"

namespace lyravo::smf {

enum class SmfError {
  kNone = 0,
  kCannotOpen,    // the file could not be read or written
  kNotSmf,        // no "MThd" header
  kTruncated,     // a chunk or an event runs past the end of the data
  kBadEvent,      // a data byte where a status byte was needed
};

struct SmfEvent {
  long tick = 0;    // absolute, in the file's ticks
  double ms = 0.0;  // absolute, from the tempo map
  std::uint8_t status = 0;  // 0xFF meta, 0xF0/0xF7 system exclusive
  std::uint8_t metaType = 0;
  std::vector<std::uint8_t> data;  // data bytes (meta/sysex payload)

  bool isChannelMessage() const { return status >= 0x80 && status < 0xF0; }
  int data1() const { return data.empty() ? 0 : data[0]; }
  int data2() const { return data.size() < 2 ? 0 : data[1]; }
};

struct SmfTrack {
  std::vector<SmfEvent> events;
};

struct SmfFile {
  int format = 0;
  int division = 0;  // ticks per quarter note; negative for SMPTE timing
  std::vector<SmfTrack> tracks;
};

struct SmfReadResult {
  SmfError error = SmfError::kNone;
  std::string message;  // what went wrong, for a musician
  SmfFile file;
  bool ok() const { return error == SmfError::kNone; }
};

SmfReadResult parseSmf(const std::vector<std::uint8_t>& bytes);
SmfReadResult readSmf(const std::string& path);

// One message to write, at a time in milliseconds from the start.
struct TimedMessage {
  long ms = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

// Builds a format 0 file with one track. Ticks are milliseconds: the file
// says 120 beats per minute with 500 ticks per beat, so every time written
// comes back exact. Messages must be in time order (equal times allowed);
// a message earlier than the previous one is written at the previous time.
std::vector<std::uint8_t> buildSmfFormat0(const std::vector<TimedMessage>& messages);
// Both writers say why they failed in `why` when given.
SmfError writeSmfFormat0(const std::string& path, const std::vector<TimedMessage>& messages,
                         std::string* why = nullptr);

// One track of a format 1 file: its name and its messages in time order.
struct SmfTrackOut {
  std::string name;
  std::vector<TimedMessage> messages;
};
// Builds a format 1 file: a first track with the title and the tempo, then
// one track per entry. One tick is one millisecond: `msPerBeat` ticks per
// beat and a tempo of `msPerBeat` milliseconds per beat, so every time comes
// back exact while a sequencer shows the beat the caller chose.
std::vector<std::uint8_t> buildSmfFormat1(const std::vector<SmfTrackOut>& tracks, int msPerBeat,
                                          const std::string& title);
// A tempo map to write, at times in milliseconds: the tempo changes (500000
// microseconds a quarter before the first) and the time signatures
// (`beatUnit` a power of two). The file counts `division` ticks a quarter
// and every time becomes the tick the map gives it, so that a reader
// following the map finds the milliseconds again (to a tick).
struct SmfTempoOut {
  long ms = 0;
  std::uint32_t microsPerQuarter = 0;
};
struct SmfSignatureOut {
  long ms = 0;
  int beats = 4;
  int beatUnit = 4;
};
struct SmfMapOut {
  int division = 960;
  std::vector<SmfTempoOut> tempos;
  std::vector<SmfSignatureOut> signatures;
};
// A format 1 file as above, its first track holding the title, the tempos
// and the time signatures of `map`.
std::vector<std::uint8_t> buildSmfFormat1(const std::vector<SmfTrackOut>& tracks, const SmfMapOut& map,
                                          const std::string& title);
// Writes `bytes` beside `path` first and renames it over, so that a failed
// write never leaves half a file.
SmfError writeSmfBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* why = nullptr);

}  // namespace lyravo::smf
