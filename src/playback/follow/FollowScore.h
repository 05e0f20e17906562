#pragma once
// What the follower needs of a song: the musician's part (the melody notes,
// in score order) and the accompaniment's messages, both placed on the score
// clock. The score clock counts the written milliseconds of the working
// table from its first line (the sum of the lines' delays at the song's own
// tempos), so a performer who plays exactly as written advances it at one
// score millisecond per real millisecond.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "song/Song.h"

namespace lyravo::playback::follow {

// One note of the musician's part.
struct MelodyNote {
  long line = 0;
  int pitch = 0;
  double scoreMs = 0.0;
  // The accompaniment may not reach this note before the musician plays
  // it: the first note of the song and the first note after a Long passage.
  bool awaited = false;
};

// One message of the accompaniment, sent when the follower's estimate of
// the musician's place reaches its score time.
struct AccompMessage {
  long line = 0;
  double scoreMs = 0.0;
  std::uint8_t status = 0;  // 0x90 note-on or 0x80 note-off, with its channel
  std::uint8_t note = 0;
  std::uint8_t velocity = 0;
  bool isNoteOn() const { return (status & 0xF0) == 0x90; }
};

struct FollowScore {
  std::vector<MelodyNote> melody;
  std::vector<AccompMessage> accompaniment;
  std::vector<double> measureStarts;  // score times of the measure lines
  std::vector<long> measureLines;     // and their lines
  double beatMs = 500.0;              // the usual distance between melody onsets, at least an eighth note
  double endMs = 0.0;                 // score time of the end of the table
  long firstLine = 1;                 // the line the score clock starts at
  std::vector<double> lineMs;         // score time of each line from firstLine on

  // The score time of `line` (0 before firstLine, endMs past the table).
  double msOfLine(long line) const;

  // The length of the measure that holds `scoreMs` (a beat's worth of four
  // beats when the song has no measure lines).
  double measureMsAt(double scoreMs) const;
};

// The accompaniment's channel for a staff: staff 1 on channel 1, and so on.
std::uint8_t channelOfStaff(int staff);

// The score from `firstLine` on (where play starts): what lies before it is
// neither awaited nor sent, and the first note from there is awaited.
FollowScore followScoreOf(const song::Song& song, long firstLine = 1);

}  // namespace lyravo::playback::follow
