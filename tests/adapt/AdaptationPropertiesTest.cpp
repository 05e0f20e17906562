// Every adaptation, over generated songs, leaves the table consistent: each
// note-on keeps its note-off after it, the notes start when they did, the
// song lasts as long (the lead line of an opening trill apart), and the
// sub-event lists name the same lines.
#include <gtest/gtest.h>

#include <functional>

#include "AdaptSongs.h"
#include "adapt/notes/NoteLengths.h"
#include "adapt/organ/StaffDirectives.h"
#include "adapt/trills/TrillAccent.h"
#include "song/SongSettings.h"
#include "support/SongInvariants.h"

namespace lyravo::test {
namespace {

struct Transformation {
  const char* name;
  std::function<long(song::Song&)> run;  // returns the time it adds at the start
  bool actualTimes;
};

const std::vector<Transformation> kTransformations = {
    {"lengthen 50", [](song::Song& s) { adapt::notes::AllongerNotesCourtes(s, 50); return 0L; }, false},
    {"lengthen 400", [](song::Song& s) { adapt::notes::AllongerNotesCourtes(s, 400); return 0L; }, false},
    {"separate, piano on channel 1",
     [](song::Song& s) {
       adapt::notes::Separation cfg;
       cfg.channelLayout = song::ChannelLayout::Accpt1;
       adapt::notes::SeparerNotesProches(s, cfg);
       return 0L;
     },
     true},
    {"separate, organ",
     [](song::Song& s) {
       adapt::notes::Separation cfg;
       cfg.organ = true;
       cfg.gapMs = 90;
       adapt::notes::SeparerNotesProches(s, cfg);
       return 0L;
     },
     true},
    {"trill accent",
     [](song::Song& s) {
       adapt::trills::TrillSettings cfg;
       cfg.channelLayout = song::ChannelLayout::AllOn1;
       return adapt::trills::CalculerAccentTrille(s, cfg).inserted ? adapt::trills::kLeadInMs : 0L;
     },
     true},
    {"organ directives", [](song::Song& s) { adapt::organ::AppliquerDecap(s, true); return 0L; }, false},
};

TEST(AdaptationProperties, GeneratedSongsStayConsistent) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    for (const Transformation& t : kTransformations) {
      song::Song s = generatedSong(seed);
      if (std::string(t.name) == "organ directives") {
        song::insertEvent(s, 10);
        s.at(10).kind = "#2=FM";
      }
      tagLines(s);
      ASSERT_EQ(notePairFault(s), "") << "seed " << seed;
      const auto ons = noteOnTimes(s, t.actualTimes);
      const long total = totalTime(s, t.actualTimes);
      const auto named = namedLines(s);

      const long added = t.run(s);

      const std::string where = std::string(t.name) + ", seed " + std::to_string(seed);
      EXPECT_EQ(notePairFault(s), "") << where;
      EXPECT_EQ(totalTime(s, t.actualTimes), total + added) << where;
      auto shifted = ons;
      for (auto& [tag, time] : shifted) time += added;
      EXPECT_EQ(noteOnTimes(s, t.actualTimes), shifted) << where;
      EXPECT_EQ(namedLines(s), named) << where;
      for (long i = 1; i <= s.eventCount; ++i) {
        ASSERT_GE(s.at(i).delay, 0) << where << " line " << i;
        ASSERT_GE(s.at(i).delayMs, 0) << where << " line " << i;
      }
    }
  }
}

}  // namespace
}  // namespace lyravo::test
