// The position display of the performance screen.
#include <gtest/gtest.h>

#include "SchedulerRig.h"
#include "app/PositionDisplay.h"

namespace lyravo::test {
namespace {

// At the start line the display ignores that line's own measure label and shows phrase 1, measure
// 1/1. It paints no score band even though the score is shown, and it writes the same "1/1" as the
// newest journal entry.
TEST(Position, StartOfTheSongShowsTheStartTextAndLeavesTheScoreAlone) {
  SchedulerRig rig;
  int bandPaints = 0;
  rig.scheduler().hooks.scoreShown = [] { return true; };
  rig.scheduler().hooks.afficher2Bandes = [&](long, long, const std::string&) { ++bandPaints; };
  const long first = rig.setSong({{"F1E", 0, 0, 0}, {"FA", 60, 64, 100}});
  // If this label were used, the expected text would read 7/9 instead of 1/1.
  rig.line(first - 1).editExtras().measureLabel = "7/9";  // whatever the start line says
  rig.session.song.currentLine = first - 1;
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts["lblPoint"], "Phrase 1\r\nMesure = 1/1");
  EXPECT_EQ(bandPaints, 0);
  EXPECT_EQ(rig.session.midi().sentLog(rig.session.midi().sentLogIndex()), "1/1");
}

// An imported song swaps the "Mesure = " text for "Point ", with the same numbering.
TEST(Position, ImportedSongsCountPoints) {
  SchedulerRig rig;
  const long first = rig.setSong({{"FA", 60, 64, 100}});
  rig.session.song.songSource = song::SongSource::Imported;
  rig.session.song.currentLine = first - 1;
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts["lblPoint"], "Phrase 1\r\nPoint 1/1");
}

// Lines after the F1E at first + 2 take that marker's label and phrase. So first + 3 and the later
// first + 5 both show phrase 3, measure 2/2.
TEST(Position, ShowsTheMeasureOfTheChordThatSounds) {
  SchedulerRig rig;
  const long first = rig.setSong({{"F1E", 0, 0, 0},
                                  {"FA", 60, 64, 200},
                                  {"F1E", 0, 0, 0},
                                  {"FA", 62, 64, 0},
                                  {"FA", 64, 64, 200},
                                  {"FA", 65, 64, 200}});
  rig.line(first).editExtras().measureLabel = "1/1";
  rig.line(first).editExtras().phraseOfLine = 1;
  rig.line(first + 2).editExtras().measureLabel = "2/2";
  rig.line(first + 2).editExtras().phraseOfLine = 3;
  rig.session.song.currentLine = first + 3;  // inside the chord of measure 2
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts["lblPoint"], "Phrase 3\r\nMesure = 2/2");
  rig.session.song.currentLine = first + 5;  // a later chord of the same measure
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts["lblPoint"], "Phrase 3\r\nMesure = 2/2");
}

// The number after the slash in the sounding measure's label ("2/11" gives 11) is what the band
// hook is asked for. The two band numbers it returns, 9 and 13, are then painted with
// "ToutesBarres".
TEST(Position, PaintsTheScoreBandsWhileStopped) {
  SchedulerRig rig;
  long askedFor = 0;
  std::string painted;
  auto& h = rig.scheduler().hooks;
  h.scoreShown = [] { return true; };
  h.porteeEtPorteeSuivante = [&](long m, long& f, long& g) {
    askedFor = m;
    f = 9;
    g = 13;
  };
  h.afficher2Bandes = [&](long f, long g, const std::string& o) { painted = std::to_string(f) + "," + std::to_string(g) + "," + o; };
  const long first = rig.setSong({{"F1E", 0, 0, 0}, {"FA", 60, 64, 200}, {"F1E", 0, 0, 0}, {"FA", 62, 64, 200}});
  rig.line(first).editExtras().measureLabel = "1/10";
  rig.line(first + 2).editExtras().measureLabel = "2/11";
  rig.session.song.currentLine = first + 3;
  app::PointAJour(rig.session);
  EXPECT_EQ(askedFor, 11);
  EXPECT_EQ(painted, "9,13,ToutesBarres");
  // Each band number is written one digit per line below two empty lines. So 9 becomes "\r\n\r\n9"
  // and 13 becomes "\r\n\r\n1\r\n3".
  EXPECT_EQ(rig.view.texts["lblMontreHaut"], "\r\n\r\n9");
  EXPECT_EQ(rig.view.texts["lblMontreBas"], "\r\n\r\n1\r\n3");
}

// A following band of 0 means there is none. Its half of the bar gets an empty text rather than a
// zero.
TEST(Position, TheBarOfAHalfWithoutABandStaysEmpty) {
  SchedulerRig rig;
  auto& h = rig.scheduler().hooks;
  h.scoreShown = [] { return true; };
  // The last band: nothing follows it.
  h.porteeEtPorteeSuivante = [&](long, long& f, long& g) {
    f = 13;
    g = 0;
  };
  h.afficher2Bandes = [](long, long, const std::string&) {};
  const long first = rig.setSong({{"F1E", 0, 0, 0}, {"FA", 60, 64, 200}, {"F1E", 0, 0, 0}, {"FA", 62, 64, 200}});
  rig.line(first).editExtras().measureLabel = "1/13";
  rig.line(first + 2).editExtras().measureLabel = "2/14";
  rig.session.song.currentLine = first + 3;
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts["lblMontreHaut"], "\r\n\r\n1\r\n3");
  EXPECT_EQ(rig.view.texts["lblMontreBas"], "");
}

// Screen state 5 with the song left at its start marker shows the start message. It also selects
// section 2.
TEST(Position, NoteByNoteListAtItsTopShowsTheStartMessage) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}});
  rig.session.screen.screenState = 5;
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts["lblPoint"], "Début");
  EXPECT_EQ(rig.session.song.shownSection, 2);
}

// Screen state 4 never writes the position label at all, so the key is absent rather than empty.
TEST(Position, OtherScreensShowNothing) {
  SchedulerRig rig;
  rig.setSong({{"FA", 60, 64, 100}});
  rig.session.screen.screenState = 4;
  app::PointAJour(rig.session);
  EXPECT_EQ(rig.view.texts.count("lblPoint"), 0u);
}

}  // namespace
}  // namespace lyravo::test
