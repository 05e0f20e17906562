#include "song/MusicXml.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Text.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/ZipArchive.h"
#include "song/EventKind.h"
#include "song/GeneralMidi.h"
#include "song/MidiParts.h"
#include "song/Song.h"

namespace lyravo::song {

namespace {

using xml::Element;

// The resolution of the MIDI file the score is played into: every usual
// division of the quarter (halves to 1/32, triplets, quintuplets) is whole.
constexpr long kTicksPerQuarter = 480;
constexpr long kTicksPerWhole = 4 * kTicksPerQuarter;
// A measure or a note longer than this many quarters holds no music but an
// absurd value: the score is refused.
constexpr long kMaxMeasureQuarters = 1024;
// The longest song the MIDI file can time: delta times have 28 bits.
constexpr long kMaxSongTicks = 0x0FFFFFFF;
// More staves than this make no score anyone plays along with.
constexpr int kMaxStavesPerPart = 16;
constexpr int kMaxTracks = 512;
// A grace note lasts a thirty-second, taken from the note it leans on, and
// never more than half of it.
constexpr long kGraceTicks = kTicksPerQuarter / 8;
// A breath mark takes a sixteenth from the end of its note, a caesura an
// eighth, never more than half the note: that silence is the short Long
// passage the musician may take or let go by.
constexpr long kBreathTicks = kTicksPerQuarter / 4;
constexpr long kCaesuraTicks = kTicksPerQuarter / 2;
// Velocities: mezzo-forte until a dynamic says otherwise; `sound dynamics`
// is a percentage of forte, which is 90.
constexpr int kDefaultVelocity = 80;
constexpr double kForteVelocity = 90.0;
constexpr int kAccentBoost = 15;
constexpr int kReleaseVelocity = 64;
constexpr double kStaccatoShare = 0.5;
constexpr double kDefaultTempo = 120.0;
constexpr double kLowestTempo = 10.0, kHighestTempo = 400.0;
constexpr double kMicrosPerMinute = 60000000.0;
// "rit." and "rall." slow the tempo down to this share of the tempo before
// them by the "a tempo" or the next tempo mark, "accel." speeds it up as
// much; the ramp is played as a tempo change every eighth.
constexpr double kRitardandoShare = 0.75;
constexpr double kAccelerandoShare = 1.0 / kRitardandoShare;
constexpr long kRampStepTicks = kTicksPerQuarter / 2;
// A dynamic mark this close after the end of a crescendo or diminuendo (on
// the note that follows it) is the one the wedge leads to.
constexpr long kWedgeReachTicks = kTicksPerQuarter * 2;
// The drum of an unpitched note whose instrument names none: the snare.
constexpr int kDefaultDrumNote = 38;
constexpr int kNoPitch = -1;
constexpr int kChannels = 16;
// Time signature denominators a MIDI file can write: 1 .. 2^7.
constexpr int kMaxDenominatorPower = 7;
constexpr int kMaxNumerator = 255;
// Meta events written.
constexpr std::uint8_t kMetaTrackName = 0x03, kMetaLyric = 0x05, kMetaEndOfTrack = 0x2F, kMetaTempo = 0x51,
                       kMetaTimeSignature = 0x58, kMetaKeySignature = 0x59;

// Dynamics marks and the velocities they give.
struct DynamicMark {
  std::string_view name;
  int velocity;
};
constexpr std::array<DynamicMark, 10> kDynamics = {{{"pppp", 20}, {"ppp", 30}, {"pp", 42}, {"p", 55}, {"mp", 67},
                                                     {"mf", 80}, {"f", 92}, {"ff", 105}, {"fff", 117}, {"ffff", 127}}};

// General MIDI programs (from 0) guessed from a part's or instrument's
// name; the first entry whose word the name holds wins, so the longer
// names come before the words they contain.
struct NamedProgram {
  std::string_view word;
  int program;
};
constexpr std::array<NamedProgram, 47> kNamedPrograms = {{
    {"contrabass", 43}, {"double bass", 43}, {"string bass", 43}, {"bass guitar", 33}, {"electric bass", 33},
    {"acoustic bass", 32}, {"violoncell", 42}, {"cello", 42}, {"violin", 40}, {"viool", 40}, {"violon", 40},
    {"viola", 41}, {"alt viool", 41}, {"english horn", 69}, {"cor anglais", 69}, {"recorder", 74},
    {"blokfluit", 74}, {"flute a bec", 74}, {"piccolo", 72}, {"flute", 73}, {"fluit", 73}, {"flûte", 73},
    {"oboe", 68}, {"hobo", 68}, {"clarinet", 71}, {"klarinet", 71}, {"bassoon", 70}, {"fagot", 70},
    {"horn", 60}, {"hoorn", 60}, {"trumpet", 56}, {"trompet", 56}, {"trombone", 57}, {"tuba", 58},
    {"sax", 65}, {"harpsichord", 6}, {"clavecin", 6}, {"organ", 19}, {"orgel", 19}, {"orgue", 19},
    {"accordion", 21}, {"guitar", 24}, {"gitaar", 24}, {"harp", 46}, {"strings", 48}, {"piano", 0},
    {"celesta", 8},
}};
// Voices: a choir sound for every sung part.
constexpr int kVoiceProgram = 52;
constexpr std::array<std::string_view, 18> kVoiceWords = {
    "soprano", "mezzo", "alto", "tenor", "baritone", "bass", "voice", "vocal", "voix", "stem", "chant",
    "zang", "sing", "choir", "chorus", "chœur", "koor", "melod"};
constexpr int kPianoProgram = 0;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

int guessProgram(std::string_view name) {
  const std::string n = lower(name);
  if (n.empty()) return -1;
  for (const NamedProgram& p : kNamedPrograms) {
    if (n.find(p.word) != std::string::npos) return p.program;
  }
  for (std::string_view w : kVoiceWords) {
    if (n.find(w) != std::string::npos) return kVoiceProgram;
  }
  return -1;
}

// A whole number of the text; `fallback` when it holds none.
long longOf(std::string_view text, long fallback) {
  const auto first = text.find_first_not_of(" \t\r\n+");
  if (first == std::string_view::npos) return fallback;
  text.remove_prefix(first);
  long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc()) return fallback;
  (void)end;
  return v;
}

double doubleOf(std::string_view text, double fallback) {
  const auto first = text.find_first_not_of(" \t\r\n+");
  if (first == std::string_view::npos) return fallback;
  text.remove_prefix(first);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return fallback;
  (void)end;
  return v;
}

struct Refusal {
  ScoreImportStatus status;
  std::string reason;
};

// One note or rest of a measure, its times in ticks from the measure's start.
struct ScoreNote {
  long start = 0;
  long length = 0;
  int pitch = kNoPitch;  // sounding MIDI note; kNoPitch for a rest
  int staff = 1;
  int velocity = kDefaultVelocity;
  int dynamic = kDefaultVelocity;  // the dynamic in force, before accents; -1 when the note gives its own
  bool tieStart = false, tieStop = false;
  bool fermata = false;
  bool staccato = false;
  long breathTicks = 0;  // silence a breath mark or caesura takes from its end
  // The syllables sung on it: verse number, text ("-" at the end when the
  // word goes on).
  std::vector<std::pair<int, std::string>> lyrics;
};

struct Tempo {
  long at = 0;
  double quarterBpm = kDefaultTempo;
};

// A change of tempo written as words: a gradual one starting, or the
// tempo from before it coming back.
enum class TempoWord { Slower, Faster, Back };
struct TempoWordAt {
  long at = 0;
  TempoWord word = TempoWord::Back;
};

// A crescendo or diminuendo, in ticks from the start of its part.
struct Wedge {
  long from = 0, to = 0;
  bool crescendo = true;
  int velocity = kDefaultVelocity;  // the dynamic where it starts
};

struct PartMeasure {
  std::vector<ScoreNote> notes;
  std::vector<Tempo> tempos;
  std::vector<TempoWordAt> tempoWords;
  long length = 0;  // where its last note or forward ends
};

// What a measure says about its place in the play order, gathered from
// every part.
struct MeasureInfo {
  std::string number;
  long nominal = 0;  // the length the time signature in force gives
  int beats = 4, beatType = 4;
  bool newTime = false;
  bool hasKey = false;
  int fifths = 0, mode = 0;
  bool forward = false;
  int backwardTimes = 0;  // plays of the section a backward repeat closes; 0 none
  std::vector<int> endings;
  bool segno = false, coda = false, tocoda = false, dacapo = false, dalsegno = false, fine = false;
  bool barFermata = false;
};

struct ScorePart {
  std::string id;
  std::string name;
  std::string instrumentName;
  int channel = 0;  // 1..16 given by the score; 0 none
  int program = -1;
  bool drums = false;
  int drumNote = kDefaultDrumNote;
  std::map<std::string, int> instrumentDrums;  // score-instrument id -> note
  int staves = 1;
  bool lyrics = false;
  std::vector<PartMeasure> measures;
};

int stepSemitone(char step) {
  switch (step) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

class Reader {
 public:
  explicit Reader(const Element& root) : root_(root) {}

  bool read(Refusal& refusal) {
    readPartList();
    for (const Element& p : root_.children) {
      if (p.name != "part") continue;
      ScorePart* part = partById(std::string(p.attribute("id")));
      if (!readPart(p, *part, refusal)) return false;
    }
    std::erase_if(parts_, [](const ScorePart& p) { return p.measures.empty(); });
    if (parts_.empty()) {
      refusal = {ScoreImportStatus::NotMusicXml, "no part with a measure"};
      return false;
    }
    return true;
  }

  std::vector<ScorePart>& parts() { return parts_; }
  std::vector<MeasureInfo>& infos() { return infos_; }

 private:
  ScorePart* partById(const std::string& id) {
    for (ScorePart& p : parts_) {
      if (p.id == id) return &p;
    }
    ScorePart& p = parts_.emplace_back();
    p.id = id;
    return &p;
  }

  void readPartList() {
    const Element* list = root_.child("part-list");
    if (list == nullptr) return;
    for (const Element& sp : list->children) {
      if (sp.name != "score-part") continue;
      ScorePart& part = parts_.emplace_back();
      part.id = std::string(sp.attribute("id"));
      part.name = std::string(sp.childText("part-name"));
      if (lower(part.name) == "mxl" || part.name.find_first_not_of(" ") == std::string::npos) part.name.clear();
      bool first = true;
      for (const Element& c : sp.children) {
        if (c.name == "score-instrument" && part.instrumentName.empty()) {
          part.instrumentName = std::string(c.childText("instrument-name"));
        }
        if (c.name != "midi-instrument") continue;
        const long unpitched = longOf(c.childText("midi-unpitched"), 0);
        if (unpitched >= 1 && unpitched <= 128) {
          part.instrumentDrums[std::string(c.attribute("id"))] = static_cast<int>(unpitched - 1);
          if (first) part.drumNote = static_cast<int>(unpitched - 1);
        }
        if (!first) continue;
        first = false;
        const long channel = longOf(c.childText("midi-channel"), 0);
        if (channel >= 1 && channel <= kChannels) part.channel = static_cast<int>(channel);
        const long program = longOf(c.childText("midi-program"), 0);
        if (program >= 1 && program <= kGeneralMidiPrograms) part.program = static_cast<int>(program - 1);
        if (part.channel == kDrumChannel || unpitched >= 1) part.drums = true;
      }
    }
  }

  MeasureInfo& info(std::size_t index) {
    if (infos_.size() <= index) infos_.resize(index + 1);
    return infos_[index];
  }

  long ticksOf(long duration, long divisions) const {
    return static_cast<long>(std::llround(static_cast<double>(duration) * kTicksPerQuarter / static_cast<double>(divisions)));
  }

  static void readSound(const Element& sound, MeasureInfo& m, PartMeasure& pm, long at, int& velocity, bool& tempoGiven) {
    if (sound.hasAttribute("tempo")) {
      const double t = doubleOf(sound.attribute("tempo"), 0);
      if (t > 0) {
        pm.tempos.push_back({at, std::clamp(t, kLowestTempo, kHighestTempo)});
        tempoGiven = true;
      }
    }
    if (sound.hasAttribute("dynamics")) {
      const double d = doubleOf(sound.attribute("dynamics"), -1);
      if (d >= 0) velocity = std::clamp(static_cast<int>(std::lround(d * kForteVelocity / 100.0)), 1, 127);
    }
    if (sound.hasAttribute("segno")) m.segno = true;
    if (sound.hasAttribute("coda")) m.coda = true;
    if (sound.hasAttribute("tocoda")) m.tocoda = true;
    if (sound.hasAttribute("dalsegno")) m.dalsegno = true;
    if (sound.attribute("dacapo") == "yes") m.dacapo = true;
    if (sound.hasAttribute("fine")) m.fine = true;
  }

  // Tempo changes written as words: "rit.", "rall.", "accel.", "a tempo".
  static std::optional<TempoWord> tempoWordOf(std::string_view words) {
    std::vector<std::string> t;  // the words, lower case
    const std::string all = lower(words);
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t end = std::min(all.find(' ', at), all.size());
      if (end > at) t.push_back(all.substr(at, end - at));
      at = end + 1;
    }
    std::size_t i = 0;
    while (i < t.size() && (t[i] == "poco" || t[i] == "molto" || t[i] == "un" || t[i] == "sempre" || t[i] == "più" || t[i] == "piu")) ++i;
    if (i >= t.size()) return std::nullopt;
    const std::string& w = t[i];
    const std::string next = i + 1 < t.size() ? t[i + 1] : "";
    if (w == "rit" || w.starts_with("rit.") || w.starts_with("ritard") || w.starts_with("riten") || w.starts_with("rall") ||
        w.starts_with("allarg")) {
      return TempoWord::Slower;
    }
    if (w.starts_with("accel") || w.starts_with("string.") || w.starts_with("stringend")) return TempoWord::Faster;
    if ((w == "a" && next.starts_with("tempo")) || (w == "tempo" && (next == "i" || next == "primo" || next == "1"))) return TempoWord::Back;
    return std::nullopt;
  }

  // Jumps and ends written as words, for scores that give no sound for them.
  static void readWords(std::string_view words, MeasureInfo& m) {
    std::string w = lower(words);
    std::erase(w, ' ');
    if (w.starts_with("d.c.") || w.starts_with("dacapo")) m.dacapo = true;
    else if (w.starts_with("d.s.") || w.starts_with("dalsegno")) m.dalsegno = true;
    else if (w == "fine" || w == "fine.") m.fine = true;
    else if (w.starts_with("tocoda") || w == "coda→" || w.starts_with("al coda")) m.tocoda = true;
  }

  bool readPart(const Element& p, ScorePart& part, Refusal& refusal) {
    long divisions = 1;
    int velocity = kDefaultVelocity;
    int transpose = 0;
    int beats = 4, beatType = 4;
    std::vector<int> ending;  // the numbers of the ending open across measures
    std::size_t index = 0;
    long partTime = 0;  // ticks from the part's start to the measure's
    std::vector<Wedge> wedges;
    std::map<std::string, Wedge> openWedges;       // by wedge number
    std::vector<std::pair<long, int>> dynamicMarks;  // time, velocity
    for (const Element& me : p.children) {
      if (me.name != "measure") continue;
      MeasureInfo& m = info(index);
      PartMeasure& pm = part.measures.emplace_back();
      if (m.number.empty()) m.number = std::string(me.attribute("number"));
      long pos = 0, lastStart = 0, lastSteal = 0;
      std::map<std::string, std::vector<bool>> graces;  // per voice: grace notes waiting, before (true) or on the beat
      std::map<std::string, std::vector<ScoreNote>> graceNotes;
      std::vector<int> measureEnding = ending;
      for (const Element& c : me.children) {
        if (c.name == "attributes") {
          if (const long d = longOf(c.childText("divisions"), 0); d > 0) divisions = d;
          if (const Element* k = c.child("key"); k != nullptr && k->child("fifths") != nullptr) {
            m.hasKey = true;
            m.fifths = static_cast<int>(std::clamp(longOf(k->childText("fifths"), 0), -7L, 7L));
            m.mode = k->childText("mode") == "minor" ? 1 : 0;
          }
          if (const Element* t = c.child("time"); t != nullptr && t->child("beats") != nullptr) {
            long b = 0;
            std::string_view text = t->childText("beats");
            // Composite signatures ("3+2") add up.
            while (!text.empty()) {
              const auto plus = text.find('+');
              b += longOf(text.substr(0, plus), 0);
              if (plus == std::string_view::npos) break;
              text.remove_prefix(plus + 1);
            }
            const long bt = longOf(t->childText("beat-type"), 4);
            if (b >= 1 && b <= kMaxMeasureQuarters && bt >= 1 && bt <= 128) {
              beats = static_cast<int>(b);
              beatType = static_cast<int>(bt);
              m.newTime = true;
            }
          }
          if (const long s = longOf(c.childText("staves"), 0); s >= 1) {
            if (s > kMaxStavesPerPart) {
              refusal = {ScoreImportStatus::Unreadable, "a part of " + std::to_string(s) + " staves"};
              return false;
            }
            part.staves = std::max(part.staves, static_cast<int>(s));
          }
          if (const Element* t = c.child("transpose")) {
            transpose = static_cast<int>(std::clamp(longOf(t->childText("chromatic"), 0), -48L, 48L) +
                                         12 * std::clamp(longOf(t->childText("octave-change"), 0), -4L, 4L));
          }
        } else if (c.name == "backup" || c.name == "forward") {
          const long d = longOf(c.childText("duration"), 0);
          if (d < 0 || d > kMaxMeasureQuarters * divisions) {
            refusal = {ScoreImportStatus::Unreadable, "measure " + m.number + ": a " + c.name + " of " + std::to_string(d) + " divisions"};
            return false;
          }
          pos = c.name == "backup" ? std::max(0L, pos - ticksOf(d, divisions)) : pos + ticksOf(d, divisions);
          pm.length = std::max(pm.length, pos);
        } else if (c.name == "direction") {
          bool tempoGiven = false;
          double metronome = 0;
          for (const Element& dt : c.children) {
            if (dt.name != "direction-type") continue;
            for (const Element& x : dt.children) {
              if (x.name == "dynamics") {
                for (const Element& d : x.children) {
                  for (const DynamicMark& mark : kDynamics) {
                    if (d.name == mark.name) {
                      velocity = mark.velocity;
                      dynamicMarks.emplace_back(partTime + pos, velocity);
                    }
                  }
                }
              } else if (x.name == "wedge") {
                const std::string_view type = x.attribute("type");
                const std::string number(x.attribute("number"));
                if (type == "crescendo" || type == "diminuendo") {
                  openWedges[number] = {partTime + pos, partTime + pos, type == "crescendo", velocity};
                } else if (type == "stop") {
                  if (auto it = openWedges.find(number); it != openWedges.end()) {
                    it->second.to = partTime + pos;
                    if (it->second.to > it->second.from) wedges.push_back(it->second);
                    openWedges.erase(it);
                  }
                }
              } else if (x.name == "segno") {
                m.segno = true;
              } else if (x.name == "coda") {
                m.coda = true;
              } else if (x.name == "words") {
                readWords(x.text, m);
                if (const std::optional<TempoWord> word = tempoWordOf(x.text)) pm.tempoWords.push_back({pos, *word});
              } else if (x.name == "metronome") {
                const std::string_view unit = x.childText("beat-unit");
                double quarters = unit == "whole" ? 4 : unit == "half" ? 2 : unit == "eighth" ? 0.5 : unit == "16th" ? 0.25 : 1;
                if (x.child("beat-unit-dot") != nullptr) quarters *= 1.5;
                const double perMinute = doubleOf(x.childText("per-minute"), 0);
                if (perMinute > 0) metronome = perMinute * quarters;
              }
            }
          }
          if (const Element* s = c.child("sound")) readSound(*s, m, pm, pos, velocity, tempoGiven);
          if (!tempoGiven && metronome > 0) pm.tempos.push_back({pos, std::clamp(metronome, kLowestTempo, kHighestTempo)});
        } else if (c.name == "sound") {
          bool tempoGiven = false;
          readSound(c, m, pm, pos, velocity, tempoGiven);
        } else if (c.name == "barline") {
          const std::string_view location = c.attribute("location");
          if (c.child("fermata") != nullptr && location != "left") m.barFermata = true;
          if (c.child("segno") != nullptr) m.segno = true;
          if (c.child("coda") != nullptr) m.coda = true;
          if (const Element* r = c.child("repeat")) {
            if (r->attribute("direction") == "forward") {
              m.forward = true;
            } else {
              const long times = longOf(r->attribute("times"), 2);
              m.backwardTimes = static_cast<int>(std::clamp(times, 1L, 1000000L));
            }
          }
          if (const Element* e = c.child("ending")) {
            const std::string_view type = e->attribute("type");
            if (type == "start") {
              ending.clear();
              std::string_view numbers = e->attribute("number");
              while (!numbers.empty()) {
                const auto cut = numbers.find_first_of(", ");
                if (const long n = longOf(numbers.substr(0, cut), 0); n >= 1 && n <= 1000) ending.push_back(static_cast<int>(n));
                if (cut == std::string_view::npos) break;
                numbers.remove_prefix(cut + 1);
              }
              measureEnding = ending;
            } else {
              ending.clear();
            }
          }
        } else if (c.name == "note") {
          if (!readNote(c, part, pm, m, divisions, velocity, transpose, pos, lastStart, lastSteal, graces, graceNotes, refusal)) return false;
        }
      }
      if (m.endings.empty()) m.endings = measureEnding;
      m.beats = beats;
      m.beatType = beatType;
      m.nominal = std::max(1L, beats * kTicksPerWhole / beatType);
      if (pm.length > kMaxMeasureQuarters * kTicksPerQuarter) {
        refusal = {ScoreImportStatus::Unreadable, "measure " + m.number + " lasts more than " + std::to_string(kMaxMeasureQuarters) + " quarters"};
        return false;
      }
      partTime += std::max(pm.length, m.nominal);
      ++index;
    }
    shapeWedges(part, wedges, dynamicMarks);
    return true;
  }

  // The velocities under a crescendo or diminuendo rise or fall, in time,
  // from the dynamic where it starts to the dynamic just after its end, or
  // to one dynamic level up or down when none follows (which then holds
  // until the next mark).
  void shapeWedges(ScorePart& part, const std::vector<Wedge>& wedges, std::vector<std::pair<long, int>> marks) const {
    if (wedges.empty()) return;
    std::stable_sort(marks.begin(), marks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<long> starts;  // of each measure, in ticks from the part's start
    long t = 0;
    for (std::size_t i = 0; i < part.measures.size(); ++i) {
      starts.push_back(t);
      t += std::max(part.measures[i].length, infos_[i].nominal);
    }
    for (const Wedge& w : wedges) {
      const auto after = std::find_if(marks.begin(), marks.end(), [&](const auto& mk) { return mk.first >= w.to; });
      int target = 0;
      bool held = false;
      if (after != marks.end() && after->first - w.to <= kWedgeReachTicks &&
          (w.crescendo ? after->second > w.velocity : after->second < w.velocity)) {
        target = after->second;
      } else {
        held = true;
        std::size_t level = 0;  // the mark nearest the starting dynamic
        for (std::size_t k = 1; k < kDynamics.size(); ++k) {
          if (std::abs(kDynamics[k].velocity - w.velocity) < std::abs(kDynamics[level].velocity - w.velocity)) level = k;
        }
        if (w.crescendo) level = std::min(level + 1, kDynamics.size() - 1);
        else level = level == 0 ? 0 : level - 1;
        target = kDynamics[level].velocity;
      }
      const long holdUntil = after != marks.end() ? after->first : std::numeric_limits<long>::max();
      for (std::size_t i = 0; i < part.measures.size(); ++i) {
        for (ScoreNote& n : part.measures[i].notes) {
          if (n.dynamic < 0) continue;
          const long at = starts[i] + n.start;
          int v = 0;
          if (at >= w.from && at < w.to) {
            v = w.velocity + static_cast<int>(std::lround(static_cast<double>(target - w.velocity) * static_cast<double>(at - w.from) /
                                                          static_cast<double>(w.to - w.from)));
          } else if (held && at >= w.to && at < holdUntil) {
            v = target;
          } else {
            continue;
          }
          n.velocity = std::clamp(v + n.velocity - n.dynamic, 1, 127);
          n.dynamic = v;
        }
      }
    }
  }

  bool readNote(const Element& c, ScorePart& part, PartMeasure& pm, MeasureInfo& m, long divisions, int velocity,
                int transpose, long& pos, long& lastStart, long& lastSteal, std::map<std::string, std::vector<bool>>& graces,
                std::map<std::string, std::vector<ScoreNote>>& graceNotes, Refusal& refusal) {
    const long d = longOf(c.childText("duration"), 0);
    if (d < 0 || d > kMaxMeasureQuarters * divisions) {
      refusal = {ScoreImportStatus::Unreadable, "measure " + m.number + ": a note of " + std::to_string(d) + " divisions"};
      return false;
    }
    const Element* grace = c.child("grace");
    const bool chord = c.child("chord") != nullptr;
    const std::string voice(c.childText("voice"));
    ScoreNote n;
    n.length = ticksOf(d, divisions);
    n.staff = static_cast<int>(std::clamp(longOf(c.childText("staff"), 1), 1L, static_cast<long>(kMaxStavesPerPart)));
    part.staves = std::max(part.staves, n.staff);
    n.velocity = velocity;
    n.dynamic = velocity;
    if (c.hasAttribute("dynamics")) {
      const double dyn = doubleOf(c.attribute("dynamics"), -1);
      if (dyn >= 0) {
        n.velocity = std::clamp(static_cast<int>(std::lround(dyn * kForteVelocity / 100.0)), 1, 127);
        n.dynamic = -1;
      }
    }
    if (const Element* pitch = c.child("pitch")) {
      const std::string_view step = pitch->childText("step");
      const int s = step.empty() ? -1 : stepSemitone(step[0]);
      const long octave = longOf(pitch->childText("octave"), -100);
      const long alter = std::lround(doubleOf(pitch->childText("alter"), 0));
      if (s >= 0 && octave >= -1 && octave <= 10) {
        const long midi = (octave + 1) * 12 + s + alter + transpose;
        if (midi >= 0 && midi <= 127) n.pitch = static_cast<int>(midi);
      }
    } else if (c.child("unpitched") != nullptr) {
      part.drums = true;
      n.pitch = part.drumNote;
      if (const Element* inst = c.child("instrument")) {
        const auto it = part.instrumentDrums.find(std::string(inst->attribute("id")));
        if (it != part.instrumentDrums.end()) n.pitch = it->second;
      }
    }
    for (const Element& x : c.children) {
      if (x.name == "tie") {
        if (x.attribute("type") == "start") n.tieStart = true;
        if (x.attribute("type") == "stop") n.tieStop = true;
      } else if (x.name == "notations") {
        for (const Element& y : x.children) {
          if (y.name == "fermata") n.fermata = true;
          if (y.name == "tied") {
            if (y.attribute("type") == "start") n.tieStart = true;
            if (y.attribute("type") == "stop") n.tieStop = true;
          }
          if (y.name != "articulations") continue;
          for (const Element& a : y.children) {
            if (a.name == "staccato" || a.name == "staccatissimo") n.staccato = true;
            if (a.name == "accent" || a.name == "strong-accent") n.velocity = std::min(127, n.velocity + kAccentBoost);
            if (a.name == "breath-mark") n.breathTicks = std::max(n.breathTicks, kBreathTicks);
            if (a.name == "caesura") n.breathTicks = std::max(n.breathTicks, kCaesuraTicks);
          }
        }
      } else if (x.name == "lyric") {
        std::string text;
        for (const Element& t : x.children) {
          if (t.name != "text") continue;
          // Elided syllables are sung on one note; a blank would cut the
          // word in two.
          if (!text.empty()) text += '_';
          text += t.text;
        }
        std::erase(text, ' ');
        if (text.empty()) continue;
        const std::string_view syllabic = x.childText("syllabic");
        if (syllabic == "begin" || syllabic == "middle") text += '-';
        n.lyrics.emplace_back(static_cast<int>(std::clamp(longOf(x.attribute("number"), 1), 1L, static_cast<long>(kMostVerses))), text);
        part.lyrics = true;
      }
    }
    if (grace != nullptr) {
      // Played when the note it leans on comes: before its beat when the
      // score says the time is taken from the note before, else on it.
      n.length = kGraceTicks;
      graces[voice].push_back(grace->hasAttribute("steal-time-previous"));
      graceNotes[voice].push_back(n);
      return true;
    }
    if (chord) {
      n.start = lastStart;
      n.length = std::max(0L, n.length - lastSteal);
    } else {
      n.start = pos;
      lastSteal = 0;
      if (auto it = graceNotes.find(voice); it != graceNotes.end() && !it->second.empty()) {
        std::vector<ScoreNote>& g = it->second;
        const bool before = graces[voice].front();
        const long count = static_cast<long>(g.size());
        const long each = std::max(1L, std::min(kGraceTicks, n.length / 2 / count));
        const long first = before ? std::max(0L, pos - count * each) : pos;
        for (long i = 0; i < count; ++i) {
          ScoreNote& gn = g[static_cast<std::size_t>(i)];
          gn.start = first + i * each;
          gn.length = each;
          pm.notes.push_back(gn);
        }
        if (!before) {
          lastSteal = count * each;
          n.start += lastSteal;
          n.length -= lastSteal;
        }
        g.clear();
        graces[voice].clear();
      }
      lastStart = n.start;
      pos += ticksOf(d, divisions);
    }
    pm.length = std::max(pm.length, n.start + n.length);
    pm.notes.push_back(std::move(n));
    return true;
  }

  const Element& root_;
  std::vector<ScorePart> parts_;
  std::vector<MeasureInfo> infos_;
};

// One measure as played: which, on which pass through its repeat.
struct Play {
  int measure = 0;
  int pass = 1;
};

// The measures in play order: repeats taken as many times as written, the
// endings of each pass, and one D.C. or D.S. (after which repeats are not
// taken again, and Fine and To Coda count).
bool unroll(std::vector<MeasureInfo>& infos, std::vector<Play>& order, Refusal& refusal) {
  const int n = static_cast<int>(infos.size());
  // Coda signs without any "To Coda": the first sign is where to jump from.
  bool anyToCoda = false;
  for (const MeasureInfo& m : infos) anyToCoda = anyToCoda || m.tocoda;
  if (!anyToCoda) {
    int signs = 0;
    for (const MeasureInfo& m : infos) signs += m.coda ? 1 : 0;
    if (signs >= 2) {
      for (MeasureInfo& m : infos) {
        if (m.coda) {
          m.coda = false;
          m.tocoda = true;
          break;
        }
      }
    }
  }
  // Whether the run of ending measures a measure belongs to ends with a
  // backward repeat (a first ending), which is not played after a jump.
  std::vector<bool> firstEnding(static_cast<std::size_t>(n), false);
  for (int i = 0; i < n;) {
    if (infos[static_cast<std::size_t>(i)].endings.empty()) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < n && infos[static_cast<std::size_t>(j + 1)].endings == infos[static_cast<std::size_t>(i)].endings &&
           infos[static_cast<std::size_t>(j)].backwardTimes == 0)
      ++j;
    const bool repeats = infos[static_cast<std::size_t>(j)].backwardTimes > 0;
    for (int k = i; k <= j; ++k) firstEnding[static_cast<std::size_t>(k)] = repeats;
    i = j + 1;
  }
  const std::size_t cap = static_cast<std::size_t>(n) * kMaxPlaysPerMeasure;
  int i = 0, start = 0, pass = 1;
  bool jumped = false, cameBack = false;
  while (i < n) {
    if (order.size() >= cap) {
      refusal = {ScoreImportStatus::Unreadable, "the repeats play measure " + infos[static_cast<std::size_t>(i)].number +
                                                    " more than " + std::to_string(kMaxPlaysPerMeasure) + " times"};
      return false;
    }
    const MeasureInfo& m = infos[static_cast<std::size_t>(i)];
    if (m.forward && !cameBack) {
      start = i;
      pass = 1;
    }
    cameBack = false;
    if (!m.endings.empty()) {
      const bool play = jumped ? !firstEnding[static_cast<std::size_t>(i)]
                               : std::find(m.endings.begin(), m.endings.end(), pass) != m.endings.end();
      if (!play) {
        ++i;
        continue;
      }
    }
    order.push_back({i, pass});
    if (jumped && m.fine) break;
    if (jumped && m.tocoda) {
      int j = i + 1;
      while (j < n && !infos[static_cast<std::size_t>(j)].coda) ++j;
      if (j < n) {
        i = j;
        continue;
      }
    }
    if (m.backwardTimes > 0 && !jumped) {
      if (pass < m.backwardTimes) {
        ++pass;
        i = start;
        cameBack = true;
        continue;
      }
      pass = 1;
      start = i + 1;
    } else if (!m.endings.empty() && !firstEnding[static_cast<std::size_t>(i)] &&
               (i + 1 >= n || infos[static_cast<std::size_t>(i + 1)].endings != m.endings)) {
      // The last ending closes its repeat.
      pass = 1;
      start = i + 1;
    }
    if (m.dacapo && !jumped) {
      jumped = true;
      i = start = 0;
      pass = 1;
      continue;
    }
    if (m.dalsegno && !jumped) {
      int j = i;
      while (j >= 0 && !infos[static_cast<std::size_t>(j)].segno) --j;
      if (j < 0) {
        j = 0;
        while (j < n && !infos[static_cast<std::size_t>(j)].segno) ++j;
      }
      if (j < n) {
        jumped = true;
        i = start = j;
        pass = 1;
        continue;
      }
    }
    ++i;
  }
  return true;
}

// A time signature a MIDI file can write for a measure of `ticks`: the
// score's own when it fits, else the smallest denominator that does.
bool signatureFor(long ticks, const MeasureInfo& m, int& num, int& den) {
  if (m.beats * kTicksPerWhole / m.beatType == ticks && m.beats <= kMaxNumerator &&
      std::has_single_bit(static_cast<unsigned>(m.beatType)) && m.beatType <= (1 << kMaxDenominatorPower)) {
    num = m.beats;
    den = m.beatType;
    return true;
  }
  for (int power = 0; power <= kMaxDenominatorPower; ++power) {
    const long unit = kTicksPerWhole >> power;
    if (ticks % unit == 0 && ticks / unit <= kMaxNumerator && ticks / unit >= 1) {
      num = static_cast<int>(ticks / unit);
      den = 1 << power;
      return true;
    }
  }
  num = static_cast<int>(std::clamp(ticks / (kTicksPerWhole >> kMaxDenominatorPower), 1L, static_cast<long>(kMaxNumerator)));
  den = 1 << kMaxDenominatorPower;
  return false;
}

// A Long passage to lay on the lines: from the lines at `from` (after them)
// to the first line at or after `to`.
struct Passage {
  long from = 0;
  long to = 0;
  long startMark = 0, endMark = 0;
};

// The MIDI file the score plays into, event by event.
struct MidiEvent {
  long tick = 0;
  int rank = 0;  // at one tick: note-offs, then metas and programs, then note-ons
  std::vector<std::uint8_t> bytes;
};

void putVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t buffer[5];
  int n = 0;
  buffer[n++] = static_cast<std::uint8_t>(v & 0x7F);
  while ((v >>= 7) != 0) buffer[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n > 0) out.push_back(buffer[--n]);
}

MidiEvent meta(long tick, std::uint8_t type, const std::string& data, int rank = 1) {
  MidiEvent e{tick, rank, {0xFF, type}};
  putVarLen(e.bytes, static_cast<std::uint32_t>(data.size()));
  e.bytes.insert(e.bytes.end(), data.begin(), data.end());
  return e;
}

void putBig(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

std::vector<std::uint8_t> writeFile(std::vector<std::vector<MidiEvent>>& tracks) {
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  putBig(out, static_cast<std::uint32_t>(tracks.size()), 2);
  putBig(out, kTicksPerQuarter, 2);
  for (auto& track : tracks) {
    std::stable_sort(track.begin(), track.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank; });
    std::vector<std::uint8_t> body;
    long last = 0;
    for (const MidiEvent& e : track) {
      putVarLen(body, static_cast<std::uint32_t>(e.tick - last));
      last = e.tick;
      body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    body.insert(body.end(), {0, 0xFF, kMetaEndOfTrack, 0});
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBig(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

// What the tempo does at a tick of the unrolled score.
struct TempoCue {
  enum Kind { Back, Mark, Slower, Faster };  // in their order at one tick
  long tick = 0;
  Kind kind = Mark;
  double quarterBpm = 0;  // of a mark
};

void putTempo(std::vector<MidiEvent>& map, long tick, double quarterBpm) {
  const auto us = static_cast<std::uint32_t>(std::lround(kMicrosPerMinute / std::clamp(quarterBpm, kLowestTempo, kHighestTempo)));
  MidiEvent e{tick, 0, {0xFF, kMetaTempo, 3}};
  putBig(e.bytes, us, 3);
  map.push_back(e);
}

// The tempo events of the marks and of the ramps between "rit.", "rall."
// or "accel." and what ends them ("a tempo", a tempo mark, another such
// word, or the end of the score): a ramp is written as a tempo change
// every eighth, from the tempo before it to its share of it, or to the
// mark that ends it when that mark lies the ramp's way. "a tempo" brings
// back the tempo from before the first ramp.
void writeTempos(std::vector<TempoCue>& cues, long end, std::vector<MidiEvent>& map) {
  std::stable_sort(cues.begin(), cues.end(),
                   [](const TempoCue& a, const TempoCue& b) { return a.tick != b.tick ? a.tick < b.tick : a.kind < b.kind; });
  // Several parts write the same word or mark at one place.
  cues.erase(std::unique(cues.begin(), cues.end(),
                         [](const TempoCue& a, const TempoCue& b) { return a.tick == b.tick && a.kind == b.kind; }),
             cues.end());
  double current = kDefaultTempo;
  double beforeRamp = 0;  // 0 when no ramp has run since the last mark
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const TempoCue& c = cues[i];
    if (c.kind == TempoCue::Mark) {
      putTempo(map, c.tick, c.quarterBpm);
      current = c.quarterBpm;
      beforeRamp = 0;
      continue;
    }
    if (c.kind == TempoCue::Back) {
      if (beforeRamp > 0) {
        putTempo(map, c.tick, beforeRamp);
        current = beforeRamp;
        beforeRamp = 0;
      }
      continue;
    }
    // A ramp runs on over the same word written again (by another part).
    std::size_t j = i + 1;
    while (j < cues.size() && (cues[j].tick == c.tick || cues[j].kind == c.kind)) ++j;
    const long to = j < cues.size() ? cues[j].tick : end;
    const bool slower = c.kind == TempoCue::Slower;
    double target = current * (slower ? kRitardandoShare : kAccelerandoShare);
    if (j < cues.size() && cues[j].kind == TempoCue::Mark && (slower ? cues[j].quarterBpm < current : cues[j].quarterBpm > current)) {
      target = cues[j].quarterBpm;
    }
    if (beforeRamp == 0) beforeRamp = current;
    const long steps = std::max(1L, (to - c.tick) / kRampStepTicks);
    for (long s = 0; s < steps; ++s) {
      putTempo(map, c.tick + s * (to - c.tick) / steps, current + (target - current) * static_cast<double>(s + 1) / static_cast<double>(steps));
    }
    current = target;
    i = j - 1;
  }
}

struct Built {
  int verses = 0;                   // of the part that carries the words
  std::vector<std::uint8_t> file;
  std::vector<long> measureStarts;  // of each played measure, and the end
  std::vector<std::string> labels;  // the score's number of each played measure
  std::vector<Passage> passages;
  int lyricTrack = -1;              // the track that carries the words
  std::vector<int> trackOfStaff;    // the first track of each part, by part
  long notes = 0;
  long fermatas = 0;
};

bool build(Reader& reader, Built& out, Refusal& refusal, int verse) {
  std::vector<ScorePart>& parts = reader.parts();
  std::vector<MeasureInfo>& infos = reader.infos();
  std::vector<Play> order;
  if (!unroll(infos, order, refusal)) return false;
  // Measure lengths: the longest part, else the time signature's.
  std::vector<long> lengths(infos.size(), 0);
  for (std::size_t i = 0; i < infos.size(); ++i) {
    for (const ScorePart& p : parts) {
      if (i < p.measures.size()) lengths[i] = std::max(lengths[i], p.measures[i].length);
    }
    if (lengths[i] == 0) lengths[i] = infos[i].nominal;
  }
  long total = 0;
  for (const Play& play : order) {
    out.measureStarts.push_back(total);
    out.labels.push_back(infos[static_cast<std::size_t>(play.measure)].number);
    total += lengths[static_cast<std::size_t>(play.measure)];
    if (total > kMaxSongTicks) {
      refusal = {ScoreImportStatus::Unreadable, "the score plays longer than a MIDI file can time"};
      return false;
    }
  }
  out.measureStarts.push_back(total);

  // Tracks: the tempo map, then one per staff of each part.
  std::vector<std::vector<MidiEvent>> tracks(1);
  int lyricPart = -1;
  for (std::size_t p = 0; p < parts.size() && lyricPart < 0; ++p) {
    if (parts[p].lyrics) lyricPart = static_cast<int>(p);
  }
  if (lyricPart >= 0) {
    for (const auto& m : parts[static_cast<std::size_t>(lyricPart)].measures) {
      for (const ScoreNote& n : m.notes) {
        for (const auto& [number, syllable] : n.lyrics) out.verses = std::max(out.verses, number);
      }
    }
  }
  int nextChannel = 1;
  std::vector<int> firstTrack(parts.size());
  std::vector<int> channelOf(parts.size());
  for (std::size_t p = 0; p < parts.size(); ++p) {
    ScorePart& part = parts[p];
    int channel = part.channel;
    if (part.drums) channel = kDrumChannel;
    if (channel == 0) {
      if (nextChannel == kDrumChannel) ++nextChannel;
      if (nextChannel > kChannels) nextChannel = 1;
      channel = nextChannel++;
    }
    channelOf[p] = channel;
    if (part.program < 0) part.program = guessProgram(part.name);
    if (part.program < 0) part.program = guessProgram(part.instrumentName);
    if (part.program < 0) part.program = kPianoProgram;
    firstTrack[p] = static_cast<int>(tracks.size());
    if (static_cast<int>(tracks.size()) + part.staves > kMaxTracks) {
      refusal = {ScoreImportStatus::Unreadable, "more than " + std::to_string(kMaxTracks) + " staves"};
      return false;
    }
    std::string name = part.name.empty() ? part.instrumentName : part.name;
    for (int s = 1; s <= part.staves; ++s) {
      std::vector<MidiEvent>& t = tracks.emplace_back();
      if (!name.empty()) t.push_back(meta(0, kMetaTrackName, part.staves > 1 ? name + " " + std::to_string(s) : name, 0));
      if (!part.drums) {
        t.push_back({0, 1, {static_cast<std::uint8_t>(0xC0 | (channel - 1)), static_cast<std::uint8_t>(part.program)}});
      }
    }
  }
  out.trackOfStaff = firstTrack;
  if (lyricPart >= 0) out.lyricTrack = firstTrack[static_cast<std::size_t>(lyricPart)];

  // The tempo map: tempos, and a time signature wherever the measure's
  // length changes or the score writes one, so that the import's measures
  // fall where the score's do.
  std::vector<MidiEvent>& map = tracks[0];
  std::vector<TempoCue> cues;
  long lastLength = -1;
  bool lastExact = true;
  int lastFifths = 1000, lastMode = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const MeasureInfo& m = infos[static_cast<std::size_t>(order[k].measure)];
    const long at = out.measureStarts[k];
    const long length = out.measureStarts[k + 1] - at;
    if (length != lastLength || !lastExact || m.newTime) {
      int num = 4, den = 4;
      lastExact = signatureFor(length, m, num, den);
      int power = 0;
      while ((1 << power) < den) ++power;
      map.push_back({at, 1, {0xFF, kMetaTimeSignature, 4, static_cast<std::uint8_t>(num), static_cast<std::uint8_t>(power), 24, 8}});
      lastLength = length;
    }
    if (m.hasKey && (m.fifths != lastFifths || m.mode != lastMode)) {
      map.push_back({at, 1, {0xFF, kMetaKeySignature, 2, static_cast<std::uint8_t>(static_cast<std::int8_t>(m.fifths)), static_cast<std::uint8_t>(m.mode)}});
      lastFifths = m.fifths;
      lastMode = m.mode;
    }
    for (const ScorePart& part : parts) {
      if (static_cast<std::size_t>(order[k].measure) >= part.measures.size()) continue;
      const PartMeasure& pm = part.measures[static_cast<std::size_t>(order[k].measure)];
      for (const Tempo& t : pm.tempos) cues.push_back({at + t.at, TempoCue::Mark, t.quarterBpm});
      for (const TempoWordAt& w : pm.tempoWords) {
        cues.push_back({at + w.at, w.word == TempoWord::Back ? TempoCue::Back : w.word == TempoWord::Slower ? TempoCue::Slower : TempoCue::Faster, 0});
      }
    }
  }
  writeTempos(cues, total, map);

  // The notes, ties merged across bar lines and repeats.
  struct Open {
    long start = 0, end = 0;
    int velocity = 0;
    bool staccato = false;
  };
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const ScorePart& part = parts[p];
    const auto channel = static_cast<std::uint8_t>(channelOf[p] - 1);
    std::map<std::pair<int, int>, Open> open;  // (staff, pitch)
    auto flush = [&](int staff, int pitch, const Open& o) {
      std::vector<MidiEvent>& t = tracks[static_cast<std::size_t>(firstTrack[p] + staff - 1)];
      long end = o.end;
      if (o.staccato) end = o.start + std::max(1L, static_cast<long>(static_cast<double>(end - o.start) * kStaccatoShare));
      end = std::max(end, o.start + 1);
      t.push_back({o.start, 2, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(pitch), static_cast<std::uint8_t>(std::clamp(o.velocity, 1, 127))}});
      t.push_back({end, 0, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(pitch), kReleaseVelocity}});
      ++out.notes;
    };
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t mi = static_cast<std::size_t>(order[k].measure);
      if (mi >= part.measures.size()) continue;
      const long base = out.measureStarts[k];
      std::vector<const ScoreNote*> notes;
      for (const ScoreNote& n : part.measures[mi].notes) notes.push_back(&n);
      std::stable_sort(notes.begin(), notes.end(), [](const ScoreNote* a, const ScoreNote* b) { return a->start < b->start; });
      for (const ScoreNote* n : notes) {
        const long start = base + n->start;
        const long end = start + n->length;
        if (n->fermata) out.passages.push_back({start, end, longmark::kSongAutoskipStart, longmark::kSongAutoskipEnd});
        const long breath = std::min(n->breathTicks, n->length / 2);
        if (breath > 0) out.passages.push_back({end - breath, end, longmark::kSongBipedalStart, longmark::kSongBipedalEnd});
        if (static_cast<int>(p) == lyricPart && !n->lyrics.empty()) {
          // Unless a verse is chosen, each pass through a repeat sings its
          // own verse. Words written once under several verses (a refrain)
          // are sung in every verse.
          const int wanted = verse > 0 ? verse : order[k].pass;
          const std::string* text = verse > 0 && n->lyrics.size() > 1 ? nullptr : &n->lyrics.front().second;
          for (const auto& [number, syllable] : n->lyrics) {
            if (number == wanted) text = &syllable;
          }
          if (text != nullptr) tracks[static_cast<std::size_t>(firstTrack[p] + n->staff - 1)].push_back(meta(start, kMetaLyric, *text, 1));
        }
        if (n->pitch == kNoPitch) continue;
        const std::pair<int, int> key{n->staff, n->pitch};
        auto it = open.find(key);
        if (it != open.end() && !(n->tieStop && std::abs(it->second.end - start) <= 1)) {
          flush(key.first, key.second, it->second);
          open.erase(it);
          it = open.end();
        }
        if (it == open.end()) {
          it = open.emplace(key, Open{start, end - breath, n->velocity, n->staccato}).first;
        } else {
          it->second.end = end - breath;
          it->second.staccato = n->staccato;
        }
        if (!n->tieStart) {
          flush(key.first, key.second, it->second);
          open.erase(it);
        }
      }
    }
    for (const auto& [key, o] : open) flush(key.first, key.second, o);
  }
  // Fermatas over bar lines hold the measure's last chord to its end.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::size_t mi = static_cast<std::size_t>(order[k].measure);
    if (!infos[mi].barFermata) continue;
    long last = 0;
    for (const ScorePart& part : parts) {
      if (mi >= part.measures.size()) continue;
      for (const ScoreNote& n : part.measures[mi].notes) last = std::max(last, n.start);
    }
    out.passages.push_back({out.measureStarts[k] + last, out.measureStarts[k + 1], longmark::kSongAutoskipStart,
                            longmark::kSongAutoskipEnd});
  }
  // One passage per place: fermatas of several parts on one chord are one,
  // and a passage that starts inside another belongs to it.
  std::stable_sort(out.passages.begin(), out.passages.end(), [](const Passage& a, const Passage& b) { return a.from < b.from; });
  std::vector<Passage> merged;
  for (const Passage& pa : out.passages) {
    if (!merged.empty() && pa.from < merged.back().to) {
      Passage& last = merged.back();
      last.to = std::max(last.to, pa.to);
      // A fermata wins over a breath.
      if (pa.startMark == longmark::kSongAutoskipStart) {
        last.startMark = pa.startMark;
        last.endMark = pa.endMark;
      }
      continue;
    }
    merged.push_back(pa);
  }
  out.passages = std::move(merged);
  for (const Passage& pa : out.passages) out.fermatas += pa.startMark == longmark::kSongAutoskipStart ? 1 : 0;
  out.file = writeFile(tracks);
  return true;
}

// Lays the Long passages and the measure labels on the lines the MIDI
// import made; `ticks` holds each line's tick in the file.
void layOnLines(Song& song, std::vector<long>& ticks, const Built& built) {
  // A passage starts on an empty line of its own, put in after the lines of
  // its first tick, so that the held chord is struck before the wait.
  std::vector<std::size_t> at;  // old line before which a passage's line goes
  for (const Passage& pa : built.passages) {
    const auto it = std::upper_bound(ticks.begin() + 1, ticks.begin() + song.eventCount + 1, pa.from);
    at.push_back(static_cast<std::size_t>(it - ticks.begin()));
  }
  std::vector<Event> events;
  std::vector<long> newTicks;
  events.reserve(static_cast<std::size_t>(song.eventCount) + at.size() + 1);
  newTicks.reserve(events.capacity());
  std::vector<long> startLines;
  std::size_t next = 0;
  long lastTimed = -1;
  const std::size_t lines = static_cast<std::size_t>(song.eventCount);
  for (std::size_t i = 0; i <= lines + 1; ++i) {
    while (next < at.size() && at[next] == i && i > 0) {
      Event e;
      e.kind = "";
      e.staff = 1;
      // The wait after the passage's first tick goes on from its own line.
      if (lastTimed >= 0) {
        Event& before = events[static_cast<std::size_t>(lastTimed)];
        e.delay = before.delay;
        e.delayMs = before.delayMs;
        before.delay = before.delayMs = 0;
      }
      e.longStartMark = built.passages[next].startMark;
      startLines.push_back(static_cast<long>(events.size()));
      events.push_back(e);
      newTicks.push_back(built.passages[next].from);
      lastTimed = static_cast<long>(events.size()) - 1;
      ++next;
    }
    if (i > lines) break;
    events.push_back(std::move(song.events[i]));
    newTicks.push_back(ticks[i]);
    if (i > 0 && events.back().kind != "FMes") lastTimed = static_cast<long>(events.size()) - 1;
  }
  const long count = static_cast<long>(events.size()) - 1;
  for (std::size_t j = 0; j < startLines.size(); ++j) {
    long l = std::min(startLines[j] + 1, count);
    while (l < count && (newTicks[static_cast<std::size_t>(l)] < built.passages[j].to || events[static_cast<std::size_t>(l)].kind == "FMes")) ++l;
    events[static_cast<std::size_t>(l)].longEndMark = built.passages[j].endMark;
  }
  for (long l = 1; l <= count; ++l) {
    Event& e = events[static_cast<std::size_t>(l)];
    e.redirect = l;
    if (!isMeasureStart(e.kind.code())) continue;
    const auto it = std::upper_bound(built.measureStarts.begin(), built.measureStarts.end() - 1, newTicks[static_cast<std::size_t>(l)]);
    const auto k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - built.measureStarts.begin()) - 1);
    const std::string& number = built.labels[k];
    e.editExtras().measureLabel = std::to_string(k + 1) + "/" + (number.empty() ? std::string("?") : number);
  }
  song.events = std::move(events);
  song.eventCount = count;
  ticks = std::move(newTicks);
}

}  // namespace

bool isMusicXmlFileName(std::string_view name) {
  return base::endsWithNoCase(name, ".musicxml") || base::endsWithNoCase(name, ".xml") || base::endsWithNoCase(name, ".mxl");
}

ScoreImportResult importMusicXml(Song& song, std::string_view text, const xml::Parser& parser, int verse) {
  ScoreImportResult result;
  if (!parser) {
    result.reason = "no XML parser";
    return result;
  }
  const xml::Document doc = parser(text, xml::Limits{});
  if (!doc.ok()) {
    result.status = ScoreImportStatus::NotMusicXml;
    result.reason = "not well-formed XML: " + doc.error;
    return result;
  }
  if (doc.root.name == "score-timewise") {
    result.status = ScoreImportStatus::Timewise;
    result.reason = "a timewise score";
    return result;
  }
  if (doc.root.name != "score-partwise") {
    result.status = ScoreImportStatus::NotMusicXml;
    result.reason = "the root element is <" + doc.root.name + ">, not <score-partwise>";
    return result;
  }
  Reader reader(doc.root);
  Refusal refusal{ScoreImportStatus::Unreadable, ""};
  Built built;
  if (!reader.read(refusal) || !build(reader, built, refusal, verse)) {
    result.status = refusal.status;
    result.reason = refusal.reason;
    return result;
  }
  std::vector<long> ticks;
  const MidiImportResult midi = importMidi(song, built.file, &ticks);
  if (!midi.imported()) {
    result.reason = "the score's notes could not be played: " + midi.reason;
    return result;
  }
  layOnLines(song, ticks, built);
  song.verses = built.verses;
  song.verse = std::clamp(verse, kFirstVerse, kMostVerses);
  song.scoreMeasures.clear();
  for (const MeasureInfo& m : reader.infos()) song.scoreMeasures.push_back(m.number);
  // The part that carries the words is the musician's, else the import's choice.
  if (built.lyricTrack >= 0) {
    for (std::size_t i = 0; i < song.midiParts.size(); ++i) {
      if (song.midiParts[i].track == built.lyricTrack) {
        song.preselectedPart = static_cast<int>(i) + 1;
        break;
      }
    }
  }
  result.status = ScoreImportStatus::Imported;
  result.songTempo = midi.songTempo;
  result.notes = built.notes;
  result.fermatas = built.fermatas;
  result.measuresPlayed = static_cast<int>(built.labels.size());
  return result;
}

bool scoreInArchive(std::span<const std::uint8_t> bytes, const xml::Parser& parser, std::string& text,
                    ScoreImportResult& failure) {
  files::ZipArchive zip(bytes);
  if (!zip.ok()) {
    failure.reason = "a damaged zip archive: " + zip.error();
    return false;
  }
  // The container names the score; without one, the first XML member
  // outside META-INF is taken.
  std::string rootFile;
  std::string container;
  if (zip.read("META-INF/container.xml", kMaxScoreBytes, container) && parser) {
    const xml::Document doc = parser(container, xml::Limits{});
    if (doc.ok()) {
      if (const Element* files = doc.root.child("rootfiles")) {
        if (const Element* first = files->child("rootfile")) rootFile = std::string(first->attribute("full-path"));
      }
    }
  }
  if (rootFile.empty()) {
    for (const std::string& name : zip.names()) {
      if (!name.starts_with("META-INF/") && isMusicXmlFileName(name)) {
        rootFile = name;
        break;
      }
    }
  }
  if (rootFile.empty()) {
    failure.status = ScoreImportStatus::NotMusicXml;
    failure.reason = "a zip archive that holds no score";
    return false;
  }
  if (!zip.read(rootFile, kMaxScoreBytes, text)) {
    failure.reason = "a damaged zip archive: " + zip.error();
    return false;
  }
  return true;
}

ScoreImportResult openMusicXml(Song& song, const std::string& path, const xml::Parser& parser, int verse) {
  ScoreImportResult result;
  const files::BoundedRead file = files::readBounded(path, kMaxScoreBytes);
  if (file.error == files::BoundedReadError::TooLarge) {
    result.reason = path + " is larger than any score the program reads";
    return result;
  }
  if (file.error != files::BoundedReadError::None) {
    result.reason = "cannot read " + path;
    return result;
  }
  const std::vector<std::uint8_t>& bytes = file.bytes;
  if (!files::looksLikeZip(bytes)) {
    return importMusicXml(song, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), parser, verse);
  }
  std::string text;
  if (!scoreInArchive(bytes, parser, text, result)) return result;
  return importMusicXml(song, text, parser, verse);
}

}  // namespace lyravo::song
