/*
 * Builds the score by joining strings: one lambda writes a note, another writes a part's pickup
 * and eight measures, and the function declares one or two parts and joins them into a
 * score-partwise document. Both parts share the same measures and repeat bars, so they line up.
 */
#pragma once
// A small MusicXML score with a pickup and a repeat: pickup "0" (one
// beat), then measures 1-8 in 4/4, 1-4 between repeat bars, so that it
// plays 0 1 2 3 4 1 2 3 4 5 6 7 8. A voice, and with `piano` a piano
// part playing a chord a measure, the accompaniment.
#include <string>

namespace lyravo::test {

inline std::string repeatWithPickupScore(bool piano = false) {
  // With `chord` the note sounds with the note before it; durations count quarters, as divisions
  // is 1.
  auto note = [](const char* step, int octave, int duration, const char* type, bool chord = false) {
    return std::string("<note>") + (chord ? "<chord/>" : "") + "<pitch><step>" + step + "</step><octave>" +
           std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) +
           "</duration><voice>1</voice><type>" + type + "</type></note>";
  };
  auto part = [&](bool accompaniment) {
    // Only the pickup carries the attributes. The accompaniment gets an F clef and a quarter rest
    // where the voice sings G4, so both pickups last one beat.
    std::string m = std::string("<measure number=\"0\" implicit=\"yes\"><attributes><divisions>1</divisions>") +
                    "<key><fifths>0</fifths></key><time><beats>4</beats><beat-type>4</beat-type></time><clef><sign>" +
                    (accompaniment ? "F</sign><line>4" : "G</sign><line>2") + "</line></clef></attributes>" +
                    (accompaniment ? "<note><rest/><duration>1</duration><voice>1</voice><type>quarter</type></note>"
                                   : note("G", 4, 1, "quarter")) +
                    "</measure>";
    for (int n = 1; n <= 8; ++n) {
      m += "<measure number=\"" + std::to_string(n) + "\">";
      // The forward repeat opens measure 1 and the backward one closes measure 4, so 1-4 play
      // twice.
      if (n == 1) m += "<barline location=\"left\"><bar-style>heavy-light</bar-style><repeat direction=\"forward\"/></barline>";
      // Each measure fills four beats: a C3 whole note with G3 stacked as a chord, or two half
      // notes.
      m += accompaniment ? note("C", 3, 4, "whole") + note("G", 3, 4, "whole", true)
                         : note("C", 5, 2, "half") + note("E", 5, 2, "half");
      if (n == 4) m += "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat direction=\"backward\"/></barline>";
      m += "</measure>";
    }
    return m;
  };
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list><score-part id=\"P1\">"
      "<part-name>Voice</part-name></score-part>";
  // The piano's score-part entry must join the part-list before its part is written.
  if (piano) text += "<score-part id=\"P2\"><part-name>Piano</part-name></score-part>";
  text += "</part-list><part id=\"P1\">" + part(false) + "</part>";
  if (piano) text += "<part id=\"P2\">" + part(true) + "</part>";
  return text + "</score-partwise>\n";
}

}  // namespace lyravo::test
