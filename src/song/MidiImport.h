#pragma once
// Standard MIDI Files (formats 0 and 1) opened as songs. Every note of every
// track becomes an accompaniment line ("FA"/"nFA") on the track's staff;
// the sustain and soft pedals of channel 1 become pedal lines; time and key
// signatures become "FMes" and "FArm" lines; the tracks are merged in time
// order. Measure and phrase marks are laid every 6 x songTempo units and
// four fixed lines go in front.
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

#include "song/Song.h"

namespace lyravo::song {

enum class MidiImportStatus {
  Imported,           // the whole file was read
  Damaged,            // read up to damaged or missing parts; what was read is in the table
  NotMidi,            // no "MThd" header anywhere in the file
  Unreadable,         // missing, unreadable, too large, or a header that cannot be used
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

// OuvrirFichierMidi: French "open a MIDI file". Reads the file at `path`
// and imports it.
MidiImportResult OuvrirFichierMidi(Song& song, const std::string& path);

}  // namespace lyravo::song
