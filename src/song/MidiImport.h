#pragma once
// Standard MIDI Files (formats 0 and 1) opened as songs, sounding as their
// authors made them. Each (track, channel) pair that holds notes is a part
// with a staff of its own (song.midiParts); every note is an accompaniment
// line ("FA"/"nFA") that keeps its channel and the program and bank in
// force at its time; program changes ("FPrg"), the controllers that shape
// the sound ("FCtl") and pitch bends ("FBnd") are lines at their times;
// the sustain and soft pedals of channel 1 become pedal lines; time and key
// signatures become "FMes" and "FArm" lines, and the time signatures give
// the measures ("F1E", 4/4 until one is given; every tenth measure also
// starts a phrase); the words of a karaoke or lyric file are cut into
// lines (song.lyrics) with an "FLyr" line at each syllable's time. The
// tracks are merged in time order and four fixed lines go in front. The
// import proposes the musician's part (song.preselectedPart) and leaves
// every part accompaniment: chooseMusicianPart makes one the melody.
//
// Delays are worked out from each line's absolute time in the file, through
// the file's own tempo map, so that rounding never adds up along a long file:
// eventDelay holds units of 1 / songTempo half-beats at tempo 120 (the
// file's ticks when it keeps 120 beats per minute), eventDelayMs the exact
// milliseconds; the loader then makes eventDelay milliseconds too.
//
//   song::MidiImportResult r = song::OuvrirFichierMidi(session.song, path);
//   if (!r.imported()) ...          // nothing read: say r.status
//   settings.songTempo = r.songTempo;
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "song/Song.h"

namespace lyravo::song {

enum class MidiImportStatus {
  Imported,           // the whole file was read
  Damaged,            // read up to damaged or missing parts; what was read is in the table
  NotMidi,            // no "MThd" header anywhere in the file
  Unreadable,         // missing, unreadable, too large, a header that cannot be used, or no track to read
  UnsupportedFormat,  // format 2 (independent sequences) or an unknown format
};

struct MidiImportResult {
  MidiImportStatus status = MidiImportStatus::Unreadable;
  int format = 0;
  long songTempo = 0;  // the unit of eventDelay: division / 2
  long noteOns = 0;    // note-ons with a velocity above 0 that became "FA" lines
  int tracksRead = 0;
  std::string reason;  // what went wrong, in a developer's words; empty when nothing did
  bool imported() const { return status == MidiImportStatus::Imported || status == MidiImportStatus::Damaged; }
};

// Files above this size are not read: no musician's MIDI file comes near it,
// and it bounds what a wrong file can make the import hold.
constexpr std::uintmax_t kMaxMidiFileBytes = 64u * 1024u * 1024u;

// ".mid", ".midi" and the karaoke ".kar", in any letter case.
bool isMidiFileName(std::string_view name);

// Fills the working table of `song` (and its MIDI velocity range and the
// flag that says eventDelayMs holds exact milliseconds) from the bytes of a
// Standard MIDI File. Nothing is changed unless the result is imported().
MidiImportResult importMidi(Song& song, std::span<const std::uint8_t> bytes);
// The same; `eventTicks` also receives the file tick of every line of the
// working table (indexed by line, 0 for the unused line 0), so that a caller
// that wrote the file itself can find its own places among the lines.
MidiImportResult importMidi(Song& song, std::span<const std::uint8_t> bytes, std::vector<long>* eventTicks);

// OuvrirFichierMidi: French "open a MIDI file". Reads the file at `path`
// and imports it.
MidiImportResult OuvrirFichierMidi(Song& song, const std::string& path);

}  // namespace lyravo::song
