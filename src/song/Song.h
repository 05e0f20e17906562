#pragma once
// The one song in memory: the raw table as read from the file, the working
// table in play order, and the indexes built over them. Lines are numbered
// from 1 in both tables; index 0 exists and is never used, so that every
// part of the program speaks of the same line numbers.
#include <cstdint>
#include <string>
#include <vector>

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

// One line of the working event table.
struct Event {
  std::string kind;
  int staff = 0;
  long note = 0;
  int velocity = 0;
  long delay = 0;    // ms at tempo 120 to the next event
  long delayMs = 0;  // actual ms at the current tempos
  long redirect = 0;
  std::string measureLabel;
  long phraseOfLine = 0;
  long localTempo = 0;
  long flashMark = 0;
  long longStartMark = 0;
  long longEndMark = 0;
  std::string pedalAction;
  std::string pedalMarks;
  float pedalPercent = 0.0F;
  std::string pedalPercentKind;
  long latencyShiftMs = 0;
  long latencyLink = 0;
  std::string subEventLines;
  std::string subEventDelays;
  std::string trillMark;
  long trillValue = 0;
  std::string softMark;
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

  std::string songSource;  // "Qen" for our own format, "Mid" for an imported MIDI file
  std::string fileName;    // full path of the loaded song file
  std::string title;
  std::string author;

  Event& at(long line) { return events[static_cast<std::size_t>(line)]; }
  const Event& at(long line) const { return events[static_cast<std::size_t>(line)]; }
  // sectionStart(k) with the "0 when absent" rule the scans rely on.
  long sectionStartOr0(int k) const {
    return (k >= 1 && k <= sectionCount) ? sectionStart[static_cast<std::size_t>(k)] : 0;
  }
};

}  // namespace lyravo::song
