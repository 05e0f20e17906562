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

// The score's first band and the one after it, as the start of the song
// shows them, when a score is shown. The position display leaves the score
// alone at the start of the song, so whatever comes back there from a later
// band (the Start button, a stop in the first phrase) shows them with this.
void showFirstScoreBands(Session& session);

// PointAJour ("bring up to date"): refreshes the position display for
// currentLine.
void PointAJour(Session& session);
// The same for another line (the line a latency-shifted note belongs to).
void PointAJourLine(Session& session, long line);

}  // namespace lyravo::app
