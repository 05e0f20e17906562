#pragma once
// The one song in memory: the raw table as read from the file, the working
// table in play order, and the indexes built over them. Lines are numbered
// from 1 in both tables; index 0 exists and is never used, so that every
// part of the program speaks of the same line numbers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "song/EventKind.h"
#include "song/MidiParts.h"

namespace lyravo::song {

// One line of the raw table, exactly as the song file gave it.
struct RawLine {
  int staff = 0;
  std::string kind;
  long note = 0;
  int velocity = 0;
  long delay = 0;  // ms at tempo 120 to the next line
  std::string measureNumber;
};

// Fermata ("Long" passage) codes of longStartMark and longEndMark; a passage
// runs from a start mark to the next end mark. The bipedal form waits out
// the passage's own length in accompaniment play; the autoskip form jumps
// to its end and waits for the musician.
namespace longmark {
constexpr long kSongBipedalStart = 111;   // a passage of the song ("Long Bipedal Début")
constexpr long kSongBipedalEnd = 112;
constexpr long kSongAutoskipStart = 221;  // a passage switched to the autoskip form
constexpr long kSongAutoskipEnd = 222;
constexpr long kUserBipedalStart = 311;   // placed by the musician (F7), bipedal form
constexpr long kUserBipedalEnd = 312;
constexpr long kUserAutoskipStart = 321;  // placed by the musician, autoskip form
constexpr long kUserAutoskipEnd = 322;
constexpr bool isBipedalEnd(long mark) { return mark == kSongBipedalEnd || mark == kUserBipedalEnd; }
constexpr bool isAutoskipEnd(long mark) { return mark == kSongAutoskipEnd || mark == kUserAutoskipEnd; }
constexpr bool isEnd(long mark) { return isBipedalEnd(mark) || isAutoskipEnd(mark); }
}  // namespace longmark

// The parts of a working line that few passes read: the measure label, the
// pedal marks and actions, the sub-event lists, the trill and soft marks,
// the phrase of a measure and the latency display's shift. Most lines carry
// none of them, so a line keeps them in a block of its own, made on the
// first change and copied with the line.
struct EventExtras {
  std::string measureLabel;
  std::string pedalAction;
  std::string pedalMarks;
  std::string pedalPercentKind;
  std::string subEventLines;
  std::string subEventDelays;
  std::string trillMark;
  std::string softMark;
  long phraseOfLine = 0;
  long latencyShiftMs = 0;
  long latencyLink = 0;
  long trillValue = 0;
  float pedalPercent = 0.0F;
};

// One line of the working event table, small enough that a long song's
// table stays compact and inserting a line moves little: what every pass
// and every tick reads is in the line; the rest (EventExtras) is reached
// through extras() and changed through editExtras().
struct Event {
  long delay = 0;    // ms at tempo 120 to the next event
  long delayMs = 0;  // actual ms at the current tempos
  EventKindText kind;  // the kind text, with its code read once
  std::int32_t note = 0;
  std::int32_t velocity = 0;
  std::int32_t staff = 0;
  std::int32_t localTempo = 0;
  std::int32_t redirect = 0;  // a line number
  std::int16_t flashMark = 0;
  std::int16_t longStartMark = 0;  // a longmark start code, 0 none
  std::int16_t longEndMark = 0;    // a longmark end code, 0 none
  // Lines of an imported MIDI file keep what the file gave them: the channel
  // (1..16) the note or message belongs to, and on notes and program lines
  // the program (0..127) and bank (controller 0 x 128 + controller 32) in
  // force on that channel at the line's time. 0 and -1 on every line of
  // our own songs.
  std::int16_t program = -1;
  std::int16_t bank = -1;
  std::int8_t channel = 0;
  // An empty line put in before the song's first event so that a pedal can
  // go down ahead of it; the next rebuild of the pedal actions takes it out
  // again, so that rebuilds never pile such lines up.
  bool pedalLeadIn = false;

  const EventExtras& extras() const { return extras_.get(); }
  EventExtras& editExtras() { return extras_.edit(); }
  bool hasExtras() const { return extras_.held(); }
  // Changes the extras of a line that has them, and leaves a line without
  // them as it is: for clearing, which must not make a block on every line.
  template <class Change>
  void ifExtras(Change change) {
    if (extras_.held()) change(extras_.edit());
  }

 private:
  // The extras block: none until the first change; a copied line gets its
  // own copy of the block.
  class ExtrasBox {
   public:
    ExtrasBox() = default;
    ExtrasBox(const ExtrasBox& other) : p_(other.p_ ? std::make_unique<EventExtras>(*other.p_) : nullptr) {}
    ExtrasBox(ExtrasBox&&) noexcept = default;
    ExtrasBox& operator=(const ExtrasBox& other) {
      if (this != &other) p_ = other.p_ ? std::make_unique<EventExtras>(*other.p_) : nullptr;
      return *this;
    }
    ExtrasBox& operator=(ExtrasBox&&) noexcept = default;
    ~ExtrasBox() = default;

    const EventExtras& get() const { return p_ ? *p_ : none(); }
    EventExtras& edit() {
      if (!p_) p_ = std::make_unique<EventExtras>();
      return *p_;
    }
    bool held() const { return p_ != nullptr; }

   private:
    static const EventExtras& none() {
      static const EventExtras empty;
      return empty;
    }
    std::unique_ptr<EventExtras> p_;
  };
  ExtrasBox extras_;
};

// The bound the line's size is held to.
constexpr std::size_t kMaxEventBytes = 64;

// The chronometer of the performance screen: what it shows next and the
// figures it shows.
struct Chronometer {
  long chronoSeconds = 0;          // total, or duration up to the current line
  long chronoPositionSeconds = 0;  // position when play started or stopped
  bool chronoShowTotal = false;
  bool chronoShowLocal = false;
  bool chronoShowStopped = false;
  std::string chronoTotalText = "00:00:00";
  double playStartSeconds = 0.0;  // time of day (seconds since midnight) play started
};

// The tempo map and the time signatures of an imported file, as the file
// gives them: each at its time in milliseconds as written, counted as the
// delays of the working table count (from line 1, at tempo 120).
struct WrittenTempo {
  long ms = 0;
  std::uint32_t microsPerQuarter = 0;
};
struct WrittenSignature {
  long ms = 0;
  int beats = 4;
  int beatUnit = 4;  // a power of two
};

// Where the loaded song came from. Imported files (MIDI, MusicXML) have no
// measures of our own format, no prepared pedal marks and one channel per
// part, so many screens and adaptations behave differently for them.
enum class SongSource : std::uint8_t {
  None,      // nothing loaded yet
  Own,       // our own song format (".q@n")
  Imported,  // an imported MIDI file or MusicXML score
};

struct Song {
  // Raw table (index 0 unused).
  std::vector<RawLine> raw{1};
  long rawLineCount = 0;
  // Play order (index 0 unused).
  std::vector<int> playOrder{0};
  std::vector<std::string> playOrderLabel{std::string()};
  std::vector<long> playOrderRawStart{0};
  int playOrderCount = 0;

  // Working table (index 0 unused). events.size() may exceed eventCount + 1
  // when capacity was reserved; eventCount is the number of lines in use.
  std::vector<Event> events{1};
  long eventCount = 0;

  // Section index (index 0 unused).
  std::vector<long> sectionStart{0};
  std::vector<int> sectionOrdinal{0};
  std::vector<int> sectionOrdinalA{0};
  int sectionCount = 0;
  int currentSection = 0;
  int shownSection = 0;

  long currentLine = 1;
  long lastMelodyLine = 0;
  std::vector<long> staffList{0};  // staffList[1..staffCount+2]
  long staffCount = 0;
  bool measuresAbsent = false;

  SongSource songSource = SongSource::None;
  bool imported() const { return songSource == SongSource::Imported; }
  std::string fileName;    // full path of the loaded song file
  std::string title;
  std::string author;
  std::string songName;       // path without its extension
  std::string songExtension;  // ".q@n" or ".mid", lower case
  std::string staffComposition;  // "1 chant - 2 piano ..." from the title line

  // An imported MIDI file: its parts (part n is midiParts[n - 1]), the one
  // the import thinks the musician plays, the one the musician plays
  // (kNoPart: every part is accompaniment), and its words.
  std::vector<MidiPart> midiParts;
  int preselectedPart = kNoPart;
  int musicianPart = kNoPart;
  std::vector<LyricLine> lyrics;
  // An imported MusicXML score: the numbers of its measures as written, in
  // the order they are printed (a repeated passage once), which the
  // engraved pages show; empty for every other song.
  std::vector<std::string> scoreMeasures;
  // The verses the words of such a score have (0 or 1: nothing to choose),
  // and the verse sung: 0 (kFirstVerse) each pass through a repeat its own,
  // else that verse throughout. A reload keeps it.
  int verses = 0;
  int verse = 0;
  // The file's tempo map and time signatures, which an export writes again;
  // empty for our own songs, whose export keeps a single tempo.
  std::vector<WrittenTempo> writtenTempos;
  std::vector<WrittenSignature> writtenSignatures;

  // Extreme velocities found in the song (127/0 when none) and the maps
  // applied at sending time, indexed by velocity 1..127 (0 unused).
  int songFMVelocityMin = 127, songFMVelocityMax = 0;
  int songFAVelocityMin = 127, songFAVelocityMax = 0;
  int songMidVelocityMin = 127, songMidVelocityMax = 0;
  std::array<int, 128> velocityMapFM{};
  std::array<int, 128> velocityMapFA{};

  // Loader flags shared with the parts that reload or import.
  bool reloading = false;      // RechargerSong is running
  bool keepSettings = false;   // tempo, transposition and key survive the load
  bool skipExpansion = false;  // the working table came from a MIDI import
  // The MIDI import left in eventDelayMs each line's milliseconds, rounded
  // from its absolute time in the file: the loader keeps them instead of
  // converting eventDelay line by line.
  bool delayMsFromImport = false;
  bool loadingSong = false;    // from the choice of a song until it is ready
  bool postLoadPending = false;  // the post-load chain waits for the interpretation choice
  bool pedalPrepared = false;
  bool loadedBefore = false;  // a song was opened since the program started

  std::string interpretationLetters;  // letters of the song's ".qun" files, ascending
  // Position in interpretationLetters of the interpretation chosen, saved or
  // shown; -1 when none.
  int currentInterpretation = -1;
  // The fixed pedal-duration store came from an interpretation.
  bool pedalFixLoaded = false;
  // The target velocity ranges in force before an interpretation changed
  // them; the next song starts from them again.
  struct VelocityBounds {
    int fmMin = 0, fmMax = 0, faMin = 0, faMax = 0, midMin = 0, midMax = 0;
  };
  VelocityBounds boundsBeforeInterpretation;
  bool boundsKept = false;

  // The song carries pedal marks in use: set when they are applied and when
  // the scheduler times a pedal press, cleared when it times a release.
  bool songHasPedalMarks = false;
  // Listing of the first song lines left by every stop (50 lines each);
  // emptied when a song is loaded.
  std::string stopDump;

  Chronometer chrono;

  Event& at(long line) { return events[static_cast<std::size_t>(line)]; }
  const Event& at(long line) const { return events[static_cast<std::size_t>(line)]; }
  // sectionStart(k) with the "0 when absent" rule the scans rely on.
  long sectionStartOr0(int k) const {
    return (k >= 1 && k <= sectionCount) ? sectionStart[static_cast<std::size_t>(k)] : 0;
  }
};

}  // namespace lyravo::song
