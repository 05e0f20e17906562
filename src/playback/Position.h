#pragma once
// Where play stands in the song: the measure a line shows, the score
// measure of a measure label, the phrase play starts from. The window's
// position display (app/PositionDisplay.h) is drawn from these.
#include <string>
#include <string_view>

namespace lyravo::song {
struct Event;
struct Song;
}  // namespace lyravo::song

namespace lyravo::playback {

// A line outside the table reads as an empty line: no sound, delay 0.
const song::Event& lineOf(const song::Song& song, long line);
// A measure start with a number of its own ("0" and empty labels have none).
bool hasMeasureLabel(const song::Event& e);

// The line whose phrase and measure the display shows when the scheduler
// reaches the measure start `line`. A numbered measure start shows itself.
// An unnumbered one (empty label or "0") shows the measure still in
// progress; before the first numbered measure (a pickup) there is none, and
// it shows the first numbered measure, which the pickup leads into.
long shownMeasureLine(const song::Song& song, long line);
// The score measure of a measure label: the number after "/" ("12/10" gives
// "10"), or the whole label when it has no "/".
std::string scoreMeasureKey(std::string_view measureLabel);

// The first section of the play order that is a phrase, where play starts
// from the top; the current section when there is none.
int firstPhraseSection(const song::Song& song);
// True when section k exists and is a phrase ("FR" with a positive ordinal).
bool isPhrase(const song::Song& song, int k);
// currentSection and shownSection on the first phrase of the song, as the
// moves to the start of the song put them (the last section when none is a
// phrase).
void firstPhrase(song::Song& song);

}  // namespace lyravo::playback
