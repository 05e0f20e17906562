/*
 * Picks and applies the musician's part of an imported MIDI file, finds the words sung at a line
 * and names parts without a track name. preselectPart looks first for a tune word in a part's
 * track name, then for the highest mostly-one-voice part. chooseMusicianPart rewrites the note
 * lines of the working table in place from that choice. lyricAt reads the "FLyr" lines that the
 * import leaves in the table.
 */
#include "song/MidiParts.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "song/Song.h"

namespace lyravo::song {

namespace {

// Words in a track name that say the track carries the tune someone sings
// or plays: English, French and Dutch.
constexpr std::array<std::string_view, 8> kTuneWords = {"melody", "vocal", "voice", "lead",
                                                        "soprano", "solo", "chant", "zang"};

// Only ASCII A–Z are folded; any other byte, such as UTF-8 accents, passes through unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool namesTheTune(const std::string& name) {
  const std::string n = lower(name);
  for (std::string_view w : kTuneWords) {
    if (n.find(w) != std::string::npos) return true;
  }
  return false;
}

// Example: 100 notes with 10 chord notes passes (10 <= 0.1 × 100), while 11 fails. A part with no
// notes is never one voice, so the mean pitch below never divides by zero.
bool mostlyOneVoice(const MidiPart& p) {
  return p.notes > 0 && static_cast<double>(p.chordNotes) <= kMonophonicChordShare * static_cast<double>(p.notes);
}

}  // namespace

std::string LyricLine::text() const {
  std::string out;
  for (const auto& s : syllables) out += s;
  return out;
}

int preselectPart(const std::vector<MidiPart>& parts) {
  // A file of one part (drums aside) is all accompaniment: taking its only
  // part would leave nothing to accompany the musician.
  const auto tuned = std::count_if(parts.begin(), parts.end(), [](const MidiPart& p) { return !p.drums() && p.notes > 0; });
  if (tuned < 2) return kNoPart;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // A named part wins outright, and the earliest one in file order is taken.
    if (parts[i].notes > 0 && !parts[i].drums() && namesTheTune(parts[i].name)) return static_cast<int>(i) + 1;
  }
  int best = kNoPart;
  double bestPitch = -1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const MidiPart& p = parts[i];
    if (p.drums() || !mostlyOneVoice(p)) continue;
    const double mean = static_cast<double>(p.pitchSum) / static_cast<double>(p.notes);
    // The comparison is strict, so a tie keeps the earlier part. Starting at -1 lets any real mean
    // win.
    if (mean > bestPitch) {
      bestPitch = mean;
      best = static_cast<int>(i) + 1;
    }
  }
  return best;
}

int partOfStaff(const Song& song, int staff) {
  for (std::size_t i = 0; i < song.midiParts.size(); ++i) {
    if (song.midiParts[i].staff == staff) return static_cast<int>(i) + 1;
  }
  return kNoPart;
}

void chooseMusicianPart(Song& song, int part) {
  if (part < 1 || part > static_cast<int>(song.midiParts.size())) part = kNoPart;
  song.musicianPart = part;
  // With no part, -1 matches no staff, so every note becomes accompaniment.
  const int melodyStaff = part == kNoPart ? -1 : song.midiParts[static_cast<std::size_t>(part - 1)].staff;
  for (long i = 1; i <= song.eventCount; ++i) {
    Event& e = song.at(i);
    // Only the file's notes carry a channel: the fixed head's melody lines stay.
    if (e.channel == 0) continue;
    const EventKind k = e.kind.code();
    const bool on = k == EventKind::AccompOn || k == EventKind::MelodyOn;
    const bool off = k == EventKind::AccompOff || k == EventKind::MelodyOff;
    if (!on && !off) continue;
    const bool melody = e.staff == melodyStaff;
    // Note-ons and note-offs are both rewritten, so each off keeps the kind of its on.
    if (on) e.kind = melody ? "FM" : "FA";
    else e.kind = melody ? "nFM" : "nFA";
  }
}

LyricPlace lyricAt(const Song& song, long line) {
  if (song.lyrics.empty()) return {};
  // Scans back line by line; the lyric line stores the words' line in `note` and the syllable in
  // `velocity`.
  for (long i = std::min(line, song.eventCount); i >= 1; --i) {
    const Event& e = song.at(i);
    if (e.kind.code() == EventKind::Lyric) return {static_cast<int>(e.note), e.velocity};
  }
  return {};
}

std::string defaultPartName(int channel, int program) {
  if (channel == kDrumChannel) return "Drums";
  return std::string(generalMidiName(program < 0 ? 0 : program));
}

}  // namespace lyravo::song
