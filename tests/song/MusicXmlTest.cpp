// MusicXML scores read into the working table: notes at their times in the
// unrolled score (ties merged, triplets, pickups, grace notes), repeats,
// voltas and jumps, parts and staves, words, Long passages at fermatas,
// compressed scores, and files that must be refused without a crash.
#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/xml/qt/QtXmlParser.h"
#include "song/MusicXml.h"
#include "song/Song.h"
#include "support/TempFolder.h"

namespace {

using namespace lyravo;

// Every import in this file parses through the Qt-based XML parser, handed to the importer as a
// parser function.
const xml::Parser kParser = xml::qt::parseXml;

// A partwise score of the given parts; each part is (id, name, measures).
struct PartText {
  // Pasted into part-name without escaping, so it must hold no markup; the id is not stored,
  // score() makes it from the part's position.
  std::string name;
  std::string measures;
};

// Parts go into part-list and then into the body in the same order, with ids P1, P2, ..., so the
// tests read midiParts in the vector's order; measures are pasted as given.
std::string score(const std::vector<PartText>& parts) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"4.0\"><part-list>";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    s += "<score-part id=\"P" + std::to_string(i + 1) + "\"><part-name>" + parts[i].name + "</part-name></score-part>";
  }
  s += "</part-list>";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    s += "<part id=\"P" + std::to_string(i + 1) + "\">" + parts[i].measures + "</part>";
  }
  return s + "</score-partwise>";
}

// One note: step and octave ("C5"), duration in divisions, extra elements.
std::string note(const std::string& pitch, int duration, const std::string& extra = "") {
  // The first character is the step and the rest the octave, so "C5" gives step C, octave 5, note
  // 72 with C4 at 60; pitch needs at least one character, and with no alter only natural notes are
  // made.
  return "<note><pitch><step>" + pitch.substr(0, 1) + "</step><octave>" + pitch.substr(1) + "</octave></pitch><duration>" +
         std::to_string(duration) + "</duration>" + extra + "</note>";
}
// Same layout as note, with rest instead of pitch; extra goes after the duration, e.g. a fermata's
// notations.
std::string rest(int duration, const std::string& extra = "") {
  return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" + extra + "</note>";
}
// attributes is pasted right after the number attribute, so it needs its own leading blank, as "
// implicit=\"yes\"".
std::string measure(const std::string& number, const std::string& body, const std::string& attributes = "") {
  return "<measure number=\"" + number + "\"" + attributes + ">" + body + "</measure>";
}
// Divisions and a time signature, for the first measure.
std::string start(int divisions, int beats, int beatType) {
  // Divisions count per quarter: with start(1, 2, 4) a quarter is 1 division and a half note 2.
  return "<attributes><divisions>" + std::to_string(divisions) + "</divisions><time><beats>" + std::to_string(beats) +
         "</beats><beat-type>" + std::to_string(beatType) + "</beat-type></time></attributes>";
}

// One note-on: its time in ms from the first line after the fixed head, its staff and note number,
// compared member by member.
struct Played {
  long ms;
  int staff;
  long note;
  bool operator==(const Played&) const = default;
};
// Prints a Played in failure messages, e.g. {500ms s1 n72}.
std::ostream& operator<<(std::ostream& o, const Played& p) { return o << "{" << p.ms << "ms s" << p.staff << " n" << p.note << "}"; }

// The note-ons of the table with their times in exact milliseconds, from
// the first line after the four lines of the fixed head.
std::vector<Played> noteOns(const song::Song& s) {
  std::vector<Played> out;
  long ms = 0;
  for (long i = 5; i <= s.eventCount; ++i) {
    const song::Event& e = s.events[static_cast<std::size_t>(i)];
    const std::string& kind = e.kind;
    if (kind == "FA" || kind == "FM") out.push_back({ms, e.staff, e.note});
    // The delay is added after the line is recorded, so a note's time is the sum of the delays of
    // the lines before it; FM lines count as well as FA.
    ms += e.delayMs;
  }
  return out;
}

std::vector<std::string> measureLabels(const song::Song& s) {
  std::vector<std::string> out;
  for (long i = 1; i <= s.eventCount; ++i) {
    const std::string& kind = s.events[static_cast<std::size_t>(i)].kind;
    // As the tests show, a label reads "play position/written number": "3/1" is the third measure
    // played, written as measure 1.
    if (kind.starts_with("F1E")) out.push_back(s.events[static_cast<std::size_t>(i)].extras().measureLabel);
  }
  return out;
}

// Imports with kParser and the importer's default verse.
song::ScoreImportResult import(song::Song& s, const std::string& text) { return song::importMusicXml(s, text, kParser); }

TEST(MusicXml, TiesTripletsPickupAndGraceNotesPlayAtTheirTimes) {
  // 2/4 at 120 (a quarter is 500 ms), three divisions a quarter: a pickup
  // quarter, triplet eighths and a quarter tied over the bar line, then a
  // grace note taken from the beat of the last note.
  const std::string text = score({{"Flute",
                                   measure("0", start(3, 2, 4) + note("G4", 3), " implicit=\"yes\"") +
                                       measure("1", note("C5", 1) + note("D5", 1) + note("E5", 1) +
                                                        note("F5", 3, "<tie type=\"start\"/>")) +
                                       measure("2", note("F5", 3, "<tie type=\"stop\"/>") +
                                                        "<note><grace/><pitch><step>A</step><octave>5</octave></pitch></note>" +
                                                        note("G5", 3))}});
  song::Song s;
  const song::ScoreImportResult r = import(s, text);
  ASSERT_TRUE(r.imported()) << r.reason;
  EXPECT_EQ(r.notes, 7);  // the tied F is one note
  // Worked: with no tempo mark a quarter is 500 ms, so the pickup G4 (67) plays at 0; measure 1
  // starts at 500 with triplet eighths of one division each, 500 / 3 ms apart (500, 667, 833); the
  // tied F5 (77) sounds once, six divisions from 1000 to 2000; the grace A5 (81) then takes 62 ms,
  // about an eighth of the quarter, from the G5 (79).
  const std::vector<Played> expected = {{0, 1, 67},    {500, 1, 72},  {667, 1, 74}, {833, 1, 76},
                                        {1000, 1, 77}, {2000, 1, 81}, {2062, 1, 79}};
  EXPECT_EQ(noteOns(s), expected);
  // The pickup keeps its written number 0 while counting as the first measure played.
  EXPECT_EQ(measureLabels(s), (std::vector<std::string>{"1/0", "2/1", "3/2"}));
}

TEST(MusicXml, TempoMarksSetTheTimesAndDynamicsTheVelocities) {
  // A sound tempo of 60, then a metronome mark of a half at 60 (a quarter
  // at 120) with no sound; pp, then a sound dynamics of 100 (% of forte),
  // then ff with an accent.
  auto velocity = [](const song::Song& s, long note) {
    for (long i = 1; i <= s.eventCount; ++i) {
      const song::Event& e = s.events[static_cast<std::size_t>(i)];
      if (std::string(e.kind) == "FA" && e.note == note) return e.velocity;
    }
    return -1;
  };
  const std::string text = score(
      {{"Flute",
        measure("1", start(1, 2, 4) +
                         "<direction><direction-type><dynamics><pp/></dynamics></direction-type><sound tempo=\"60\"/></direction>" +
                         note("C5", 1) + "<direction><sound dynamics=\"100\"/></direction>" + note("D5", 1)) +
            measure("2", "<direction><direction-type><metronome><beat-unit>half</beat-unit><per-minute>60</per-minute></metronome>"
                         "<dynamics><ff/></dynamics></direction-type></direction>" +
                             note("E5", 1, "<notations><articulations><accent/></articulations></notations>") + note("F5", 1))}});
  song::Song s;
  const song::ScoreImportResult r = import(s, text);
  ASSERT_TRUE(r.imported()) << r.reason;
  // The sound tempo of 60 spaces measure 1's quarters 1000 ms apart (0, 1000); the metronome mark
  // alone, with no sound, sets measure 2's quarter to 500 ms (2000, 2500).
  EXPECT_EQ(noteOns(s), (std::vector<Played>{{0, 1, 72}, {1000, 1, 74}, {2000, 1, 76}, {2500, 1, 77}}));
  EXPECT_EQ(velocity(s, 72), 42);   // pp
  // A sound dynamics of 100 gives 90, so forte is 90.
  EXPECT_EQ(velocity(s, 74), 90);   // forte
  // The accent adds 15 to ff's 105.
  EXPECT_EQ(velocity(s, 76), 120);  // ff and an accent
  EXPECT_EQ(velocity(s, 77), 105);  // ff
}

// The time from each note-on of staff `staff` to the next one.
std::vector<long> gaps(const song::Song& s, int staff) {
  std::vector<long> out;
  long last = -1;
  for (const Played& p : noteOns(s)) {
    if (p.staff != staff) continue;
    // The first note-on only sets last, so n notes of the staff give n - 1 gaps.
    if (last >= 0) out.push_back(p.ms - last);
    last = p.ms;
  }
  return out;
}

TEST(MusicXml, RitardandoAndAccelerandoWordsRampTheTempoUntilATempoOrTheNextMark) {
  // Quarters in 2/4 at a quarter of 60 (1000 ms); the words come at the
  // start of measure 2 and the end of the ramp at the start of measure 4,
  // so the notes of measures 2 and 3 are the ramp's.
  auto words = [](const char* w) { return std::string("<direction><direction-type><words>") + w + "</words></direction-type></direction>"; };
  const std::string head = start(1, 2, 4) + "<direction><sound tempo=\"60\"/></direction>";
  auto part = [&](const char* ramp, const std::string& end) {
    return measure("1", head + note("C5", 1) + note("D5", 1)) + measure("2", words(ramp) + note("E5", 1) + note("F5", 1)) +
           measure("3", note("G5", 1) + note("A5", 1)) + measure("4", end + note("B5", 1) + note("C6", 1)) +
           measure("5", note("D6", 1) + note("E6", 1));
  };
  const std::string metronome90 =
      "<direction><direction-type><metronome><beat-unit>quarter</beat-unit><per-minute>90</per-minute></metronome></direction-type></direction>";
  struct Case {
    const char* what;
    std::string text;
    bool slower;
    long after;  // the gap of the notes from the end of the ramp on
  };
  // For accel. the mark of 90 a quarter at measure 4 makes the gaps after the ramp 60000 / 90 =
  // 667 ms; after "a tempo" they return to the 1000 ms of the written 60; in the rall. case both
  // parts carry the words, yet the tempo must ramp only once.
  const std::vector<Case> cases = {
      {"rit. ... a tempo", score({{"Flute", part("rit.", words("a tempo"))}}), true, 1000},
      {"rall. written by two parts ramps once", score({{"Flute", part("rall.", words("a tempo"))}, {"Oboe", part("rall.", words("a tempo"))}}), true, 1000},
      {"accel. up to a new tempo mark", score({{"Flute", part("accel.", metronome90)}}), false, 667},
  };
  // Holds the first slower case's gaps so the two-part rall. can be matched against them.
  std::vector<long> oneRit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    song::Song s;
    const song::ScoreImportResult r = import(s, c.text);
    ASSERT_TRUE(r.imported()) << r.reason;
    // Ten quarters in five measures give 9 gaps; g[2] to g[5] run from E5 to B5, across the ramp's
    // notes of measures 2 and 3.
    const std::vector<long> g = gaps(s, s.midiParts.front().staff);
    ASSERT_EQ(g.size(), 9u);
    EXPECT_NEAR(g[0], 1000, 1);  // as written before the ramp
    EXPECT_NEAR(g[1], 1000, 1);
    // Each note of the ramp comes progressively later (or sooner) than the
    // written tempo would bring it.
    for (std::size_t i = 2; i <= 5; ++i) {
      if (c.slower) {
        EXPECT_GT(g[i], g[i - 1] + 10) << i;
      } else {
        EXPECT_LT(g[i], g[i - 1] - 10) << i;
      }
    }
    // From g[6], B5 to C6, the tempo is steady again.
    for (std::size_t i = 6; i < g.size(); ++i) EXPECT_NEAR(g[i], c.after, 1) << i;
    if (c.slower) {
      if (oneRit.empty()) oneRit = g;
      else EXPECT_EQ(g, oneRit);
    }
  }
  // Words that change no tempo, and "a tempo" with no ramp before it.
  for (const char* other : {"Strings", "ritmico", "a tempo"}) {
    SCOPED_TRACE(other);
    song::Song s;
    ASSERT_TRUE(import(s, score({{"Flute", part(other, "")}})).imported());
    EXPECT_EQ(gaps(s, s.midiParts.front().staff), std::vector<long>(9, 1000));
  }
}

TEST(MusicXml, CrescendoAndDiminuendoWedgesLeadTheVelocitiesToTheNextDynamicOrOneLevelOn) {
  // Velocity of the first FA line with that note, or -1 when there is none.
  auto velocity = [](const song::Song& s, long note) {
    for (long i = 1; i <= s.eventCount; ++i) {
      const song::Event& e = s.events[static_cast<std::size_t>(i)];
      if (std::string(e.kind) == "FA" && e.note == note) return e.velocity;
    }
    return -1;
  };
  auto dynamic = [](const char* d) { return std::string("<direction><direction-type><dynamics><") + d + "/></dynamics></direction-type></direction>"; };
  auto wedge = [](const char* type) { return std::string("<direction><direction-type><wedge type=\"") + type + "\"/></direction-type></direction>"; };
  // p < (four quarters) f, then f > (three quarters) with no dynamic after
  // it: one level down (mf), held until the pp.
  const std::string text = score(
      {{"Flute", measure("1", start(1, 2, 4) + dynamic("p") + wedge("crescendo") + note("C4", 1) + note("D4", 1)) +
                     measure("2", note("E4", 1) + note("F4", 1) + wedge("stop")) +
                     measure("3", dynamic("f") + note("G4", 1) + wedge("diminuendo") + note("A4", 1)) +
                     measure("4", note("B4", 1) + note("C5", 1, "<notations><articulations><accent/></articulations></notations>") + wedge("stop")) +
                     measure("5", note("D5", 1) + note("E5", 1)) + measure("6", note("G5", 2)) + measure("7", dynamic("pp") + note("F5", 2))}});
  song::Song s;
  const song::ScoreImportResult r = import(s, text);
  ASSERT_TRUE(r.imported()) << r.reason;
  // Worked: p is 55 and f 92; the crescendo spreads the 37 between them over four notes, 9.25 each
  // (55, 64.25, 73.5, 82.75 rounded to 55, 64, 74, 83), and G4 takes the f. The diminuendo starts
  // at 92 on A4 and, with no dynamic after it, aims one level down at mf 80 over three notes, 4
  // each (92, 88, 84), reached on D5; the accent adds 15 to C5's 84.
  const std::vector<std::pair<long, int>> expected = {
      {60, 55}, {62, 64}, {64, 74}, {65, 83},  // p rising to f
      {67, 92}, {69, 92}, {71, 88}, {72, 84 + 15},  // f falling to mf; the accent stays on top
      {74, 80}, {76, 80}, {79, 80}, {77, 42}};  // mf held until the pp a measure later
  for (const auto& [n, v] : expected) EXPECT_EQ(velocity(s, n), v) << "note " << n;
}

TEST(MusicXml, RepeatsVoltasAndJumpsUnrollIntoThePlayOrder) {
  // One half note a measure in 2/4, pitches telling the measures apart.
  const std::string d = start(1, 2, 4);
  struct Case {
    const char* what;
    std::string measures;
    std::vector<long> notes;  // in play order
    std::vector<std::string> labels;
  };
  const std::string forward = "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
  const std::string backward = "<barline location=\"right\"><repeat direction=\"backward\"/></barline>";
  // A starting ending goes on the left bar line, a stop or discontinue on the right; more adds
  // e.g. the backward repeat that a stop carries.
  auto ending = [](const char* n, const char* type, const std::string& more = "") {
    return std::string("<barline location=\"") + (std::string(type) == "start" ? "left" : "right") + "\"><ending number=\"" + n +
           "\" type=\"" + type + "\"/>" + more + "</barline>";
  };
  // Worked: the volta plays 1, 2 (ending 1), 1 again, then 3 (ending 2) and 4, so labels "3/1" and
  // "4/3"; the D.S. plays 1 to 4, jumps back to the segno in 2, plays 2 and 3, then goes at To
  // Coda to 5.
  const std::vector<Case> cases = {
      {"a volta",
       measure("1", d + forward + note("C4", 2)) +
           measure("2", ending("1", "start") + note("D4", 2) + ending("1", "stop", "<repeat direction=\"backward\"/>")) +
           measure("3", ending("2", "start") + note("E4", 2) + ending("2", "discontinue")) + measure("4", note("F4", 2)),
       {60, 62, 60, 64, 65},
       {"1/1", "2/2", "3/1", "4/3", "5/4"}},
      {"D.S. al Coda",
       measure("1", d + note("C4", 2)) +
           measure("2", "<direction><direction-type><segno/></direction-type><sound segno=\"s\"/></direction>" + note("D4", 2)) +
           measure("3", note("E4", 2) + "<direction><direction-type><words>To Coda</words></direction-type><sound tocoda=\"c\"/></direction>") +
           measure("4", note("F4", 2) + "<direction><direction-type><words>D.S. al Coda</words></direction-type><sound dalsegno=\"s\"/></direction>") +
           measure("5", "<direction><direction-type><coda/></direction-type><sound coda=\"c\"/></direction>" + note("G4", 2)),
       {60, 62, 64, 65, 62, 64, 67},
       {"1/1", "2/2", "3/3", "4/4", "5/2", "6/3", "7/5"}},
      {"D.C. al Fine from words alone",
       measure("1", d + note("C4", 2)) +
           measure("2", note("D4", 2) + "<direction><direction-type><words>Fine</words></direction-type></direction>") +
           measure("3", note("E4", 2) + "<direction><direction-type><words>D.C. al Fine</words></direction-type></direction>"),
       {60, 62, 64, 60, 62},
       {"1/1", "2/2", "3/3", "4/1", "5/2"}},
      {"a repeat played three times",
       measure("1", d + note("C4", 2)) +
           measure("2", note("D4", 2) + "<barline location=\"right\"><repeat direction=\"backward\" times=\"3\"/></barline>"),
       {60, 62, 60, 62, 60, 62},
       {"1/1", "2/2", "3/1", "4/2", "5/1", "6/2"}},
  };
  // The D.C. case has no sound element: words alone send it back to 1 and stop it at Fine after 2;
  // times="3" plays measures 1 and 2 three times.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    song::Song s;
    const song::ScoreImportResult r = import(s, score({{"Flute", c.measures}}));
    ASSERT_TRUE(r.imported()) << r.reason;
    std::vector<Played> expected;
    // The k-th note played sits at k x 1000 ms on staff 1.
    for (std::size_t k = 0; k < c.notes.size(); ++k) expected.push_back({static_cast<long>(k) * 1000, 1, c.notes[k]});
    EXPECT_EQ(noteOns(s), expected);
    EXPECT_EQ(measureLabels(s), c.labels);
    // r.notes counts each repeated note once for every time it is played.
    EXPECT_EQ(r.notes, static_cast<long>(c.notes.size()));
  }
}

TEST(MusicXml, PartsAndStavesWithChannelsProgramsAndTheSingersWords) {
  // Staff 1 gets E5 with G5 as a chord, then F5; after each backup of two divisions staff 2 gets
  // C3, so 3 notes on staff 1 and 2 on staff 2.
  const std::string piano =
      measure("1", start(1, 2, 4) + "<attributes><staves>2</staves></attributes>" + note("E5", 2, "<staff>1</staff>") +
                       note("G5", 2, "<chord/><staff>1</staff>") + "<backup><duration>2</duration></backup>" +
                       note("C3", 2, "<staff>2</staff>")) +
      measure("2", note("F5", 2, "<staff>1</staff>") + "<backup><duration>2</duration></backup>" + note("C3", 2, "<staff>2</staff>"));
  auto sung = [](const char* pitch, const char* syllabic, const char* text) {
    return note(pitch, 1, std::string("<lyric number=\"1\"><syllabic>") + syllabic + "</syllabic><text>" + text + "</text></lyric>");
  };
  // Hal (begin), le and lu (middle) and jah (end) are joined without blanks into one word.
  const std::string line = measure("1", start(1, 2, 4) + sung("C4", "begin", "Hal") + sung("D4", "middle", "le")) +
                           measure("2", sung("E4", "middle", "lu") + sung("F4", "end", "jah"));
  const std::string violin = "<score-part id=\"P3\"><part-name>Solo violin</part-name><midi-instrument id=\"I3\">"
                             "<midi-channel>5</midi-channel><midi-program>42</midi-program></midi-instrument></score-part>";
  std::string text = score({{"Piano", piano}, {"Line", line}, {"Solo violin", measure("1", start(1, 2, 4) + note("A5", 2))}});
  // The violin's part gives its own channel and program (1-based in the score).
  text.replace(text.find("<score-part id=\"P3\">"), text.find("</part-list>") - text.find("<score-part id=\"P3\">"), violin);
  song::Song s;
  const song::ScoreImportResult r = import(s, text);
  ASSERT_TRUE(r.imported()) << r.reason;
  ASSERT_EQ(s.midiParts.size(), 4u);
  struct Expected {
    std::string name;
    int channel;
    int program;
    long notes;
  };
  // The two-staff piano becomes two parts, "Piano 1" and "Piano 2", on one channel; Line takes
  // channel 2, and the violin's 1-based midi-program 42 becomes 41 while its channel 5 stays as
  // written.
  const std::vector<Expected> expected = {{"Piano 1", 1, 0, 3}, {"Piano 2", 1, 0, 2}, {"Line", 2, 0, 4}, {"Solo violin", 5, 41, 1}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(s.midiParts[i].name, expected[i].name);
    EXPECT_EQ(s.midiParts[i].channel, expected[i].channel);
    EXPECT_EQ(s.midiParts[i].program, expected[i].program);
    EXPECT_EQ(s.midiParts[i].notes, expected[i].notes);
  }
  EXPECT_NE(s.midiParts[0].staff, s.midiParts[1].staff);
  // The part that sings is proposed, though the violin is higher.
  EXPECT_EQ(s.preselectedPart, 3);
  ASSERT_EQ(s.lyrics.size(), 1u);
  EXPECT_EQ(s.lyrics[0].text(), "Hallelujah");
  // "Hallelujah" keeps its four syllables.
  EXPECT_EQ(s.lyrics[0].syllables.size(), 4u);
}

// A hymn line of two verses whose "Amen" is written once, for both.
std::string twoVerses() {
  auto sung = [](const char* pitch, const std::string& lyrics) { return note(pitch, 1, lyrics); };
  auto verse = [](int n, const char* syllabic, const char* text) {
    return "<lyric number=\"" + std::to_string(n) + "\"><syllabic>" + syllabic + "</syllabic><text>" + text + "</text></lyric>";
  };
  // Verse 1 sings Praise, God, A-men; verse 2 sings All, sing and nothing under E4 and F4; the
  // organ part carries no words.
  return score({{"Voice", measure("1", start(1, 2, 4) + sung("C4", verse(1, "single", "Praise") + verse(2, "single", "All")) +
                                            sung("D4", verse(1, "single", "God") + verse(2, "single", "sing"))) +
                              measure("2", sung("E4", verse(1, "begin", "A")) + sung("F4", verse(1, "end", "men")))},
                {"Organ", measure("1", start(1, 2, 4) + note("C3", 2)) + measure("2", note("C3", 2))}});
}

std::string allWords(const song::Song& s) {
  std::string out;
  // Lines are joined with " / ", so one line shows no slash.
  for (const song::LyricLine& l : s.lyrics) out += (out.empty() ? "" : " / ") + l.text();
  return out;
}

TEST(MusicXml, TheFirstVerseIsSungUnlessAnotherIsChosenAndWordsWrittenOnceServeEveryVerse) {
  struct Case {
    int verse;
    std::string words;
  };
  // kFirstVerse and 1 give the same words; verse 2 borrows "Amen" where it has no syllables, and
  // verse 3, on no note at all, keeps only "Amen"; s.verse keeps the number asked for, even
  // kFirstVerse.
  for (const Case& c : std::vector<Case>{{song::kFirstVerse, "Praise God Amen"}, {1, "Praise God Amen"}, {2, "All sing Amen"}, {3, "Amen"}}) {
    SCOPED_TRACE(c.verse);
    song::Song s;
    const song::ScoreImportResult r = song::importMusicXml(s, twoVerses(), kParser, c.verse);
    ASSERT_TRUE(r.imported()) << r.reason;
    EXPECT_EQ(allWords(s), c.words);
    EXPECT_EQ(s.verses, 2) << "the verses the musician can choose from";
    EXPECT_EQ(s.verse, c.verse);
  }
}

TEST(MusicXml, ProgramsAreGuessedFromPartNamesAndUnpitchedNotesGoToTheDrumChannel) {
  struct Case {
    const char* name;
    int program;
    int channel;
  };
  // Programs are guessed from the part name; a name matching none, as Kazoo, gets 0.
  for (const Case& c : std::vector<Case>{{"Violin", 40, 1}, {"Flute", 73, 1}, {"Soprano", 52, 1}, {"Violoncello", 42, 1},
                                         {"Kazoo", 0, 1}, {"Drums", -1, 10}}) {
    SCOPED_TRACE(c.name);
    const bool drums = c.channel == 10;
    // The drums part's note is unpitched, which must put the part on channel 10; its program is
    // not checked.
    const std::string body =
        drums ? "<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched><duration>2</duration></note>"
              : note("C5", 2);
    song::Song s;
    const song::ScoreImportResult r = import(s, score({{c.name, measure("1", start(1, 2, 4) + body)}}));
    ASSERT_TRUE(r.imported()) << r.reason;
    ASSERT_EQ(s.midiParts.size(), 1u);
    EXPECT_EQ(s.midiParts[0].channel, c.channel);
    if (!drums) {
      EXPECT_EQ(s.midiParts[0].program, c.program);
    }
  }
}

// The lines of the Long passages: start code, the time of the start line
// (after the chord it holds), and the time of the line that ends it.
struct LongPassage {
  // The start code of the passage's first line; endMs stays -1 until a line with an end code is
  // met.
  long startMark;
  long startMs;
  long endMs;
  bool operator==(const LongPassage&) const = default;
};
std::ostream& operator<<(std::ostream& o, const LongPassage& p) {
  // Prints {code start-end} in failure messages.
  return o << "{" << p.startMark << " " << p.startMs << "-" << p.endMs << "}";
}

std::vector<LongPassage> longPassages(const song::Song& s) {
  std::vector<LongPassage> out;
  long ms = 0;
  // Times from the first line after the fixed head, as noteOns counts them.
  for (long i = 5; i <= s.eventCount; ++i) {
    const song::Event& e = s.events[static_cast<std::size_t>(i)];
    // The end is checked before the start, so a line carrying both closes the open passage at its
    // time and opens the next there.
    if (e.longEndMark != 0 && !out.empty()) out.back().endMs = ms;
    if (e.longStartMark != 0) {
      out.push_back({e.longStartMark, ms, -1});
      // Everything at the passage's first time has been sent before it.
      const song::Event& before = s.events[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(before.delayMs, 0) << "line " << i;
      // The start line is a bare line with an empty kind.
      EXPECT_EQ(std::string(e.kind), "");
    }
    ms += e.delayMs;
  }
  return out;
}

TEST(MusicXml, FermatasOnChordsRestsAndBarLinesHoldUntilThePressAndBreathsTakeAShortWait) {
  using namespace song::longmark;
  const std::string voice =
      measure("1", start(1, 2, 4) + note("C5", 1) + note("D5", 1, "<notations><fermata/></notations>")) +
      measure("2", rest(1, "<notations><fermata type=\"upright\"/></notations>") +
                       note("E5", 1, "<notations><articulations><breath-mark/></articulations></notations>")) +
      measure("3", note("F5", 2) + "<barline location=\"right\"><fermata/></barline>") + measure("4", note("G5", 2));
  const std::string piano =
      measure("1", start(1, 2, 4) + note("E4", 1) + note("G4", 1, "<chord/>") + note("F4", 1) +
                       note("A4", 1, "<chord/><notations><fermata/></notations>")) +
      measure("2", rest(1) + note("C4", 1)) + measure("3", note("C4", 2)) + measure("4", note("E4", 2));
  song::Song s;
  const song::ScoreImportResult r = import(s, score({{"Voice", voice}, {"Piano", piano}}));
  ASSERT_TRUE(r.imported()) << r.reason;
  // Three fermatas: the chord at 500 (voice D5 with piano F4 and A4, counted once), the rest at
  // 1000 and the bar line after F5; the breath mark is not counted.
  EXPECT_EQ(r.fermatas, 3);
  // The fermatas of the voice and the piano on one chord make one passage;
  // the breath takes a sixteenth (125 ms) from the end of its quarter.
  const std::vector<LongPassage> expected = {{kSongAutoskipStart, 500, 1000},
                                             {kSongAutoskipStart, 1000, 1500},
                                             {kSongBipedalStart, 1875, 2000},
                                             {kSongAutoskipStart, 2000, 3000}};
  // Each passage holds until the next note is due: D5's chord from 500 to 1000, the rest from 1000
  // to 1500, the breath from 2000 - 125 = 1875 to 2000, and the bar line fermata F5's half note
  // from 2000 to 3000, when G5 is due.
  EXPECT_EQ(longPassages(s), expected);
  // Each passage ends with its own end code.
  long ends = 0;
  for (long i = 1; i <= s.eventCount; ++i) {
    const long m = s.events[static_cast<std::size_t>(i)].longEndMark;
    if (m != 0) {
      ++ends;
      EXPECT_TRUE(m == kSongAutoskipEnd || m == kSongBipedalEnd);
    }
  }
  // Four ends, one for each passage.
  EXPECT_EQ(ends, 4);
}

// Writes a zip archive with the given members.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // A failed ASSERT here only returns from this helper; the calling test goes on.
  ASSERT_NE(z, nullptr);
  for (const auto& [name, data] : members) {
    // With freep 0 libzip neither copies nor frees the bytes and reads them when zip_close writes
    // the archive, so the member strings must live until then, which they do within this call.
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  // zip_close writes the file; a nonzero result means no archive was written.
  ASSERT_EQ(zip_close(z), 0);
}

// The rootfile's full-path names the member that holds the score.
const char* kContainer =
    "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"scores/song.musicxml\"/></rootfiles></container>";

TEST(MusicXml, CompressedScoresAreReadFromTheMemberTheContainerNames) {
  test::TempFolder tmp{"lyravo-mxl"};
  const std::string text = score({{"Flute", measure("1", start(1, 2, 4) + note("C5", 1) + note("D5", 1))}});
  const std::string path = tmp.file("song.mxl");
  // A decoy score comes first in the archive: the container decides.
  writeZip(path, {{"decoy.musicxml", score({{"Oboe", measure("1", start(1, 2, 4) + note("C4", 2))}})},
                  {"META-INF/container.xml", kContainer},
                  {"scores/song.musicxml", text}});
  song::Song s;
  const song::ScoreImportResult r = song::openMusicXml(s, path, kParser);
  ASSERT_TRUE(r.imported()) << r.reason;
  // The flute's C5 and D5 at 0 and 500, not the oboe's C4, show the decoy was passed over.
  EXPECT_EQ(noteOns(s), (std::vector<Played>{{0, 1, 72}, {500, 1, 74}}));
}

TEST(MusicXml, BadFilesAreRefusedWithAReason) {
  test::TempFolder tmp{"lyravo-mxl-bad"};
  const std::string d = start(1, 2, 4);
  struct Case {
    const char* what;
    std::string text;
    song::ScoreImportStatus status;
  };
  // Cut to 200 characters the XML never closes and counts as not MusicXML; a timewise score gets
  // its own status; the last four are well-formed but exceed limits on duration, measure length,
  // repeat count or staves and are Unreadable.
  const std::vector<Case> cases = {
      {"not XML", "MThd this is no score", song::ScoreImportStatus::NotMusicXml},
      {"XML of another kind", "<html><body/></html>", song::ScoreImportStatus::NotMusicXml},
      {"cut short", score({{"Flute", measure("1", d + note("C5", 2))}}).substr(0, 200), song::ScoreImportStatus::NotMusicXml},
      {"timewise", "<score-timewise><part-list/></score-timewise>", song::ScoreImportStatus::Timewise},
      {"no part", "<score-partwise><part-list/></score-partwise>", song::ScoreImportStatus::NotMusicXml},
      {"a duration of 10^9 divisions", score({{"Flute", measure("1", d + note("C5", 1000000000))}}),
       song::ScoreImportStatus::Unreadable},
      {"a measure of a million quarters", score({{"Flute", measure("1", d + "<forward><duration>999999</duration></forward>")}}),
       song::ScoreImportStatus::Unreadable},
      {"a repeat that never ends",
       score({{"Flute", measure("1", d + note("C5", 2) + "<barline><repeat direction=\"backward\" times=\"100000000\"/></barline>")}}),
       song::ScoreImportStatus::Unreadable},
      {"a part of a thousand staves", score({{"Flute", measure("1", d + "<attributes><staves>1000</staves></attributes>" + note("C5", 2))}}),
       song::ScoreImportStatus::Unreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    song::Song s;
    const song::ScoreImportResult r = import(s, c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_EQ(s.eventCount, 0);  // nothing changed
  }
  // Ten thousand voices at one time are read without trouble.
  std::string voices = d;
  for (int v = 1; v <= 10000; ++v) {
    voices += note("C5", 2, "<voice>" + std::to_string(v) + "</voice>") + "<backup><duration>2</duration></backup>";
  }
  song::Song many;
  const song::ScoreImportResult r = import(many, score({{"Flute", measure("1", voices)}}));
  ASSERT_TRUE(r.imported()) << r.reason;
  EXPECT_EQ(r.notes, 10000);

  // Archives: damaged, holding no score, naming a missing member.
  const std::string good = score({{"Flute", measure("1", d + note("C5", 2))}});
  const std::string zipped = tmp.file("good.mxl");
  writeZip(zipped, {{"META-INF/container.xml", kContainer}, {"scores/song.musicxml", good}});
  // Reads the whole good archive so a copy cut in half can be written.
  std::ifstream in(zipped, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = tmp.file("cut.mxl");
  // The unnamed ofstream closes at the end of the statement, so the cut file is complete before it
  // is opened below.
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  const std::string empty = tmp.file("empty.mxl");
  // An archive with neither container nor score.
  writeZip(empty, {{"readme.txt", "no score here"}});
  const std::string missing = tmp.file("missing.mxl");
  // The container names scores/song.musicxml, which this archive lacks.
  writeZip(missing, {{"META-INF/container.xml", kContainer}});
  for (const std::string& p : {cut, empty, missing}) {
    SCOPED_TRACE(p);
    song::Song s;
    const song::ScoreImportResult bad = song::openMusicXml(s, p, kParser);
    EXPECT_FALSE(bad.imported());
    EXPECT_FALSE(bad.reason.empty());
  }
}

TEST(MusicXml, DamagedCopiesOfAScoreAreReadOrRefusedNeverCrash) {
  const std::string d = start(2, 3, 4);
  // The score packs in what the damage can break: a repeat, a lyric, a tie over the bar with a
  // fermata, a second voice after a backup, an ending, a da capo with tempo and dynamics, and a
  // two-staff piano.
  const std::string text = score(
      {{"Voice", measure("1", d + "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" +
                                   note("C5", 2, "<lyric><syllabic>begin</syllabic><text>a</text></lyric>") +
                                   note("D5", 2, "<tie type=\"start\"/><notations><fermata/></notations>") + rest(2)) +
                     measure("2", note("D5", 2, "<tie type=\"stop\"/>") + "<backup><duration>1</duration></backup>" +
                                      note("E5", 3, "<voice>2</voice>") +
                                      "<barline><ending number=\"1\" type=\"stop\"/><repeat direction=\"backward\"/></barline>") +
                     measure("3", "<direction><sound dacapo=\"yes\" tempo=\"80\" dynamics=\"60\"/></direction>" + note("F5", 6))},
       {"Piano", measure("1", d + "<attributes><staves>2</staves></attributes>" + note("C3", 6, "<staff>2</staff>")) +
                     measure("2", note("E4", 6, "<staff>1</staff>")) + measure("3", note("G4", 6))}});
  {
    song::Song s;
    ASSERT_TRUE(import(s, text).imported());
  }
  // A fixed seed makes every round the same on each run, so a printed failing copy can be
  // reproduced.
  std::mt19937 random(20261213);
  const std::string alphabet = "<>/\"=0123456789-+ abcdefgnoteurspimx";
  for (int round = 0; round < 1500; ++round) {
    std::string copy = text;
    // 1 to 4 changes a round; the empty check stops before a modulo by zero once the text is cut
    // to nothing.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes && !copy.empty(); ++c) {
      const std::size_t at = random() % copy.size();
      // Replace one character by one from the alphabet, erase 1 to 20 characters, insert a copy of
      // 1 to 60 characters from elsewhere in the text, or cut the text at the position.
      switch (random() % 4) {
        case 0: copy[at] = alphabet[random() % alphabet.size()]; break;
        case 1: copy.erase(at, 1 + random() % 20); break;
        case 2: copy.insert(at, copy.substr(random() % copy.size(), 1 + random() % 60)); break;
        case 3: copy.resize(at); break;
      }
    }
    song::Song s;
    const song::ScoreImportResult r = import(s, copy);
    // A refused copy must still give a reason.
    if (!r.imported()) {
      ASSERT_FALSE(r.reason.empty()) << copy;
      continue;
    }
    // Lines are numbered from 1, so events holds one slot more than eventCount.
    ASSERT_EQ(static_cast<long>(s.events.size()), s.eventCount + 1) << copy;
    // Every Long passage that starts ends before the next one starts, and
    // no wait runs backwards.
    bool waiting = false;
    for (long i = 1; i <= s.eventCount; ++i) {
      const song::Event& e = s.events[static_cast<std::size_t>(i)];
      if (e.longStartMark != 0) {
        ASSERT_FALSE(waiting) << copy;
        // A line with both codes starts and ends a passage at once and leaves nothing waiting.
        waiting = e.longEndMark == 0;
      } else if (e.longEndMark != 0) {
        waiting = false;
      }
      ASSERT_GE(e.delayMs, 0) << copy;
    }
    // Every passage must be closed by the end of the table.
    ASSERT_FALSE(waiting) << copy;
  }
}

}  // namespace
