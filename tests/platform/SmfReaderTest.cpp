/*
 * Feeds hand-built Standard MIDI File bytes to parseSmf and checks the parsed events and their
 * times. It also checks that damaged input yields an error code with a message rather than a
 * crash. The two helpers wrap raw bytes in a header chunk and a track chunk, so each case states
 * exactly the bytes the reader sees.
 */
#include <gtest/gtest.h>

#include "platform/midi/smf/SmfFile.h"

using namespace lyravo::smf;

namespace {
std::vector<std::uint8_t> withHeader(int format, int tracks, int division, std::vector<std::uint8_t> body) {
  // Format and track count fill only the low byte of their 16-bit fields, so callers keep them
  // under 256; the division goes out big-endian, 480 as 0x01, 0xE0.
  std::vector<std::uint8_t> b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format), 0,
                                 static_cast<std::uint8_t>(tracks), static_cast<std::uint8_t>(division >> 8),
                                 static_cast<std::uint8_t>(division & 0xFF)};
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
std::vector<std::uint8_t> track(std::vector<std::uint8_t> events) {
  // The 32-bit chunk length is written with its top two bytes zero, so a track body stays under
  // 65536 bytes.
  std::vector<std::uint8_t> t = {'M', 'T', 'r', 'k', 0, 0, static_cast<std::uint8_t>(events.size() >> 8),
                                 static_cast<std::uint8_t>(events.size() & 0xFF)};
  t.insert(t.end(), events.begin(), events.end());
  return t;
}
}  // namespace

// Running status, a tempo change in the first track of a format 1 file that
// times the notes of the second, and an unknown chunk to be skipped.
TEST(SmfReader, RunningStatusAndTempoMapAcrossTracks) {
  // Delta 0x83 0x60 is a variable-length 480: (3 << 7) + 0x60 = 384 + 96.
  auto conductor = track({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90,   // 250000 us/beat from the start
                          0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // at tick 480: 1000000 us/beat
                          0x00, 0xFF, 0x2F, 0x00});
  auto notes = track({0x00, 0x90, 60, 100,
                      0x83, 0x60, 62, 100,   // running status, tick 480
                      0x83, 0x60, 0x80, 60, 0,  // tick 960
                      0x00, 0xFF, 0x2F, 0x00});
  // An unknown chunk with a 2-byte body ahead of the tracks; the reader must step over it by its
  // declared length.
  std::vector<std::uint8_t> body = {'X', 'F', 'I', 'R', 0, 0, 0, 2, 0xAA, 0xBB};
  body.insert(body.end(), conductor.begin(), conductor.end());
  body.insert(body.end(), notes.begin(), notes.end());
  const auto r = parseSmf(withHeader(1, 2, 480, body));
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.file.tracks.size(), 2u);
  const auto& ev = r.file.tracks[1].events;
  // Three note events plus the end-of-track meta event, so meta events are kept in the list.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[1].status, 0x90);
  EXPECT_EQ(ev[1].data1(), 62);
  EXPECT_EQ(ev[1].tick, 480);
  // Tick 480 at 480 ticks per beat is one beat at 250000 us, 250 ms; tick 960 adds one beat at
  // 1000000 us, giving 1250 ms.
  EXPECT_DOUBLE_EQ(ev[1].ms, 250.0);
  EXPECT_DOUBLE_EQ(ev[2].ms, 1250.0) << "the second beat is at the slower tempo";
}

TEST(SmfReader, DamagedFilesGiveAnErrorNotACrash) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    SmfError error;
  } cases[] = {
      {"empty", {}, SmfError::kNotSmf},
      {"RIFF wrapper", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, SmfError::kNotSmf},
      {"header cut", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, SmfError::kTruncated},
      {"track longer than file", withHeader(0, 1, 96, {'M', 'T', 'r', 'k', 0, 0, 1, 0, 0x00, 0x90}),
       SmfError::kTruncated},
      {"note cut", withHeader(0, 1, 96, track({0x00, 0x90, 60})), SmfError::kTruncated},
      {"data byte first", withHeader(0, 1, 96, track({0x00, 60, 100})), SmfError::kBadEvent},
      {"a status byte where the program number belongs",
       withHeader(0, 1, 96, track({0x00, 0xC0, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00})), SmfError::kBadEvent},
      {"endless delta", withHeader(0, 1, 96, track({0x81, 0x81, 0x81, 0x81, 0x81})), SmfError::kTruncated},
  };
  // In "track longer than file" the length bytes 0, 0, 1, 0 claim 256 bytes where two follow; in
  // "endless delta" every byte has its continuation bit set, so the delta runs off the end. Every
  // case must also set a non-empty message.
  for (const auto& c : cases) {
    const auto r = parseSmf(c.bytes);
    EXPECT_EQ(r.error, c.error) << c.what;
    EXPECT_FALSE(r.message.empty()) << c.what;
  }
  // A path that cannot be opened gets its own code from readSmf.
  EXPECT_EQ(readSmf("/nonexistent/song.mid").error, SmfError::kCannotOpen);
}
