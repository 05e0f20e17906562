#pragma once
// The position display: phrase and measure reached, in lblPoint, and the two
// score bands shown while the song stands still.
#include <string>
#include <string_view>

namespace lyravo::app {

class Session;

// "Phrase p" CR LF "Mesure = m" for our own songs, "Point m" for imported
// ones, in the current language.
std::string positionText(const Session& session, long phrase, std::string_view measureLabel);
// The text shown at the start of the song: phrase 1, measure "1/1".
std::string startPositionText(const Session& session);

// PointAJour ("bring up to date"): refreshes the position display for
// currentLine.
void PointAJour(Session& session);
// The same for another line (the line a latency-shifted note belongs to).
void PointAJourLine(Session& session, long line);

}  // namespace lyravo::app
