#include "song/MidiImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <queue>
#include <vector>

#include "base/Text.h"
#include "platform/files/BoundedRead.h"
#include "platform/midi/smf/SmfReader.h"
#include "platform/text/Cp1252.h"
#include "song/SongTable.h"

namespace lyravo::song {

namespace {

using smf::ReadStatus;

// Meta events the import reads.
constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaTrackName = 0x03;
constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaTimeSignature = 0x58;
constexpr std::uint8_t kMetaKeySignature = 0x59;
// Controllers of channel 1 that become pedal lines, and their pedal numbers.
constexpr int kSustainController = 64, kSustainPedal = 1;
constexpr int kSoftController = 67, kSoftPedal = 3;
constexpr int kPedalDownFrom = 64;  // controller values from here on press the pedal
constexpr std::uint8_t kControlChangeChannel1 = 0xB0;
// Bank select, most and least significant parts: kept with the program
// change that follows them.
constexpr int kBankSelectMsb = 0, kBankSelectLsb = 32;
constexpr int kBankMsbWeight = 128;
// The controllers that shape the sound and pass through at their times:
// modulation, volume, pan, expression, the three pedals, reverb, chorus;
// and the parameter selection and data entry that set the pitch-bend range.
constexpr std::array<int, 13> kPassedControllers = {1, 7, 10, 11, 64, 66, 67, 91, 93, 6, 38, 100, 101};
constexpr int kChannels = 16;
// A time signature's denominator is 2 to this power at most (1/128).
constexpr int kMaxDenominatorPower = 7;
// Release velocity of the notes still held when their track ends.
constexpr int kEndOfTrackRelease = 64;
constexpr int kHighestStaff = 100;
// Measures are marked every this many times songTempo (three beats), and
// every this many measures also starts a phrase.
constexpr long kMeasureUnits = 6;
constexpr int kMeasuresPerPhrase = 10;
// Without a time signature a file is in 4/4.
constexpr int kDefaultBeats = 4, kDefaultBeatUnit = 4;
constexpr int kQuarterUnit = 4;
constexpr long kFallbackSongTempo = 120;
// Units of eventDelay per millisecond for a file timed in SMPTE frames:
// such a file is given 500 units a beat at 120 beats per minute.
constexpr long kSmpteUnitsPerBeat = 500;
// The fixed head: its two melody lines and their delay (in units).
constexpr long kHeadDelayUnits = 120;
constexpr int kHeadHighNote = 127, kHeadHighVelocity = 60;
constexpr int kHeadLowNote = 1, kHeadLowVelocity = 64;
constexpr long kHeadLines = 4;
constexpr double kMsPerMinute = 60000.0;
constexpr double kTempo120 = 120.0;

enum class Kind : std::uint8_t {
  NoteOn, NoteOff, PedalDown, PedalUp, TimeSignature, KeySignature,
  Control, Program, Bend, Lyric,
  Bank,  // a bank select: read into the program that follows, no line of its own
};

const char* kindText(Kind k) {
  switch (k) {
    case Kind::NoteOn: return "FA";
    case Kind::NoteOff: return "nFA";
    case Kind::PedalDown: return "Ped";
    case Kind::PedalUp: return "Ped*";
    case Kind::TimeSignature: return "FMes";
    case Kind::KeySignature: return "FArm";
    case Kind::Control: return "FCtl";
    case Kind::Program: return "FPrg";
    case Kind::Bend: return "FBnd";
    case Kind::Lyric: return "FLyr";
    case Kind::Bank: return "";
  }
  return "";
}

// One line made from the file, at its absolute tick.
struct Line {
  long tick = 0;
  Kind kind = Kind::NoteOn;
  std::uint8_t note = 0;
  std::int16_t velocity = 0;  // a key signature's sharps (+) or flats (-)
  std::int16_t staff = 1;
  std::int16_t denominator = 0;  // time signatures
  std::uint8_t channel = 0;      // 1..16 for channel messages
  std::int16_t program = -1;     // in force on the channel (notes, programs)
  std::int16_t bank = -1;
  std::int16_t track = 0;
  int value = 0;                 // a pitch bend's 14 bits; a lyric's syllable
};

// A text or lyric event that may be a syllable of the words.
struct TextEvent {
  long tick = 0;
  int track = 0;
  bool lyric = false;  // a lyric event (else a text event)
  std::string text;
};

// A time or key signature of the first track of a format 1 file (its tempo
// map): it goes into the busiest track, in front of that track's first line
// at or after its time.
struct MapEntry {
  long tick = 0;
  Line line;
};

struct Reading {
  std::vector<std::vector<Line>> tracks;
  std::vector<std::string> trackNames;
  std::vector<TextEvent> texts;
  long events = 0;  // events read whole, in every track
  std::vector<MapEntry> tempoMapEntries;
  std::vector<std::pair<long, std::uint32_t>> tempos;
  long endTick = 0;
  long noteOns = 0;
  bool damaged = false;
  std::string reason;

  void damage(std::string why) {
    if (!damaged) reason = std::move(why);
    damaged = true;
  }
};

bool passedController(int controller) {
  return std::find(kPassedControllers.begin(), kPassedControllers.end(), controller) != kPassedControllers.end();
}

// Names and words as UTF-8 whatever the file was written with.
std::string payloadText(smf::Bytes p) {
  return text::guessedTextToUtf8(std::string_view(reinterpret_cast<const char*>(p.data()), p.size()));
}

// One track chunk: its lines, its tempo changes, its name, its texts and,
// in the tempo map of a format 1 file, its signatures. Staves are given
// once every track is read.
void readTrack(smf::Bytes bytes, int track, bool tempoMap, Reading& r) {
  std::vector<Line>& lines = r.tracks.emplace_back();
  r.trackNames.emplace_back();
  lines.reserve(bytes.size() / 4);
  // Held notes per channel and note: a note-off ends a note of its own channel.
  std::vector<long> held(static_cast<std::size_t>(kChannels) * 128, 0);
  auto heldOf = [&held](int channel, int note) -> long& {
    return held[static_cast<std::size_t>(channel - 1) * 128 + static_cast<std::size_t>(note)];
  };
  const std::string where = "track " + std::to_string(track) + ": ";
  smf::TrackReader reader(bytes);
  smf::TrackEvent e;
  long tick = 0;
  bool ended = false;
  while (!ended) {
    const ReadStatus status = reader.next(e);
    if (status == ReadStatus::End) break;
    if (status == ReadStatus::Truncated) {
      r.damage(where + "an event runs past the end of the track");
      break;
    }
    if (status == ReadStatus::Overlong) {
      r.damage(where + "a variable-length number of more than four bytes");
      break;
    }
    if (status == ReadStatus::Damaged) {
      r.damage(where + "a status byte inside a message, or a data byte without a status");
      continue;
    }
    ++r.events;
    tick += static_cast<long>(e.delta);
    Line line;
    line.tick = tick;
    line.track = static_cast<std::int16_t>(track);
    const std::uint8_t type = e.status & 0xF0;
    const auto channel = static_cast<std::uint8_t>((e.status & 0x0F) + 1);
    if (type == 0x90 || type == 0x80) {
      const std::uint8_t note = e.data1;
      long& h = heldOf(channel, note);
      if (type == 0x90 && e.data2 > 0) {
        line.kind = Kind::NoteOn;
        ++h;
        ++r.noteOns;
      } else if (type == 0x90 || h > 0) {
        // A note-on of velocity 0 is always a note-off; a note-off only ends a held note.
        line.kind = Kind::NoteOff;
        if (h > 0) --h;
      } else {
        continue;
      }
      line.note = note;
      line.velocity = e.data2;
      line.channel = channel;
      lines.push_back(line);
    } else if (e.status == kControlChangeChannel1 &&
               (e.data1 == kSustainController || e.data1 == kSoftController)) {
      // Channel 1's sustain and soft pedals are the song's pedal lines.
      line.kind = e.data2 >= kPedalDownFrom ? Kind::PedalDown : Kind::PedalUp;
      line.note = e.data1 == kSustainController ? kSustainPedal : kSoftPedal;
      line.velocity = e.data2;
      line.channel = channel;
      lines.push_back(line);
    } else if (type == 0xB0) {
      if (e.data1 == kBankSelectMsb || e.data1 == kBankSelectLsb) {
        line.kind = Kind::Bank;
      } else if (passedController(e.data1)) {
        line.kind = Kind::Control;
      } else {
        continue;
      }
      line.note = e.data1;
      line.velocity = e.data2;
      line.channel = channel;
      lines.push_back(line);
    } else if (type == 0xC0) {
      line.kind = Kind::Program;
      line.note = e.data1;
      line.program = e.data1;
      line.channel = channel;
      lines.push_back(line);
    } else if (type == 0xE0) {
      line.kind = Kind::Bend;
      line.value = e.data1 | (e.data2 << 7);
      line.channel = channel;
      lines.push_back(line);
    } else if (e.isMeta()) {
      const smf::Bytes p = e.payload;
      if (e.metaType == kMetaEndOfTrack) {
        ended = true;
      } else if (e.metaType == kMetaTrackName) {
        if (r.trackNames.back().empty()) r.trackNames.back() = payloadText(p);
      } else if (e.metaType == kMetaLyric || e.metaType == kMetaText) {
        r.texts.push_back({tick, track, e.metaType == kMetaLyric, payloadText(p)});
      } else if (e.metaType == kMetaTempo && p.size() >= 3) {
        const std::uint32_t us = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        if (us > 0) r.tempos.emplace_back(tick, us);
      } else if (e.metaType == kMetaTimeSignature && p.size() >= 2 && p[1] <= kMaxDenominatorPower) {
        line.kind = Kind::TimeSignature;
        line.velocity = p[0];
        line.denominator = static_cast<std::int16_t>(1 << p[1]);
        if (tempoMap) r.tempoMapEntries.push_back({tick, line});
        else lines.push_back(line);
      } else if (e.metaType == kMetaKeySignature && p.size() >= 1) {
        line.kind = Kind::KeySignature;
        line.velocity = static_cast<std::int8_t>(p[0]);
        if (tempoMap) r.tempoMapEntries.push_back({tick, line});
        else lines.push_back(line);
      }
    }
  }
  // Notes still held when the track ends are released there.
  for (int c = 1; c <= kChannels; ++c) {
    for (int note = 0; note < 128; ++note) {
      for (long k = 0; k < heldOf(c, note); ++k) {
        Line off;
        off.tick = tick;
        off.kind = Kind::NoteOff;
        off.note = static_cast<std::uint8_t>(note);
        off.velocity = kEndOfTrackRelease;
        off.channel = static_cast<std::uint8_t>(c);
        off.track = static_cast<std::int16_t>(track);
        lines.push_back(off);
      }
    }
  }
  r.endTick = std::max(r.endTick, tick);
}

// One staff per (track, channel) pair that holds notes, numbered in track
// order and, within a track, in the order of the channels' first notes;
// the pairs past the last staff share it. The other lines of a channel go
// to the staff of their own pair, else to the first staff of that channel;
// a channel message for a channel that plays no note is dropped (nothing
// would sound by it). Signatures go to the first staff of their track.
void giveStaves(Reading& r, std::vector<MidiPart>& parts) {
  const std::size_t trackCount = r.tracks.size();
  std::vector<std::array<int, kChannels + 1>> ofPair(trackCount);
  std::array<int, kChannels + 1> firstOfChannel{};
  std::vector<int> firstOfTrack(trackCount, 0);
  std::vector<int> partsOfTrack(trackCount, 0);
  int count = 0;
  for (std::size_t t = 0; t < trackCount; ++t) {
    ofPair[t].fill(0);
    for (const Line& l : r.tracks[t]) {
      if (l.kind != Kind::NoteOn || ofPair[t][l.channel] != 0) continue;
      const int staff = std::min(++count, kHighestStaff);
      ofPair[t][l.channel] = staff;
      if (firstOfChannel[l.channel] == 0) firstOfChannel[l.channel] = staff;
      if (firstOfTrack[t] == 0) firstOfTrack[t] = staff;
      if (count > kHighestStaff) continue;
      MidiPart& part = parts.emplace_back();
      part.staff = staff;
      part.track = static_cast<int>(t);
      part.channel = l.channel;
      ++partsOfTrack[t];
    }
  }
  for (std::size_t t = 0; t < trackCount; ++t) {
    std::vector<Line>& lines = r.tracks[t];
    const int trackStaff = firstOfTrack[t] != 0 ? firstOfTrack[t] : 1;
    std::erase_if(lines, [&](Line& l) {
      switch (l.kind) {
        case Kind::TimeSignature:
        case Kind::KeySignature:
          l.staff = static_cast<std::int16_t>(trackStaff);
          return false;
        case Kind::PedalDown:
        case Kind::PedalUp: {
          const int staff = ofPair[t][l.channel] != 0 ? ofPair[t][l.channel] : firstOfChannel[l.channel];
          l.staff = static_cast<std::int16_t>(staff != 0 ? staff : trackStaff);
          return false;
        }
        default: {
          const int staff = ofPair[t][l.channel] != 0 ? ofPair[t][l.channel] : firstOfChannel[l.channel];
          l.staff = static_cast<std::int16_t>(staff);
          return staff == 0;
        }
      }
    });
  }
  for (MidiPart& part : parts) {
    const std::string& name = r.trackNames[static_cast<std::size_t>(part.track)];
    const bool named = name.find_first_not_of(" \t") != std::string::npos;
    part.name = named ? name : std::string();
    // A track that plays several parts names each by its instrument as well.
    if (named && partsOfTrack[static_cast<std::size_t>(part.track)] > 1) part.name += " - ";
  }
}

// Walks the merged lines in time order with the state of every channel:
// each note gets the program and bank in force, each program the bank
// selected before it; the parts get their first program, range and counts.
void followChannels(std::vector<Line>& lines, std::vector<MidiPart>& parts) {
  std::array<int, kChannels + 1> program{}, bankMsb{}, bankLsb{}, bank{};
  program.fill(-1);
  bankMsb.fill(-1);
  bankLsb.fill(-1);
  bank.fill(-1);
  std::array<int, kHighestStaff + 1> partOf{};
  partOf.fill(-1);
  for (std::size_t i = 0; i < parts.size(); ++i) partOf[static_cast<std::size_t>(parts[i].staff)] = static_cast<int>(i);
  std::array<long, kHighestStaff + 1> lastOnTick{};
  lastOnTick.fill(-1);
  std::vector<int> firstProgramLine(parts.size(), -1);
  for (Line& l : lines) {
    const std::size_t c = l.channel;
    switch (l.kind) {
      case Kind::Bank:
        (l.note == kBankSelectMsb ? bankMsb : bankLsb)[c] = l.velocity;
        break;
      case Kind::Program:
        program[c] = l.program;
        bank[c] = bankMsb[c] < 0 && bankLsb[c] < 0 ? -1 : std::max(bankMsb[c], 0) * kBankMsbWeight + std::max(bankLsb[c], 0);
        l.bank = static_cast<std::int16_t>(bank[c]);
        if (const int p = partOf[static_cast<std::size_t>(l.staff)]; p >= 0 && firstProgramLine[static_cast<std::size_t>(p)] < 0) {
          firstProgramLine[static_cast<std::size_t>(p)] = l.program;
        }
        break;
      case Kind::NoteOn:
      case Kind::NoteOff: {
        l.program = static_cast<std::int16_t>(program[c]);
        l.bank = static_cast<std::int16_t>(bank[c]);
        const int p = partOf[static_cast<std::size_t>(l.staff)];
        if (l.kind != Kind::NoteOn || p < 0) break;
        MidiPart& part = parts[static_cast<std::size_t>(p)];
        if (part.notes == 0) {
          part.program = program[c];
          part.bank = bank[c];
        }
        ++part.notes;
        part.pitchSum += l.note;
        part.lowest = std::min<int>(part.lowest, l.note);
        part.highest = std::max<int>(part.highest, l.note);
        long& last = lastOnTick[static_cast<std::size_t>(l.staff)];
        if (last == l.tick) ++part.chordNotes;
        last = l.tick;
        break;
      }
      default: break;
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    MidiPart& part = parts[i];
    // A part whose first program comes after its first note is named by it.
    const int named = part.program >= 0 ? part.program : firstProgramLine[i];
    if (part.name.empty() || part.name.ends_with(" - ")) part.name += defaultPartName(part.channel, named);
  }
}

// Karaoke headers ("@T title", "@L language") are texts about the file,
// not words to sing.
constexpr char kKaraokeHeaderMark = '@';
// Marks at the start of a syllable that begin a new line ("/") or a new
// verse ("\\"), as karaoke files write them.
constexpr char kLineMark = '/', kVerseMark = '\\';
// Without marks a line ends at a phrase's end: after a syllable that ends
// a sentence or clause (not at a comma: a hymn's "Praise God, from whom all
// blessings flow;" is one line to read), when the next syllable comes more than this many
// beats later (a rest after the note: a hymn sung in half notes is no
// string of one-word lines), or at the first word's end past this many
// characters.
constexpr int kPhraseGapBeats = 2;
constexpr std::size_t kLongestUnmarkedLine = 40;
constexpr std::string_view kPhraseEndings = ".;:!?";

// The texts that are the words: the lyric events when the file has any,
// else the text events of the track that has most of them, when they fall
// at two times or more (a text or two at the start are a comment).
std::vector<TextEvent> wordEvents(const Reading& r) {
  auto isWord = [](const TextEvent& t) { return !t.text.empty() && t.text[0] != kKaraokeHeaderMark; };
  std::vector<TextEvent> words;
  for (const TextEvent& t : r.texts) {
    if (t.lyric && isWord(t)) words.push_back(t);
  }
  if (words.empty()) {
    std::vector<int> perTrack(r.tracks.size(), 0);
    for (const TextEvent& t : r.texts) {
      if (isWord(t)) ++perTrack[static_cast<std::size_t>(t.track)];
    }
    const auto most = std::max_element(perTrack.begin(), perTrack.end());
    if (most == perTrack.end() || *most == 0) return {};
    const int track = static_cast<int>(most - perTrack.begin());
    for (const TextEvent& t : r.texts) {
      if (t.track == track && isWord(t)) words.push_back(t);
    }
    if (words.front().tick == words.back().tick) return {};
  }
  std::stable_sort(words.begin(), words.end(), [](const TextEvent& a, const TextEvent& b) { return a.tick < b.tick; });
  return words;
}

// Ticks of a silence that ends a phrase.
long phraseGapTicks(int division) {
  if (division > 0) return static_cast<long>(kPhraseGapBeats) * division;
  // SMPTE timing: frames a second times ticks a frame, one second.
  const int framesPerSecond = -static_cast<std::int8_t>(static_cast<std::uint16_t>(division) >> 8);
  return static_cast<long>(framesPerSecond) * (division & 0xFF);
}

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The words cut into lines of syllables, and one "FLyr" line for each
// syllable at its time.
std::vector<Line> readWords(const Reading& r, int division, std::vector<LyricLine>& out) {
  const std::vector<TextEvent> words = wordEvents(r);
  std::vector<Line> lines;
  if (words.empty()) return lines;
  bool marked = false, blanks = false;
  for (const TextEvent& w : words) {
    const char first = w.text.front();
    marked = marked || first == kLineMark || first == kVerseMark ||
             std::any_of(w.text.begin(), w.text.end(), isLineBreak);
    blanks = blanks || w.text.find(' ') != std::string::npos;
  }
  const long gap = phraseGapTicks(division);
  bool breakBefore = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string text = words[i].text;
    if (!text.empty() && (text.front() == kLineMark || text.front() == kVerseMark)) {
      breakBefore = true;
      text.erase(0, 1);
    }
    bool breakAfter = false;
    while (!text.empty() && isLineBreak(text.front())) {
      breakBefore = true;
      text.erase(0, 1);
    }
    while (!text.empty() && isLineBreak(text.back())) {
      breakAfter = true;
      text.pop_back();
    }
    std::erase_if(text, isLineBreak);
    // Words sent one event each, without blanks or marks: a blank after
    // each word, none after a syllable that ends with a hyphen.
    if (!blanks && !marked && !text.empty()) {
      if (text.back() == '-') text.pop_back();
      else text += ' ';
    }
    if (!text.empty()) {
      if (breakBefore || out.empty()) out.emplace_back();
      breakBefore = false;
      LyricLine& line = out.back();
      line.syllables.push_back(text);
      Line l;
      l.tick = words[i].tick;
      l.kind = Kind::Lyric;
      l.staff = 1;
      l.note = 0;
      l.velocity = static_cast<std::int16_t>(std::min<std::size_t>(out.size(), 32767));
      l.value = static_cast<int>(line.syllables.size());
      lines.push_back(l);
    }
    if (!marked && !text.empty()) {
      const auto end = text.find_last_not_of(' ');
      const bool sentence = end != std::string::npos && kPhraseEndings.find(text[end]) != std::string_view::npos;
      const bool silence = i + 1 < words.size() && words[i + 1].tick - words[i].tick > gap;
      const bool wordEnd = text.back() == ' ' || (i + 1 < words.size() && words[i + 1].text.starts_with(' '));
      const bool tooLong = wordEnd && out.back().text().size() >= kLongestUnmarkedLine;
      breakAfter = breakAfter || sentence || silence || tooLong;
    }
    if (breakAfter) breakBefore = true;
  }
  // A line's last blank is no separator.
  for (LyricLine& line : out) {
    std::string& last = line.syllables.back();
    while (last.size() > 1 && last.back() == ' ') last.pop_back();
  }
  return lines;
}

// The track with the most note-ons among tracks 1..; ties go to the lower
// number. Track 0 when it is the only one.
std::size_t busiestTrack(const Reading& r) {
  std::size_t best = 0;
  long most = -1;
  for (std::size_t t = 1; t < r.tracks.size(); ++t) {
    const long n = std::count_if(r.tracks[t].begin(), r.tracks[t].end(),
                                 [](const Line& l) { return l.kind == Kind::NoteOn; });
    if (n > most) {
      most = n;
      best = t;
    }
  }
  return best;
}

// The signatures of the tempo map go in front of the busiest track's first
// line at or after their time; those after its last line are dropped.
void insertTempoMap(Reading& r) {
  if (r.tempoMapEntries.empty() || r.tracks.empty()) return;
  std::vector<Line>& track = r.tracks[busiestTrack(r)];
  std::vector<Line> merged;
  merged.reserve(track.size() + r.tempoMapEntries.size());
  std::size_t e = 0;
  for (const Line& l : track) {
    while (e < r.tempoMapEntries.size() && r.tempoMapEntries[e].tick <= l.tick) {
      Line entry = r.tempoMapEntries[e++].line;
      entry.tick = l.tick;
      entry.staff = l.staff;
      merged.push_back(entry);
    }
    merged.push_back(l);
  }
  track = std::move(merged);
}

// Rounds to the nearest whole number, halves to even, as the delays of the
// song files are rounded.
long long roundEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

// One time-ordered sequence: at equal times the lower track first, and
// within a track the file's order.
std::vector<Line> mergeTracks(std::vector<std::vector<Line>>& tracks) {
  std::size_t total = 0;
  for (const auto& t : tracks) total += t.size();
  std::vector<Line> out;
  out.reserve(total);
  using Head = std::pair<long, std::size_t>;  // the tick of a track's next line, the track
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads;
  std::vector<std::size_t> next(tracks.size(), 0);
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    if (!tracks[t].empty()) heads.emplace(tracks[t][0].tick, t);
  }
  while (!heads.empty()) {
    const std::size_t t = heads.top().second;
    heads.pop();
    out.push_back(tracks[t][next[t]]);
    if (++next[t] < tracks[t].size()) heads.emplace(tracks[t][next[t]].tick, t);
  }
  tracks.clear();
  return out;
}

// Where a line lies in time: in units of eventDelay and in milliseconds,
// each rounded from the exact time so that no error adds up.
struct Place {
  long long units = 0;
  long long ms = 0;
};

// The ticks at which the measures start: the first at 0, each as long as
// the time signature in force says (4/4 until one is given); a signature
// that comes inside a measure starts a new one. Only the measures before
// the end of the file, and never more than `most`.
// The time signatures of every track, in time order.
std::vector<std::pair<long, Line>> timeSignatures(const Reading& r) {
  std::vector<std::pair<long, Line>> signatures;
  for (const auto& track : r.tracks) {
    for (const Line& l : track) {
      if (l.kind == Kind::TimeSignature) signatures.emplace_back(l.tick, l);
    }
  }
  for (const MapEntry& e : r.tempoMapEntries) {
    if (e.line.kind == Kind::TimeSignature) signatures.emplace_back(e.tick, e.line);
  }
  std::stable_sort(signatures.begin(), signatures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return signatures;
}

std::vector<long> measureTicks(const std::vector<std::pair<long, Line>>& signatures, int division, long endTick,
                               std::size_t most) {
  std::vector<long> ticks;
  long beats = kDefaultBeats, beatUnit = kDefaultBeatUnit;
  std::size_t next = 0;
  for (long tick = 0; (tick < endTick || tick == 0) && ticks.size() < most;) {
    for (; next < signatures.size() && signatures[next].first <= tick; ++next) {
      beats = std::max<long>(1, signatures[next].second.velocity);
      beatUnit = signatures[next].second.denominator;
    }
    ticks.push_back(tick);
    long end = tick + std::max<long>(1, beats * division * kQuarterUnit / beatUnit);
    if (next < signatures.size() && signatures[next].first < end) end = signatures[next].first;
    tick = end;
  }
  return ticks;
}

void build(Song& song, Reading& r, int division, MidiImportResult& result, std::vector<long>* eventTicks) {
  std::vector<MidiPart> parts;
  giveStaves(r, parts);
  long lastTick = r.endTick;
  for (const auto& track : r.tracks) {
    if (!track.empty()) lastTick = std::max(lastTick, track.back().tick);
  }
  std::size_t lineCount = 0;
  for (const auto& track : r.tracks) lineCount += track.size();
  const bool smpte = division < 0;
  // Files timed in beats have their measures from their time signatures.
  const auto signatures = timeSignatures(r);
  const std::vector<long> bars = smpte ? std::vector<long>{} : measureTicks(signatures, division, lastTick, lineCount + 1);
  insertTempoMap(r);
  std::vector<LyricLine> words;
  if (std::vector<Line> syllables = readWords(r, division, words); !syllables.empty()) {
    // In front, so that at one time the syllable comes before its note.
    r.tracks.insert(r.tracks.begin(), std::move(syllables));
  }
  std::vector<Line> lines = mergeTracks(r.tracks);
  followChannels(lines, parts);

  smf::TempoMap tempo(division);
  for (const auto& [tick, us] : r.tempos) tempo.add(tick, us);
  // Units of eventDelay per millisecond: the file's ticks at 120 beats per minute.
  const double unitsPerBeat = smpte ? static_cast<double>(kSmpteUnitsPerBeat) : static_cast<double>(division);
  const double unitsPerMs = unitsPerBeat * kTempo120 / kMsPerMinute;
  long songTempo = smpte ? kSmpteUnitsPerBeat / 2 : static_cast<long>(roundEven(division / 2.0));
  if (songTempo == 0) songTempo = kFallbackSongTempo;
  result.songTempo = songTempo;
  smf::TempoMap::Walker walk(tempo);  // the lines come in time order
  auto placeAt = [&](long tick) {
    const double t = walk.msAt(tick);
    return Place{roundEven(t * unitsPerMs), roundEven(t)};
  };
  const long endTick = std::max(r.endTick, lines.empty() ? 0L : lines.back().tick);

  // Measure marks every 6 x songTempo units of time passed since the last
  // mark, on the first line at or past that time; every tenth mark also
  // starts a phrase. There are at most as many as measures in the song.
  const long measure = kMeasureUnits * songTempo;
  const double endMs = tempo.msAt(endTick);
  const auto measures = smpte ? static_cast<long>(std::min<double>(static_cast<double>(lines.size()), endMs * unitsPerMs / static_cast<double>(measure) + 1))
                              : static_cast<long>(bars.size());
  const long capacity = kHeadLines + 1 + static_cast<long>(lines.size()) + 2 * measures;
  resetEvents(song, 0, capacity);
  // The file tick of the line being made, for a caller that asked for them.
  long tickNow = 0;
  if (eventTicks != nullptr) eventTicks->assign(song.events.size(), 0);
  auto put = [&](const char* kind, int staff, long note, int velocity, long d, long dMs) -> long {
    if (eventTicks != nullptr) eventTicks->push_back(tickNow);
    Event& ev = song.events.emplace_back();
    ev.kind = kind;
    ev.staff = staff;
    ev.note = note;
    ev.velocity = velocity;
    ev.delay = d;
    ev.delayMs = dMs;
    ev.redirect = static_cast<long>(song.events.size()) - 1;
    return ev.redirect;
  };
  const long headMs = static_cast<long>(roundEven(static_cast<double>(kHeadDelayUnits) / unitsPerMs));
  put("FR", 1, 0, 0, 0, 0);
  put("FM", 1, kHeadHighNote, kHeadHighVelocity, kHeadDelayUnits, headMs);
  put("FM", 1, kHeadLowNote, kHeadLowVelocity, kHeadDelayUnits, headMs);
  put("FR", 1, 0, 0, 0, 0);
  // The file's time 0 comes after the lines in front; the tempo map and the
  // signatures are kept at their times as the delays count them.
  const long leadInMs = 2 * headMs;
  song.writtenTempos.clear();
  song.writtenSignatures.clear();
  if (!smpte) {
    auto writtenMs = [&](long tick) { return leadInMs + static_cast<long>(roundEven(tempo.msAt(tick))); };
    std::vector<std::pair<long, std::uint32_t>> tempos = r.tempos;
    std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (tempos.empty() || tempos.front().first > 0) {
      song.writtenTempos.push_back({leadInMs, smf::TempoMap::kDefaultMicrosPerQuarter});
    }
    for (const auto& [tick, us] : tempos) song.writtenTempos.push_back({writtenMs(tick), us});
    for (const auto& [tick, l] : signatures) {
      song.writtenSignatures.push_back({writtenMs(tick), std::max<int>(1, l.velocity), l.denominator});
    }
  }
  // The lead-in line waits until the first line of the file. Each timed
  // line's delay is known when the next one is placed.
  long previous = put("", 1, 0, 0, 0, 0);
  Place previousPlace;
  auto time = [&](long line, const Place& p) {
    Event& e = song.at(previous);
    e.delay = static_cast<long>(p.units - previousPlace.units);
    e.delayMs = static_cast<long>(p.ms - previousPlace.ms);
    previous = line;
    previousPlace = p;
  };
  long long lastMark = 0;
  long marks = 0;
  std::size_t nextBar = 0;
  auto markMeasure = [&](long tick, const Place& p) {
    tickNow = tick;
    time(put("F1E", 1, 0, 0, 0, 0), p);
    ++marks;
    // Every tenth measure from the eleventh on starts a phrase.
    if (marks > 1 && (marks - 1) % kMeasuresPerPhrase == 0) put("FR", 1, 0, 0, 0, 0);
  };
  int lowest = 127, highest = 0;
  for (const Line& l : lines) {
    if (l.kind == Kind::Bank) continue;
    tickNow = l.tick;
    const Place p = placeAt(l.tick);
    if (smpte) {
      if (p.units - lastMark >= measure) {
        lastMark = p.units;
        time(put("F1E", 1, 0, 0, 0, 0), p);
        if (++marks % kMeasuresPerPhrase == 0) put("FR", 1, 0, 0, 0, 0);
      }
    } else {
      for (; nextBar < bars.size() && bars[nextBar] <= l.tick; ++nextBar) markMeasure(bars[nextBar], placeAt(bars[nextBar]));
    }
    if (l.kind == Kind::TimeSignature) {
      // A time signature takes no time: its delay holds the denominator.
      put(kindText(l.kind), l.staff, l.note, l.velocity, l.denominator, 0);
      continue;
    }
    long made;
    switch (l.kind) {
      case Kind::Lyric: made = put(kindText(l.kind), 1, l.velocity, l.value, 0, 0); break;
      case Kind::Bend: made = put(kindText(l.kind), l.staff, 0, l.value, 0, 0); break;
      default: made = put(kindText(l.kind), l.staff, l.note, l.velocity, 0, 0); break;
    }
    Event& ev = song.at(made);
    if (l.kind != Kind::PedalDown && l.kind != Kind::PedalUp && l.kind != Kind::Lyric) ev.channel = static_cast<std::int8_t>(l.channel);
    ev.program = l.program;
    ev.bank = l.bank;
    time(made, p);
    if (l.kind == Kind::NoteOn && l.velocity > 0) {
      lowest = std::min<int>(lowest, l.velocity);
      highest = std::max<int>(highest, l.velocity);
    }
  }
  // The measures after the last line, up to the end of the file.
  for (; nextBar < bars.size(); ++nextBar) markMeasure(bars[nextBar], placeAt(bars[nextBar]));
  time(0, Place{roundEven(endMs * unitsPerMs), roundEven(endMs)});
  song.eventCount = static_cast<long>(song.events.size()) - 1;
  if (lowest == highest) highest = lowest + 1;
  song.songMidVelocityMin = lowest;
  song.songMidVelocityMax = highest;
  song.delayMsFromImport = true;
  song.preselectedPart = preselectPart(parts);
  song.musicianPart = kNoPart;
  song.midiParts = std::move(parts);
  song.lyrics = std::move(words);
}

}  // namespace

bool isMidiFileName(std::string_view name) {
  // A karaoke file is a MIDI file whose words are text events.
  return base::endsWithNoCase(name, ".mid") || base::endsWithNoCase(name, ".midi") || base::endsWithNoCase(name, ".kar");
}

MidiImportResult importMidi(Song& song, std::span<const std::uint8_t> bytes) { return importMidi(song, bytes, nullptr); }

MidiImportResult importMidi(Song& song, std::span<const std::uint8_t> bytes, std::vector<long>* eventTicks) {
  MidiImportResult result;
  smf::SmfHeader header;
  switch (smf::readHeader(bytes, true, header)) {
    case ReadStatus::Ok:
      break;
    case ReadStatus::End:
      result.status = MidiImportStatus::NotMidi;
      result.reason = "no MThd header";
      return result;
    default:
      result.status = MidiImportStatus::Unreadable;
      result.reason = "the MThd header is cut short";
      return result;
  }
  result.format = header.format;
  if (header.format != 0 && header.format != 1) {
    result.status = MidiImportStatus::UnsupportedFormat;
    result.reason = "format " + std::to_string(header.format);
    return result;
  }
  if (header.division == 0) {
    result.status = MidiImportStatus::Unreadable;
    result.reason = "a division of 0 ticks per quarter note";
    return result;
  }
  if (header.division < 0 && !smf::isSmpteDivision(header.division)) {
    // Any other frame rate is no time code: read as one, a tick could last
    // a second and the song days.
    result.status = MidiImportStatus::Unreadable;
    result.reason = "a division that is no SMPTE time code";
    return result;
  }

  Reading r;
  smf::ChunkWalker chunks(bytes, header.chunksBegin);
  smf::Chunk chunk;
  int track = 0;
  while (track < header.trackCount && chunks.nextTrack(chunk)) {
    if (chunk.cut) r.damage("track " + std::to_string(track) + " runs past the end of the file");
    readTrack(chunk.data, track, header.format == 1 && track == 0, r);
    ++track;
  }
  if (track < header.trackCount) {
    r.damage("the header announces " + std::to_string(header.trackCount) + " tracks, the file holds " +
             std::to_string(track));
  }
  if (chunks.resynced()) r.damage("bytes between the chunks that are no chunk");
  if (track == 0 || (r.damaged && r.events == 0)) {
    // A header and nothing after it that reads as a track: no song at all,
    // so the musician is told it cannot be read instead of getting an empty
    // "damaged" song.
    result.status = MidiImportStatus::Unreadable;
    result.reason = track == 0 ? "no track chunk could be read" : "no event of any track could be read";
    return result;
  }
  result.tracksRead = track;
  result.noteOns = r.noteOns;
  build(song, r, header.division, result, eventTicks);
  result.status = r.damaged ? MidiImportStatus::Damaged : MidiImportStatus::Imported;
  result.reason = r.reason;
  return result;
}

MidiImportResult OuvrirFichierMidi(Song& song, const std::string& path) {
  MidiImportResult result;
  const files::BoundedRead file = files::readBounded(path, kMaxMidiFileBytes);
  switch (file.error) {
    case files::BoundedReadError::None: return importMidi(song, file.bytes);
    case files::BoundedReadError::TooLarge:
      result.reason = path + " is larger than any MIDI file the program reads";
      return result;
    case files::BoundedReadError::CannotRead: break;
  }
  result.reason = "cannot read " + path;
  return result;
}

}  // namespace lyravo::song
