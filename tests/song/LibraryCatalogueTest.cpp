#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <optional>

#include "LibraryTestSupport.h"
#include "song/library/Catalogue.h"
#include "song/library/DemoSongs.h"
#include "song/library/Ranger.h"
#include "song/library/Records.h"
#include "song/library/SongHeader.h"

namespace lyravo::song::library {
namespace {

using test::readBytes;
using test::songFile;
using test::TempFolder;
using test::writeBytes;

TEST(LibraryRecords, DecodesQuotedUnquotedAndCutLines) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"\"Valse 2\"\r", "Valse 2"},
      {"  \"  blanks kept  \"", "  blanks kept  "},
      {"\"He said \"hi\"\"", "He said \"hi\""},  // inner quotes survive
      {"\"cut short", "cut short"},
      {"  unquoted , rest", "unquoted"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeRecord(c.line), c.text) << c.line;
  EXPECT_EQ(decodeRecord(encodeRecord("a \"b\" c")), "a \"b\" c");
}

TEST(LibrarySongHeader, TitleStopsAtStaffCompositionAndAccentsAreDecoded) {
  TempFolder dir;
  writeBytes(dir / "e.q@n", songFile("\xC9l\xE9gie+=1 chant - 2 piano", "Faur\xE9"));
  auto header = readSongHeader(dir / "e.q@n");
  ASSERT_TRUE(header);
  EXPECT_EQ(header->title, "Élégie");
  EXPECT_EQ(header->author, "Fauré");
  writeBytes(dir / "short.q@n", "\"only a title\"");
  EXPECT_FALSE(readSongHeader(dir / "short.q@n"));
  EXPECT_FALSE(readSongHeader(dir / "missing.q@n"));
}

// The header is read in chunks: lines that end exactly at, or run past, a
// chunk's end, and files that end without a line break, read as whole lines.
TEST(LibrarySongHeader, LinesAcrossReadsAndWithoutFinalLineBreak) {
  const std::string longTitle(5000, 'x');
  const std::string edgeTitle(4094, 'y');  // with its quotes 4096 bytes: the line break opens the next read
  struct Case {
    std::string bytes;
    std::optional<std::pair<std::string, std::string>> expected;
  };
  const Case cases[] = {
      {"\"" + longTitle + "\"\r\n\"Bach\"\r\n\"2\"\r\n", std::pair{longTitle, std::string("Bach")}},
      {"\"" + edgeTitle + "\"\n\"Bach\"\n", std::pair{edgeTitle, std::string("Bach")}},
      {"\"T\"\r\n\"A\"", std::pair{std::string("T"), std::string("A")}},
      {"\"T\"\n\n", std::pair{std::string("T"), std::string("")}},
      {"\"T\"\n", std::nullopt},
      {"", std::nullopt},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    writeBytes(dir / "s.q@n", c.bytes);
    const auto header = readSongHeader(dir / "s.q@n");
    ASSERT_EQ(header.has_value(), c.expected.has_value()) << c.bytes.size() << " bytes";
    if (!header) continue;
    EXPECT_EQ(header->title, c.expected->first);
    EXPECT_EQ(header->author, c.expected->second);
  }
}

// Songs and MIDI files come in name order ignoring case; names that differ
// only by case keep byte order, so the order never depends on the listing.
TEST(LibraryFolderFiles, NameOrderIgnoresCaseAndBreaksTiesByBytes) {
  TempFolder dir;
  for (const char* name : {"b.q@n", "A.q@n", "a.q@n", "B.Q@N", "c.mid", "C.MID", "notes.txt"}) writeBytes(dir / name, "x");
  const auto files = listFolderFiles(dir.path());
  EXPECT_EQ(files.songs, (std::vector<std::string>{"A.q@n", "a.q@n", "B.Q@N", "b.q@n"}));
  EXPECT_EQ(files.midis, (std::vector<std::string>{"C.MID", "c.mid"}));
}

// One folder state before the catalogue is built, and what the lists hold
// afterwards (file -> title, author).
struct BuildCase {
  const char* name;
  std::map<std::string, std::string> files;  // name -> content
  const char* catalogue;                     // raw bytes of quenlog.txt, nullptr = none
  std::map<std::string, std::pair<std::string, std::string>> expected;
  bool rewritten;
};

TEST(LibraryCatalogue, BuildsFromFolderAndRefreshesTheCatalogueFile) {
  const std::string valse = songFile("Valse 2", "Chopin");
  const std::string nocturne = songFile("Nocturne+=1 piano", "Chopin");
  const BuildCase cases[] = {
      {"no catalogue: one song and two MIDI files",
       {{"valse.q@n", valse}, {"b.mid", "MThd"}, {"a.MID", "MThd"}, {"notes.txt", "x"}},
       nullptr,
       {{"valse.q@n", {"Valse 2", "Chopin"}}, {"a.MID", {"a.MID", "-"}}, {"b.mid", {"b.mid", "-"}}},
       true},
      {"catalogue up to date: left alone",
       {{"valse.q@n", valse}},
       "\"Valse 2\"\r\n\"Chopin\"\r\n\"valse.q@n\"\r\n",
       {{"valse.q@n", {"Valse 2", "Chopin"}}},
       false},
      {"song renamed outside the program: old entry dropped, new one appended",
       {{"valse-new.q@n", valse}},
       "\"Valse 2\"\r\n\"Chopin\"\r\n\"valse.q@n\"\r\n",
       {{"valse-new.q@n", {"Valse 2", "Chopin"}}},
       true},
      {"title edited in the song: entry refreshed",
       {{"n.q@n", nocturne}},
       "\"Old title\"\r\n\"Chopin\"\r\n\"n.q@n\"\r\n",
       {{"n.q@n", {"Nocturne", "Chopin"}}},
       true},
      {"empty catalogue file: rebuilt",
       {{"valse.q@n", valse}},
       "",
       {{"valse.q@n", {"Valse 2", "Chopin"}}},
       true},
      {"truncated in the middle of a record",
       {{"valse.q@n", valse}, {"n.q@n", nocturne}},
       "\"Valse 2\"\r\n\"Chopin\"\r\n\"valse.q@n\"\r\n\"Noct",
       {{"valse.q@n", {"Valse 2", "Chopin"}}, {"n.q@n", {"Nocturne", "Chopin"}}},
       true},
      {"last triple cut short",
       {{"valse.q@n", valse}, {"n.q@n", nocturne}},
       "\"Nocturne\"\r\n\"Chopin\"\r\n\"n.q@n\"\r\n\"Valse 2\"\r\n\"Chopin\"\r\n",
       {{"valse.q@n", {"Valse 2", "Chopin"}}, {"n.q@n", {"Nocturne", "Chopin"}}},
       true},
      {"unquoted records and garbage lines",
       {{"valse.q@n", valse}},
       "Valse 2, extra\r\nChopin\r\nvalse.q@n\r\n\x01\x02\xff\r\n\r\n\"\r\n",
       {{"valse.q@n", {"Valse 2", "Chopin"}}},
       true},
      {"names leaving the folder, duplicates and non-song files are dropped",
       {{"valse.q@n", valse}, {"notes.txt", "x"}},
       "\"x\"\r\n\"y\"\r\n\"../valse.q@n\"\r\n\"x\"\r\n\"y\"\r\n\"sub/valse.q@n\"\r\n"
       "\"x\"\r\n\"y\"\r\n\"..\"\r\n\"x\"\r\n\"y\"\r\n\"notes.txt\"\r\n"
       "\"Valse 2\"\r\n\"Chopin\"\r\n\"valse.q@n\"\r\n\"Valse 2\"\r\n\"Chopin\"\r\n\"valse.q@n\"\r\n",
       {{"valse.q@n", {"Valse 2", "Chopin"}}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    for (const auto& [name, content] : c.files) writeBytes(dir / name, content);
    if (c.catalogue != nullptr) writeBytes(dir / kCatalogueFileName, c.catalogue);
    std::vector<CatalogueEntry> entries;
    BuildResult result = buildCatalogue(dir.path(), entries);
    std::map<std::string, std::pair<std::string, std::string>> got;
    for (const auto& e : entries) got[e.file] = {e.title, e.author};
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(entries.size(), c.expected.size()) << "an entry is listed twice";
    EXPECT_EQ(result.rewritten, c.rewritten);
    EXPECT_FALSE(result.writeFailed);
    // What is on disk now reads back as the lists in memory.
    EXPECT_EQ(readCatalogueFile(dir / kCatalogueFileName), entries);
    // Nothing but the catalogue was touched.
    for (const auto& [name, content] : c.files) EXPECT_EQ(readBytes(dir / name), content) << name;
  }
}

TEST(LibraryCatalogue, AccentedTitlesAreWindows1252OnDisk) {
  TempFolder dir;
  writeBytes(dir / "e.q@n", songFile("\xC9l\xE9gie", "Faur\xE9"));
  std::vector<CatalogueEntry> entries;
  buildCatalogue(dir.path(), entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].title, "Élégie");
  EXPECT_EQ(readBytes(dir / kCatalogueFileName), "\"\xC9l\xE9gie\"\r\n\"Faur\xE9\"\r\n\"e.q@n\"\r\n");
}

TEST(LibraryCatalogue, FailedWriteKeepsListsAndOldFile) {
  TempFolder dir;
  writeBytes(dir / "valse.q@n", songFile("Valse 2", "Chopin"));
  writeBytes(dir / "new.mid", "MThd");
  const std::string old = "\"Valse 2\"\r\n\"Chopin\"\r\n\"valse.q@n\"\r\n";
  writeBytes(dir / kCatalogueFileName, old);
  // The temporary file cannot be created: a folder stands in its place.
  std::filesystem::create_directory(dir / (std::string(kCatalogueFileName) + ".tmp" + std::to_string(::getpid())));
  std::vector<CatalogueEntry> entries;
  BuildResult result = buildCatalogue(dir.path(), entries);
  EXPECT_TRUE(result.writeFailed);
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(readBytes(dir / kCatalogueFileName), old);
}

TEST(LibraryCatalogue, WritingAnEmptyCatalogueRemovesTheFile) {
  TempFolder dir;
  writeBytes(dir / kCatalogueFileName, "\"a\"\r\n\"b\"\r\n\"c.q@n\"\r\n");
  EXPECT_TRUE(writeCatalogueFile(dir / kCatalogueFileName, {}));
  EXPECT_FALSE(std::filesystem::exists(dir / kCatalogueFileName));
}

TEST(LibraryCatalogue, DeleteRemovesOnlyAPlainListedFile) {
  TempFolder dir;
  writeBytes(dir / "song" / "keep.q@n", "x");
  writeBytes(dir / "song" / "gone.q@n", "x");
  writeBytes(dir / "song" / "gonea.qun", "x");
  writeBytes(dir / "outside.q@n", "x");
  std::filesystem::create_directory(dir / "song" / "folder.q@n");
  const auto folder = dir / "song";
  for (const char* refused : {"../outside.q@n", "sub/keep.q@n", "..", ".", "", "folder.q@n", "gonea.qun"}) {
    EXPECT_FALSE(deleteListedFile(folder, refused)) << refused;
  }
  EXPECT_TRUE(deleteListedFile(folder, "gone.q@n"));
  EXPECT_FALSE(std::filesystem::exists(folder / "gone.q@n"));
  for (const char* kept : {"song/keep.q@n", "song/gonea.qun", "outside.q@n", "song/folder.q@n"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
  }
}

// --- sorting and showing ---------------------------------------------------

std::vector<std::string> sortedTitles(std::vector<std::string> titles) {
  std::vector<CatalogueEntry> entries;
  for (auto& t : titles) entries.push_back({t, "", t + ".q@n"});
  Ranger(entries, kSortByTitle);
  std::vector<std::string> out;
  for (auto& e : entries) out.push_back(e.title);
  return out;
}

TEST(LibraryRanger, NumbersSortByValueAndLettersIgnoreCase) {
  EXPECT_EQ(sortedTitles({"Valse 10", "Valse 2", "Valse 1"}), (std::vector<std::string>{"Valse 1", "Valse 2", "Valse 10"}));
  EXPECT_EQ(sortedTitles({"beta", "Alpha", "ALPHA 2"}), (std::vector<std::string>{"Alpha", "ALPHA 2", "beta"}));
  // Accented capitals sort after the plain letters, as upper-cased character codes do.
  EXPECT_EQ(sortedTitles({"élégie", "Zoo", "Eté"}), (std::vector<std::string>{"Eté", "Zoo", "élégie"}));
}

TEST(LibraryRanger, SortingNeverAltersTheTexts) {
  // Leading zeros and long numbers in titles, authors and file names stay as
  // written: the file name must still open its file after sorting.
  std::vector<CatalogueEntry> entries = {
      {"Opus 007", "Anon 0123456", "song 0042.q@n"},
      {"Opus 1234567", "Bach", "a 1.q@n"},
  };
  const auto before = entries;
  for (int mode : {kSortByTitle, kSortByAuthor, kSortByFile}) {
    Ranger(entries, mode);
    for (const auto& e : before) EXPECT_NE(std::find(entries.begin(), entries.end(), e), entries.end());
  }
  Ranger(entries, kSortByFile);
  EXPECT_EQ(entries[0].file, "a 1.q@n");
  EXPECT_EQ(padDigitRuns("a2b0010c1234567"), "a000002b000010c1234567");
}

// The order the lists have always had: an exchange sort on the keys. Kept
// here only to check that the faster sort gives the same order, ties included.
std::vector<std::string> exchangeSortedFiles(const std::vector<CatalogueEntry>& entries, int mode) {
  std::vector<std::size_t> order(entries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto key = [&](std::size_t k) {
    const auto& e = entries[k];
    return sortKey(mode == kSortByAuthor ? e.author : mode == kSortByFile ? e.file : e.title);
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    for (std::size_t j = i + 1; j < order.size(); ++j) {
      if (key(order[i]) > key(order[j])) std::swap(order[i], order[j]);
    }
  }
  std::vector<std::string> files;
  for (std::size_t k : order) files.push_back(entries[k].file);
  return files;
}

std::vector<std::string> files(const std::vector<CatalogueEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.file);
  return out;
}

TEST(LibraryRanger, EqualTitlesKeepTheOrderTheListsHaveAlwaysShown) {
  // "Ave" a and b come before the smaller "Air": the first moves past the
  // second, so b is listed before a; c, after "Air", stays last.
  std::vector<CatalogueEntry> entries = {
      {"Ave", "", "a"}, {"Ave", "", "b"}, {"Air", "", "x"}, {"Ave", "", "c"}};
  Ranger(entries, kSortByTitle);
  EXPECT_EQ(files(entries), (std::vector<std::string>{"x", "b", "a", "c"}));
}

TEST(LibraryRanger, GivesTheExchangeSortOrderForListsFullOfTies) {
  // Few distinct titles and authors, so that most entries tie.
  unsigned seed = 12345;
  auto next = [&seed](unsigned below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<CatalogueEntry> entries;
    const unsigned size = 1 + next(90);
    const unsigned titles = 1 + next(8);
    for (unsigned i = 0; i < size; ++i) {
      entries.push_back({"Valse " + std::to_string(next(titles)), next(3) == 0 ? "" : "B" + std::to_string(next(4)),
                         "song" + std::to_string(i) + ".q@n"});
    }
    for (int mode : {kSortByTitle, kSortByAuthor}) {
      auto sorted = entries;
      Ranger(sorted, mode);
      ASSERT_EQ(files(sorted), exchangeSortedFiles(entries, mode)) << "round " << round << " mode " << mode;
    }
  }
}

TEST(LibraryAfficher, LongTextsScrollInStepsOfFive) {
  const std::string t35 = "abcdefghijklmnopqrstuvwxyz123456789";  // 35 characters
  struct Case {
    std::string text;
    int width;
    int start;
    std::string shown;
  } cases[] = {
      {"Valse 2", 30, 11, "Valse 2"},          // short texts are shown whole
      {t35, 30, 1, t35},                       // from the first character
      {t35, 30, 5, t35.substr(4)},             // 5 hidden: start 5 allowed
      {t35, 30, 11, t35.substr(4)},            // past the end: last step of 5
      {std::string(33, 'x') + "é", 30, 11, std::string(29, 'x') + "é"},  // at least 5, counted in characters
      {"Frédéric Chopin", 10, 6, "éric Chopin"},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(shownText(c.text, c.width, c.start), c.shown) << c.text << " " << c.start;
  EXPECT_EQ(characterCount("Élégie"), 6);
}

}  // namespace
}  // namespace lyravo::song::library

namespace lyravo::song::library {
namespace {

TEST(LibraryDemoSongs, CopiedOnceIntoTheUsersFolder) {
  test::TempFolder tmp;
  const auto shipped = tmp / "data";
  test::writeBytes(shipped / "Fr\xC3\xA8re.q@n", test::songFile("Fr\xE8re Jacques", "Trad."));
  test::writeBytes(shipped / "Fr\xC3\xA8rea.qun", "x");
  const auto target = demoSongsFolder(tmp / "home");
  EXPECT_EQ(target, tmp / "home" / "Lyravo" / "Songs");
  ASSERT_TRUE(installDemoSongs(shipped, target));
  EXPECT_EQ(test::readBytes(target / "Fr\xC3\xA8re.q@n"), test::readBytes(shipped / "Fr\xC3\xA8re.q@n"));
  EXPECT_TRUE(std::filesystem::exists(target / "Fr\xC3\xA8rea.qun"));
  // The folder is the musician's from now on: a song deleted stays deleted.
  std::filesystem::remove(target / "Fr\xC3\xA8re.q@n");
  EXPECT_FALSE(installDemoSongs(shipped, target));
  EXPECT_FALSE(std::filesystem::exists(target / "Fr\xC3\xA8re.q@n"));
}

}  // namespace
}  // namespace lyravo::song::library
