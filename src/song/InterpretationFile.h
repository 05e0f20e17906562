#pragma once
// The interpretation files of a song: a musician's tempo, transposition,
// velocities, devices, programs, volumes, fermatas, conductor cues, pedal
// durations, local tempos, routing and recording, kept beside the song as
// song name + one letter + ".qun" (up to 26, "a" to "z").
//
// This is the file format only: text in, values out, and back. What the
// values mean to a loaded song (applying them, gathering them for a save)
// lives in song/Interpretations.h.
//
// The file is Windows-1252 text, one record per line, each a quoted text
// followed by CR LF. Older files lack some records; the reader accepts every
// layout the program ever wrote and stops, keeping what it read, at the
// first record it cannot make sense of.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lyravo::song {

inline constexpr const char* kInterpretationExtension = ".qun";
constexpr int kMaxInterpretations = 26;
// Far above any real interpretation (three records per song line in the
// pedal group of a 200,000-line song is some 6 MB); a larger file is not one.
constexpr std::size_t kMaxInterpretationBytes = 64u * 1024u * 1024u;
// A record longer than this is damage, not a setting.
constexpr std::size_t kMaxInterpretationRecord = 64u * 1024u;

// The values of one interpretation, in file order. The numbers in the
// comments are the record numbers of the layout the writer produces.
struct InterpretationFile {
  // 1: user and song fermatas as letter codes "A".."H" and line numbers.
  struct Fermata {
    char code = 'A';
    long line = 0;
    bool operator==(const Fermata&) const = default;
  };
  std::vector<Fermata> fermatas;
  // 3: softest melody velocity in Duo play; measures per pedal stroke.
  long fmVelocityMin = 0;
  long pedalMeasures = 0;
  // 4: loudest melody velocity; the pseudo-pedal (-1: the record says nothing).
  long fmVelocityMax = 0;
  int pseudoPedal = -1;
  // 5 and 6: accompaniment range of a song file, range of an imported MIDI
  // song, and the octave shifts of channel 1 and channel 2.
  long faVelocityMin = 0, midVelocityMin = 0, accompOctave = 0;
  long faVelocityMax = 0, midVelocityMax = 0, melodyOctave = 0;
  bool hasMidVelocityMin = false, hasMidVelocityMax = false;  // a "k" part was read
  // 7 to 9 ("Piano1et2" marks them; older files have only the offset).
  bool piano1et2 = true;
  long velocityOffset = 15;
  long separateNotesValue = 0;
  long lengthenNotesValue = 0;
  // 10: channel layout code (message number as text, or an older file's
  // layout text), devices and latency; 10a the per-staff devices.
  std::string layoutCode;
  bool hasDevices = true;    // "@@" present
  bool hasMelodyDevice = true;  // "//" present
  long deviceFA = 0, melodyDevice = 0, synthLatencyMs = 0;
  std::string latencyText = "0";  // as written after "##"
  bool multiTrack = false;
  long savedStaffCount = 0;
  std::vector<long> staffDevices;  // slots 1, 2, ...
  long pedalStaff = 0;
  // 11 to 13: programs and the organ adaptation.
  long programAllOn1 = 0, programAllOn2 = 0;
  bool organMode = false;
  long programAccpt1 = 0, programAccpt2 = 0;
  long programMelody2 = 0, programMelody1 = 0;
  // 14 to 16: main volumes as text, and the sustain-pedal latency.
  std::string volumeSingleText = "127";
  bool hasPedalLatency = true;
  long pedalLatencyMs = 0;
  std::string volumeChannel1Text = "127", volumeChannel2Text = "127";
  // 17 to 20.
  long songTempo = 120, transposition = 0, keyTone = 0, reactionTimeMs = 300;
  // 21: lines carrying a conductor cue.
  std::vector<long> cueLines;
  // 23: the fixed pedal-duration store, one entry per song line.
  struct PedalFix {
    long line = 0;
    double percent = 0.0;
    std::string kind;
    bool operator==(const PedalFix&) const = default;
  };
  bool hasPedalStore = true;
  std::vector<PedalFix> pedalStore;
  // 24: trill accent.
  bool hasTrill = true;
  long trillWindowMs = 0, trillAccentValue = 0;
  // 25: local tempo marks (line, tempo).
  std::vector<std::pair<long, long>> localTempos;
  // 26 to 28, each absent from older files.
  bool hasScoreName = false;
  std::string scoreName;
  bool hasStaffRouting = false;
  bool twoSynthRouting = true;
  std::vector<std::string> staffRoutingTexts;
  bool hasAudio = false;
  long audioStartMs = 0;
  std::string audioFileName;
  // 29, only for an imported MIDI file: the part the musician plays (from
  // 1; 0 none). Absent, the song's proposed part holds.
  bool hasMusicianPart = false;
  int musicianPart = 0;
  // 30, only for a score whose words have several verses, after 29: the
  // verse sung (0 each repeat its own). Absent, the first.
  bool hasVerse = false;
  int verse = 0;

  bool operator==(const InterpretationFile&) const = default;
};

enum class InterpretationReadError {
  None,
  Missing,     // no such file
  Unreadable,  // exists but cannot be read, or larger than any interpretation
  Truncated,   // ends before the score-name record
  Damaged,     // a record that no layout of the file can hold
};

struct InterpretationReadResult {
  InterpretationFile file;
  InterpretationReadError error = InterpretationReadError::None;
  // The last record whose value was taken, 0 before record 1 ended. Lists
  // (fermatas, cues, pedal store, local tempos) keep the entries read even
  // when the file stops inside them.
  int lastRecord = 0;
  std::string reason;  // for the developer
  // Raw texts the summary shows as written.
  std::string velocityText3, velocityText4, velocityText5, velocityText6;
  bool ok() const { return error == InterpretationReadError::None; }
};

// Reads the text of an interpretation file.
InterpretationReadResult parseInterpretation(std::string_view bytes);
InterpretationReadResult readInterpretationFile(const std::string& path);

// The records of a file in writing order (UTF-8, without quotes).
std::vector<std::string> interpretationRecords(const InterpretationFile& file);
// The file text: each record quoted, Windows-1252, CR LF.
std::string interpretationText(const InterpretationFile& file);

// A failure planted in a save, for tests: the write stops after this many
// records as if the disk were full.
struct WriteFault {
  std::size_t failAfterRecords = 0;
};

// Writes the file through a temporary file in the same folder that replaces
// the old one only when complete: a save that fails at any point leaves the
// previous interpretation as it was. False when the file was not written.
bool writeInterpretationFile(const std::string& path, const InterpretationFile& file,
                             const WriteFault* fault = nullptr);

// songName + letter + ".qun" (songName is the song's path without extension).
std::string interpretationPath(const std::string& songName, char letter);
// The letters of the song's interpretation files found in its folder, ascending.
std::string listInterpretationLetters(const std::string& songName);
// The first letter from "a" that the ascending list does not hold at its
// position; 0 when all 26 are used.
char firstFreeLetter(std::string_view letters);

// Numbers as the file writes them: no leading blank, "-" for negatives;
// fractions with "." and without a leading zero (".25").
std::string qunNumber(long value);
std::string qunDecimal(double value);
// The decimal number at the start of a text (blanks skipped); 0 when none.
double leadingDecimal(std::string_view text);

}  // namespace lyravo::song
