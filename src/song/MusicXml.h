#pragma once
// MusicXML scores opened as songs: uncompressed (".musicxml", ".xml") and
// compressed (".mxl", a zip archive whose META-INF/container.xml names the
// score), partwise. The score is played out into a Standard MIDI File in
// memory (its repeats, voltas and jumps unrolled, one track per staff of
// each part, programs and channels, tempo, signatures, dynamics, the words
// of the part that sings) which the MIDI import turns into the working
// table as for any MIDI file; what MIDI cannot carry is then laid on the
// lines: the measure numbers of the score as measure labels, fermatas as
// Long passages that hold until the musician's press, caesuras and breath
// marks as short Long passages of their own length.
//
//   const song::ScoreImportResult r = song::openMusicXml(song, path, xml::qt::parseXml);
//   if (!r.imported()) say(r.reason);
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/xml/XmlTree.h"
#include "song/MidiImport.h"

namespace lyravo::song {

enum class ScoreImportStatus {
  Imported,
  NotMusicXml,  // not XML, or XML that is no MusicXML score
  Timewise,     // a timewise score: only partwise ones are read
  Unreadable,   // missing, too large, a damaged archive, or values no score can hold
};

struct ScoreImportResult {
  ScoreImportStatus status = ScoreImportStatus::Unreadable;
  long songTempo = 0;  // the unit of eventDelay, as the MIDI import gives it
  long notes = 0;      // notes played, ties merged, repeats unrolled
  long fermatas = 0;   // Long passages that wait for the musician
  int measuresPlayed = 0;
  std::string reason;  // in a developer's words; empty when nothing went wrong
  bool imported() const { return status == ScoreImportStatus::Imported; }
};

// Files and archive members above this size are not read.
constexpr std::size_t kMaxScoreBytes = 64u * 1024u * 1024u;
// A score whose repeats and jumps would play more measures than this many
// times its written ones never ends: it is refused.
constexpr int kMaxPlaysPerMeasure = 16;

// ".musicxml", ".xml" and ".mxl" in any letter case.
bool isMusicXmlFileName(std::string_view name);

// The words sung when the musician's part has several verses: 0 the first
// (each pass through a repeat its own verse), else verse N throughout.
constexpr int kFirstVerse = 0;
// Verse numbers above this are no verse of any song.
constexpr int kMostVerses = 1000;

// Fills the working table of `song` from the text of a MusicXML score.
// Nothing is changed unless the result is imported().
ScoreImportResult importMusicXml(Song& song, std::string_view text, const xml::Parser& parser, int verse = kFirstVerse);

// The score inside a compressed MusicXML file (".mxl"): the member its
// container names, else the first MusicXML member outside META-INF. False,
// with `failure` saying why, when there is none or the archive is damaged.
bool scoreInArchive(std::span<const std::uint8_t> bytes, const xml::Parser& parser, std::string& text,
                    ScoreImportResult& failure);

// Reads the file at `path` (a zip archive when it starts as one) and imports it.
ScoreImportResult openMusicXml(Song& song, const std::string& path, const xml::Parser& parser, int verse = kFirstVerse);

}  // namespace lyravo::song
