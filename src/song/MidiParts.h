#pragma once
// What an imported MIDI file holds besides its timed lines: its parts (the
// notes one track plays on one channel, each on a staff of its own), the
// part the musician plays or sings, and the words of a karaoke or lyric
// file cut into lines.
//
//   song.musicianPart = song.preselectedPart;        // as the file opens
//   chooseMusicianPart(song, 3);                     // part 3 becomes melody
//   const LyricPlace at = lyricAt(song, song.currentLine);
//   if (at.line >= 1) show(song.lyrics[at.line - 1], at.syllable);
#include <string>
#include <vector>

#include "song/GeneralMidi.h"

namespace lyravo::song {

struct Song;

// No part: every part of the file is accompaniment.
constexpr int kNoPart = 0;

struct MidiPart {
  int staff = 0;    // the staff its lines are on
  int track = 0;    // track chunk, counted from 0
  int channel = 1;  // 1..16
  // Program (0..127) and bank in force at the part's first note; -1 when
  // the file gave none.
  int program = -1;
  int bank = -1;
  std::string name;  // the track name, or the General MIDI name of its program ("Drums" on channel 10)
  int lowest = 127, highest = 0;  // note range
  long notes = 0;                 // note-ons
  long chordNotes = 0;            // note-ons struck while another note of the part sounds
  long pitchSum = 0;              // of its note-ons, for the mean pitch
  bool drums() const { return channel == kDrumChannel; }
};

// One line of the words: its syllables as sung, each with the blanks that
// separate it from the next word.
struct LyricLine {
  std::vector<std::string> syllables;
  std::string text() const;
};

// Where the words are at a song line: the line and the syllable sung last,
// both from 1; 0 before the first syllable.
struct LyricPlace {
  int line = 0;
  int syllable = 0;
  bool operator==(const LyricPlace&) const = default;
};

// A part is mostly one voice when no more than this share of its notes is
// struck while another of its notes sounds.
constexpr double kMonophonicChordShare = 0.1;

// The part the musician most likely plays or sings (1-based; kNoPart when
// no part fits, or when the file has fewer than two parts besides the
// drums): the first part whose track name says melody, vocal,
// voice, lead, soprano, solo, chant or zang; else, among the parts that are
// not drums and are mostly one voice, the one with the highest mean pitch.
int preselectPart(const std::vector<MidiPart>& parts);

// Makes part `part` (1-based; kNoPart none) the musician's: its notes
// become melody lines ("FM"/"nFM") and the notes of every other part
// accompaniment lines ("FA"/"nFA"), so that the play modes keep or leave
// them. A number that names no part counts as kNoPart.
void chooseMusicianPart(Song& song, int part);

// The part (1-based) whose staff is `staff`; kNoPart when none.
int partOfStaff(const Song& song, int staff);

// The syllable sung last at song line `line`: the last lyric line at or
// before it.
LyricPlace lyricAt(const Song& song, long line);

// The name a part is shown with when its track has none: the General MIDI
// name of its program ("Acoustic Grand Piano" when none was given), or
// "Drums" on channel 10.
std::string defaultPartName(int channel, int program);

}  // namespace lyravo::song
