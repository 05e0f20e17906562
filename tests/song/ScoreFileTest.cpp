// Score descriptions: both field layouts read alike; a damaged, truncated
// or absurd description is refused without sizing anything by its counts;
// a page picture that does not exist is named; Windows-1252 text is read
// as such.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "song/ScoreFile.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using song::ScoreDescription;
using song::ScoreReadStatus;

// These page checks are handed to the parser so that no pictures are needed on disk: one accepts
// every path, the other none.
bool everyPageExists(const std::string&) { return true; }
bool noPageExists(const std::string&) { return false; }

// Two pages, three bands and a closing entry, in each layout a
// score-preparation tool may write.
struct Layout {
  const char* name;
  const char* text;
};
// Every layout holds the same data. It has a title, a page count of 2, and a picture name and
// orientation number for each page. Then comes a band count of 4, and seven fields for each band,
// of which the second is the page, the third the label and the fifth the top. The layouts show
// that commas and line ends both separate fields, and that quotes are optional.
const Layout kLayouts[] = {
    {"one field a line, quoted texts",
     "\"Ode\"\r\n2\r\n\"Ode$z1.jpg\"\r\n0\r\n\"Ode$z2.jpg\"\r\n3\r\n4\r\n"
     "1\r\n1\r\n\"1\"\r\n0.05\r\n0.1\r\n0\r\n0\r\n"
     "2\r\n1\r\n\" 5 \"\r\n0.05\r\n0.5\r\n0\r\n0\r\n"
     "3\r\n2\r\n\"9\"\r\n0.05\r\n0.2\r\n0\r\n0\r\n"
     "4\r\n2\r\n\"13%\"\r\n0.05\r\n0.6\r\n0\r\n0\r\n"},
    {"comma-separated, quoted texts",
     "\"Ode\"\n2\n\"Ode$z1.jpg\",0\n\"Ode$z2.jpg\",3\n4\n"
     "1,1,\"1\",0.05,0.1,0,0\n2,1,\" 5 \",0.05,0.5,0,0\n3,2,\"9\",0.05,0.2,0,0\n4,2,\"13%\",0.05,0.6,0,0\n"},
    {"comma-separated, nothing quoted, blanks around",
     "Ode\n2\nOde$z1.jpg , 0\n Ode$z2.jpg,3\n4\n"
     "1, 1, 1, 0.05, 0.1, 0, 0\n2,1, 5 ,0.05,0.5,0,0\n3,2,9,0.05,.2,0,0\n4,2,13%,0.05,0.6,0,0\n"},
    {"everything on one line",
     "\"Ode\",2,\"Ode$z1.jpg\",0,\"Ode$z2.jpg\",3,4,1,1,\"1\",0.05,0.1,0,0,2,1,\"5\",0.05,0.5,0,0,"
     "3,2,\"9\",0.05,0.2,0,0,4,2,\"13%\",0.05,0.6,0,0"},
};

TEST(ScoreFile, EveryLayoutReadsTheSameTable) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    ScoreDescription d;
    // The folder "/songs/" is put in front of each picture name as written.
    const auto r = song::parseScoreDescription(layout.text, "/songs/", everyPageExists, d);
    // The reason is printed only when a layout is refused, which names what the parser objected
    // to.
    ASSERT_EQ(r.status, ScoreReadStatus::Ok) << r.reason;
    EXPECT_EQ(d.title, "Ode");
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].path, "/songs/Ode$z1.jpg");
    EXPECT_EQ(d.pages[1].path, "/songs/Ode$z2.jpg");
    // Orientation number 0 reads as Upright and 3 as MirroredLR.
    EXPECT_EQ(d.pages[0].orientation, song::PageOrientation::Upright);
    EXPECT_EQ(d.pages[1].orientation, song::PageOrientation::MirroredLR);
    ASSERT_EQ(d.bands.size(), 4u);
    const std::vector<std::string> labels{"1", "5", "9", "13%"};
    const std::vector<int> pages{1, 1, 2, 2};
    // The third layout writes ".2", and it still reads as 0.2.
    const std::vector<double> tops{0.1, 0.5, 0.2, 0.6};
    for (std::size_t b = 0; b < 4; ++b) {
      // The label " 5 " has blanks inside its quotes, yet every layout must give "5", so blanks
      // are trimmed even from quoted fields.
      EXPECT_EQ(d.bands[b].label, labels[b]);
      EXPECT_EQ(d.bands[b].page, pages[b]);
      EXPECT_DOUBLE_EQ(d.bands[b].top, tops[b]);
    }
  }
}

TEST(ScoreFile, ACommaInsideQuotesBelongsToTheField) {
  // Quotes are removed from the fields, a comma inside them stays in the field, and a line end
  // separates fields just as a comma does.
  const auto fields = song::scoreFields("\"Ave Maria, Schubert\",1\n\"a, b.jpg\",0\n");
  EXPECT_EQ(fields, (std::vector<std::string>{"Ave Maria, Schubert", "1", "a, b.jpg", "0"}));
}

TEST(ScoreFile, DamagedTruncatedOrAbsurdDescriptionsAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    ScoreReadStatus expected;
  };
  // A missing or negative page count gives NoPages. A page or band count larger than the text that
  // follows gives Damaged, as do a negative band count and a cut anywhere. Bytes that form no
  // description at all are expected to give NoPages.
  const std::vector<Case> cases = {
      {"empty file", "", ScoreReadStatus::Damaged},
      {"title only", "\"T\"\n", ScoreReadStatus::Damaged},
      {"no page", "\"T\"\n0\n", ScoreReadStatus::NoPages},
      {"negative pages", "\"T\"\n-3\n", ScoreReadStatus::NoPages},
      {"cut inside the pages", "\"T\"\n2\n\"a.jpg\"\n0\n\"b.jpg\"\n", ScoreReadStatus::Damaged},
      {"no band count", "\"T\"\n1\n\"a.jpg\"\n0\n", ScoreReadStatus::Damaged},
      {"cut inside a band", "\"T\"\n1\n\"a.jpg\"\n0\n2\n1,1,\"1\",0,0.1,0,0\n2,1,\"5\",0", ScoreReadStatus::Damaged},
      {"a billion pages", "\"T\"\n999999999\n\"a.jpg\"\n0\n", ScoreReadStatus::Damaged},
      {"a billion bands", "\"T\"\n1\n\"a.jpg\"\n0\n999999999\n1,1,\"1\",0,0.1,0,0\n", ScoreReadStatus::Damaged},
      {"more bands than the table holds", "\"T\"\n1\n\"a.jpg\"\n0\n2001\n", ScoreReadStatus::Damaged},
      {"negative bands", "\"T\"\n1\n\"a.jpg\"\n0\n-1\n", ScoreReadStatus::Damaged},
      {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ScoreReadStatus::NoPages},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScoreDescription d;
    // An empty folder and a check that accepts every page leave the text alone to decide the
    // status.
    EXPECT_EQ(song::parseScoreDescription(c.text, "", everyPageExists, d).status, c.expected);
    // Nothing was sized by a count the file could not back.
    EXPECT_LE(d.bands.capacity(), 2u);
    EXPECT_LE(d.pages.capacity(), 2u);
  }
}

TEST(ScoreFile, AMissingPagePictureIsNamed) {
  ScoreDescription d;
  // The description is well formed, and only the page check fails. The full path is built from the
  // folder and the name, and it is returned for the message.
  const auto r = song::parseScoreDescription("\"T\"\n1\n\"Song$z1.jpg\"\n0\n0\n", "/music/", noPageExists, d);
  EXPECT_EQ(r.status, ScoreReadStatus::MissingPage);
  EXPECT_EQ(r.missingPath, "/music/Song$z1.jpg");
}

TEST(ScoreFile, AFileOnDiskIsReadAndAHugeOneIsNot) {
  TempFolder folder;
  {
    std::ofstream(folder.file("p1.png")) << "picture";
    std::ofstream(folder.file("S$z.sco")) << "\"S\"\n1\n\"p1.png\"\n0\n1\n1,1,\"1\",0,0.1,0,0\n";
  }
  ScoreDescription d;
  // Picture paths are the folder given here joined to the names in the file.
  EXPECT_EQ(song::readScoreFile(folder.file("S$z.sco"), folder.str(), d).status, ScoreReadStatus::Ok);
  EXPECT_EQ(d.pages.at(0).path, folder.file("p1.png"));
  // A file that is absent gives Unreadable, which is kept apart from Damaged.
  EXPECT_EQ(song::readScoreFile(folder.file("none.sco"), folder.str(), d).status, ScoreReadStatus::Unreadable);
  {
    std::ofstream big(folder.file("big.sco"), std::ios::binary);
    big << "\"S\"\n1\n";
    // The commas alone reach kMaxScoreFileBytes, so with the 6-byte header the file is 6 bytes
    // over the limit, and it is refused as Damaged.
    big << std::string(static_cast<std::size_t>(song::kMaxScoreFileBytes), ',');
  }
  EXPECT_EQ(song::readScoreFile(folder.file("big.sco"), folder.str(), d).status, ScoreReadStatus::Damaged);
}

// The preparation tool writes Windows-1252: "Élégie" is C9 6C E9 67 69 65
// in the file, and the folder holds the page under its UTF-8 name.
TEST(ScoreFile, AnAccentedPageNameInWindows1252FindsItsPicture) {
  TempFolder folder;
  const std::string page = "\xC3\x89l\xC3\xA9gie$z1.png";  // UTF-8
  std::ofstream(folder.file(page)) << "picture";
  // The file is written in binary so that its bytes reach the reader unchanged.
  std::ofstream(folder.file("S$z.sco"), std::ios::binary)
      << "\"\xC9l\xE9gie\"\n1\n\"\xC9l\xE9gie$z1.png\"\n0\n2\n1,1,\"1\",0,0.1,0,0\n2,1,\"5\xA7\",0,0.5,0,0\n";
  ScoreDescription d;
  const auto r = song::readScoreFile(folder.file("S$z.sco"), folder.str(), d);
  ASSERT_EQ(r.status, ScoreReadStatus::Ok) << r.missingPath << r.reason;
  EXPECT_EQ(d.title, "\xC3\x89l\xC3\xA9gie");
  // The picture is found under its UTF-8 name, so names are converted before the existence check.
  EXPECT_EQ(d.pages.at(0).path, folder.file(page));
  // The single high byte in the label becomes two UTF-8 bytes, so labels are converted too, not
  // only titles and names.
  EXPECT_EQ(d.bands.at(1).label, "5\xC2\xA7");
}

TEST(ScoreFile, NothingButTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Songs\\Ode$z1.jpg", "Ode$z1.jpg"}, {"/home/m/Ode$z1.png", "Ode$z1.png"}, {"Ode.jpg", "Ode.jpg"}, {"", ""}};
  // Both backslash and slash folder parts are stripped, a bare name stays as it is, and empty
  // input gives empty output.
  for (const auto& [path, name] : cases) EXPECT_EQ(song::RienQueLeNom(path), name) << path;
}

}  // namespace
}  // namespace lyravo::test
