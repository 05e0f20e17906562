// The kind of a song line and the play mode are read once from their text;
// the code must follow the text through loading, insertion and renaming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/EventKind.h"
#include "song/Song.h"
#include "song/SongSettings.h"
#include "song/SongTable.h"

namespace {

using namespace lyravo;
using song::EventKind;
using song::PlayMode;

// Only the listed texts match: case, blanks and extra characters give Other. Two exceptions stand
// in the table: text after "F.I" still gives Information, and "F1E?*" shares the code of "F1E?".
// The empty text is None, not Other.
TEST(EventKind, EachKindTextHasItsCode) {
  const struct {
    const char* text;
    EventKind code;
  } cases[] = {
      {"", EventKind::None},
      {"FM", EventKind::MelodyOn},
      {"nFM", EventKind::MelodyOff},
      {"FM+", EventKind::Melody2On},
      {"nFM+", EventKind::Melody2Off},
      {"FA", EventKind::AccompOn},
      {"nFA", EventKind::AccompOff},
      {"FA+", EventKind::Accomp2On},
      {"nFA+", EventKind::Accomp2Off},
      {"FA-", EventKind::AccompWithMelodyOn},
      {"nFA-", EventKind::AccompWithMelodyOff},
      {"FM-", EventKind::MelodyCountedOn},
      {"nFM-", EventKind::MelodyCountedOff},
      {"FA-m", EventKind::AccompAsMelodyOn},
      {"nFA-m", EventKind::AccompAsMelodyOff},
      {"FR", EventKind::Phrase},
      {"FS", EventKind::Section},
      {"fs", EventKind::SectionLower},
      {"F1E", EventKind::MeasureStart},
      {"F1E*", EventKind::MeasureStartStar},
      {"F1E?", EventKind::MeasureStartOther},
      {"F1E?*", EventKind::MeasureStartOther},
      {"FMes", EventKind::MeasureMarker},
      {"FArm", EventKind::KeySignature},
      {"F.I", EventKind::Information},
      {"F.I  Refrain", EventKind::Information},
      {"Ped", EventKind::Pedal},
      {"Ped*", EventKind::PedalStar},
      // Exact texts only: a case change, a blank or a longer text is none of them.
      {"fm", EventKind::Other},
      {"FM ", EventKind::Other},
      {"FAx", EventKind::Other},
      {"Pedal", EventKind::Other},
      {"F1", EventKind::Other},
  };
  // Quotes in the message make blanks and the empty text visible when a case fails.
  for (const auto& c : cases) EXPECT_EQ(song::parseEventKind(c.text), c.code) << "'" << c.text << "'";
}

// kind is assigned from a literal and from a std::string, and either must refresh the stored code.
TEST(EventKind, TheCodeFollowsTheTextThroughInsertionRenamingAndCopies) {
  song::Song s;
  song::resetEvents(s, 3, 10);
  s.at(1).kind = "FM";
  s.at(2).kind = std::string("FA-");
  s.at(3).kind = "nFA-";
  song::insertEvent(s, 2);
  EXPECT_EQ(s.at(1).kind.code(), EventKind::MelodyOn);
  EXPECT_EQ(s.at(2).kind.code(), EventKind::None) << "the inserted line is empty";
  EXPECT_EQ(s.at(3).kind.code(), EventKind::AccompWithMelodyOn);
  EXPECT_EQ(s.at(4).kind.code(), EventKind::AccompWithMelodyOff);

  // Assigning new text to lines already in the table updates code() at once.
  s.at(2).kind = "F1E";
  s.at(3).kind = "FA-m";
  EXPECT_EQ(s.at(2).kind.code(), EventKind::MeasureStart);
  EXPECT_EQ(s.at(3).kind.code(), EventKind::AccompAsMelodyOn);
  // A copy carries the code and the text, so kind still compares equal to its string.
  const song::Event copy = s.at(3);
  EXPECT_EQ(copy.kind.code(), EventKind::AccompAsMelodyOn);
  EXPECT_EQ(copy.kind, "FA-m");
}

// Matching keeps case, so "duo" gives Other; among these texts accompanimentOnly holds only for
// Accpt, Audio and Suivre.
TEST(PlayMode, EachModeTextHasItsCodeAndAChangeOfModeIsSeen) {
  const struct {
    const char* text;
    PlayMode code;
    bool accompanimentOnly;
  } cases[] = {
      {"Accpt", PlayMode::Accompaniment, true}, {"Audio", PlayMode::Audio, true},
      {"Duo", PlayMode::Duo, false},            {"Mélodie", PlayMode::Melody, false},
      {"Portée", PlayMode::PerStaff, false},    {"duo", PlayMode::Other, false},
      {"Suivre", PlayMode::Follow, true},
      {"", PlayMode::Other, false},
  };
  // A fresh SongSettings per case starts from the default mode, so each text's code is a change to
  // be seen.
  for (const auto& c : cases) {
    song::SongSettings settings;
    settings.playMode = c.text;
    EXPECT_EQ(settings.playMode.code(), c.code) << c.text;
    EXPECT_EQ(song::accompanimentOnly(settings.playMode.code()), c.accompanimentOnly) << c.text;
    EXPECT_EQ(settings.playMode, c.text);
  }
  EXPECT_EQ(song::SongSettings{}.playMode.code(), PlayMode::Duo) << "the default mode";
}

}  // namespace
