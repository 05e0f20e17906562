#pragma once
// The position display: phrase and measure reached, in lblPoint, and the two
// score bands shown while the song stands still.
#include <string>
#include <string_view>

namespace lyravo::app {
class Session;
}

namespace lyravo::song {
struct Song;
}

namespace lyravo::playback {

// "Phrase p" CR LF "Mesure = m" for our own songs, "Point m" for imported
// ones, in the current language.
std::string positionText(const app::Session& session, long phrase, std::string_view measureLabel);
// The text shown at the start of the song: phrase 1, measure "1/1".
std::string startPositionText(const app::Session& session);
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

// PointAJour ("bring up to date"): refreshes the position display for
// currentLine.
void PointAJour(app::Session& session);
// The same for another line (the line a latency-shifted note belongs to).
void PointAJourLine(app::Session& session, long line);

}  // namespace lyravo::playback
