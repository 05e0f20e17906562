// The engraving of MusicXML scores: the description written from what
// LilyPond reports (bands at the right measures, a repeated passage printed
// once, a pickup with the first system), the job's steps on a runner that
// runs nothing (the cache, a failure, the programs' arguments), and once
// the real LilyPond on a small score with a pickup and a repeat.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/score/ScoreEngraving.h"
#include "platform/process/qt/QtProcessRunner.h"
#include "platform/xml/qt/QtXmlParser.h"
#include "song/MusicXml.h"
#include "song/ScoreFile.h"
#include "song/Song.h"
#include "support/FakeProcessRunner.h"
#include "support/RepeatScore.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using control::score::EngravedLayout;
using control::score::EngravingReport;
using control::score::EngravingStatus;
using control::score::ScoreEngraver;

namespace fs = std::filesystem;

// The measure names of the repeat-with-pickup score, each once in written order: the pickup "0"
// ahead of eight full measures, as the real-LilyPond test checks against what openMusicXml
// reports.
const std::vector<std::string> kMeasures = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

// The file check given to parseScoreDescription. It accepts every name, so the page names passed
// to engravedDescriptionText need not exist anywhere.
bool anyFile(const std::string&) { return true; }

// The check is an EXPECT, not an ASSERT: a text that fails to parse is reported with its reason,
// and the caller goes on with whatever the description holds.
song::ScoreDescription described(const std::string& text) {
  song::ScoreDescription d;
  const auto r = song::parseScoreDescription(text, "", anyFile, d);
  EXPECT_EQ(r.status, song::ScoreReadStatus::Ok) << r.reason;
  return d;
}

// Each band becomes "page:label" with the label as the description writes it, so a band named 5 on
// page 1 reads "1:5".
std::vector<std::string> labels(const song::ScoreDescription& d) {
  std::vector<std::string> out;
  for (const auto& b : d.bands) out.push_back(std::to_string(b.page) + ":" + b.label);
  return out;
}

TEST(ScoreEngraving, TheDescriptionStartsEachBandAtItsSystemsFirstMeasure) {
  struct Case {
    const char* what;
    EngravedLayout layout;
    std::vector<std::string> measures;
    std::vector<std::string> bands;  // page:label; "" for a refusal
  };
  // A layout is the pickup flag and one {page, top, bottom} per system, in page fractions. With
  // four measures a system, the first case puts the pickup "0" and 1 to 4 on system one and 5 to 8
  // on system two. The second case fills 1 to 4, 5 to 8 and 9 to 10 over two pages. Each page's
  // bands end with one labelled by the next measure and a trailing %. In the third case nine
  // measures need more than the one system reported, so the description is refused.
  const std::vector<Case> cases = {
      {"a pickup goes with the first system's four full measures, which the band is named after",
       {true, {{1, 0.05, 0.15}, {1, 0.20, 0.30}}},
       kMeasures,
       {"1:1", "1:5", "1:9%"}},
      {"no pickup: four measures a system, over two pages",
       {false, {{1, 0.05, 0.15}, {1, 0.20, 0.30}, {2, 0.05, 0.15}}},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       {"1:1", "1:5", "1:9%", "2:9", "2:11%"}},
      {"LilyPond laid out another number of systems than asked", {false, {{1, 0.05, 0.15}}}, kMeasures, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The title, the page files, the reported layout, the measure names and four measures a
    // system.
    const std::string text =
        control::score::engravedDescriptionText("Title", {"page1.png", "page2.png"}, c.layout, c.measures, 4);
    // An empty expected list marks a refusal, which must come back as an empty text.
    if (c.bands.empty()) {
      EXPECT_EQ(text, "");
      continue;
    }
    const song::ScoreDescription d = described(text);
    EXPECT_EQ(labels(d), c.bands);
    // Bands go down their page: each starts above the system it shows and
    // below the one before.
    for (std::size_t b = 1; b < d.bands.size(); ++b) {
      // Only bands on the same page are compared, since a new page starts again at the top.
      if (d.bands[b].page == d.bands[b - 1].page) {
        EXPECT_GT(d.bands[b].top, d.bands[b - 1].top) << b;
      }
    }
    // The first band may start at the first system's top or above it, never below.
    EXPECT_LE(d.bands[0].top, c.layout.systems[0].top);
  }
}

TEST(ScoreEngraving, LilyPondsReportIsReadAndNoiseIgnored) {
  // Only lines that start with a report word count. The "\r" ending is tolerated and the
  // "warning:" line is skipped. "2 0.5 0.4", whose top lies below its bottom, is dropped. That
  // leaves (1, 0.06, 0.23) and (2, 0.1, 0.3), with the pickup set.
  const EngravedLayout l = control::score::layoutReported(
      "Parsing...\nlyravo-pickup\nlyravo-band 1 0.06 0.23\r\nwarning: lyravo-band x y z\nlyravo-band 2 0.5 0.4\n"
      "lyravo-band 2 0.1 0.3\n");
  EXPECT_TRUE(l.pickup);
  ASSERT_EQ(l.systems.size(), 2u) << "a line that is no report, or a system upside down, is left out";
  EXPECT_EQ(l.systems[1].page, 2);
}

// The copy LilyPond gets: the music as written, the words without anything
// that could leave LilyPond's strings or start its Scheme code.
TEST(ScoreEngraving, TheCopyForLilyPondKeepsTheMusicAndDisarmsTheWords) {
  struct Case {
    const char* what;
    std::string xml;
    std::string copy;
  };
  const std::string note = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>";
  // Traced through the cases: a double quote becomes an apostrophe and '#' becomes U+266F. A
  // backslash becomes '/' and braces become parentheses, while '$' is dropped. Inside an attribute
  // a quote is dropped rather than replaced. The document type with its entities, comments and
  // processing instructions are removed. CDATA becomes escaped text, and references are resolved
  // before the same rules apply.
  const Case cases[] = {
      {"notes as written", note, note},
      {"the declaration kept", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>"},
      {"a quote that would end the string", "<words>x\" #(system \"touch y\") \"y</words>",
       "<words>x' \u266F(system 'touch y') 'y</words>"},
      {"the same through references", "<words>x&quot; &#35;(system)&#x24;(z)</words>", "<words>x' \u266F(system)(z)</words>"},
      {"a LilyPond command and braces", "<text>\\markup {a}</text>", "<text>/markup (a)</text>"},
      {"attribute values", "<part id=\"P&#34;1\" name='a\"b#c'>", "<part id=\"P1\" name='ab\u266Fc'>"},
      {"entities declared in the document type",
       "<!DOCTYPE score-partwise [<!ENTITY e \"#(system 'x')\">]><a>&e;</a>", "<a></a>"},
      {"comments and processing instructions", "<a><!-- #( --><?lily #(x)?></a>", "<a></a>"},
      {"character data", "<a><![CDATA[<b> & #]]></a>", "<a>&lt;b&gt; &amp; \u266F</a>"},
      {"accents kept, markup escapes kept", "<a>&#233;t&#xE9; &lt;&amp;&gt;</a>", "<a>\u00E9t\u00E9 &lt;&amp;&gt;</a>"},
  };
  // Each copy must match exactly, so any change to spacing or to the declaration shows here.
  for (const Case& c : cases) EXPECT_EQ(control::score::engravingCopy(c.xml), c.copy) << c.what;
}

// Each test writes the repeat-with-pickup score into its own folder and collects every report the
// engraver finishes with. On the fake runner, end(i, code, output) ends the i-th started run.
class EngravingJob : public ::testing::Test {
 protected:
  EngravingJob() {
    std::ofstream(score.file("hymn.musicxml")) << repeatWithPickupScore();
    engraver.finished = [this](const EngravingReport& r) { reports.push_back(r); };
  }
  EngravingReport request() { return engraver.request(score.file("hymn.musicxml"), kMeasures, "hymn"); }
  // What the programs would write: the pages, and LilyPond's report.
  void lilyPondWrites(const std::string& folder) { std::ofstream(fs::path(folder) / "score.png") << "png"; }
  // A pickup and two systems on page 1: the two systems that kMeasures needs at four a system.
  static constexpr const char* kReport = "lyravo-pickup\nlyravo-band 1 0.05 0.15\nlyravo-band 1 0.2 0.3\n";

  TempFolder score{"lyravo-score"};
  TempFolder cache{"lyravo-cache"};
  FakeProcessRunner runner;
  // Members are built in declaration order, so the runner and the cache folder exist before the
  // engraver that takes them.
  ScoreEngraver engraver{runner, cache.path().string()};
  std::vector<EngravingReport> reports;
};

TEST_F(EngravingJob, EngravedOnceThenTakenFromTheCache) {
  runner.installed = {"musicxml2ly", "lilypond"};
  const EngravingReport first = request();
  // Only musicxml2ly starts at first; lilypond waits for it to end.
  EXPECT_EQ(first.status, EngravingStatus::Engraving);
  ASSERT_EQ(runner.runs.size(), 1u);
  // The programs read a copy under a name of ours, in their work folder:
  // the file's own name never reaches them, so it is never an option.
  const auto& convert = runner.runs[0];
  EXPECT_EQ(convert.program, "musicxml2ly");
  EXPECT_EQ(convert.arguments, (std::vector<std::string>{"--npl", "-o", "score.ly", "score.musicxml"}));
  EXPECT_TRUE(fs::exists(fs::path(convert.folder) / "score.musicxml"));
  // A request while the job runs joins it rather than starting a second conversion.
  EXPECT_EQ(request().status, EngravingStatus::Engraving) << "asked again meanwhile: no second engraving";
  EXPECT_EQ(runner.runs.size(), 1u);

  // A successful conversion starts lilypond on the converted score.ly in the same work folder.
  runner.end(0, 0);
  ASSERT_EQ(runner.runs.size(), 2u);
  EXPECT_EQ(runner.runs[1].program, "lilypond");
  EXPECT_EQ(runner.runs[1].arguments.back(), "score.ly");
  lilyPondWrites(runner.runs[1].folder);
  // Ending lilypond with the report is what produces the one Ready report.
  runner.end(1, 0, kReport);

  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].status, EngravingStatus::Ready) << reports[0].hint;
  EXPECT_EQ(reports[0].key, first.key);
  song::ScoreDescription d;
  const fs::path folder = fs::path(reports[0].description).parent_path();
  // Appending an empty path component gives the folder with a trailing separator, the form
  // readScoreFile takes its folder in.
  ASSERT_EQ(song::readScoreFile(reports[0].description, (folder / "").string(), d).status, song::ScoreReadStatus::Ok);
  EXPECT_EQ(labels(d), (std::vector<std::string>{"1:1", "1:5", "1:9%"}));
  EXPECT_FALSE(fs::exists(runner.runs[1].folder)) << "the work folder goes";

  // Opened again, even from another name: the cached pages at once.
  fs::copy_file(score.file("hymn.musicxml"), score.file("copy.musicxml"));
  const EngravingReport again = engraver.request(score.file("copy.musicxml"), kMeasures, "copy");
  EXPECT_EQ(again.status, EngravingStatus::Ready);
  EXPECT_EQ(again.description, reports[0].description);
  EXPECT_EQ(runner.runs.size(), 2u);
}

TEST_F(EngravingJob, AFailureGivesAOneLineHintAndLeavesNothingCached) {
  runner.installed = {"musicxml2ly", "lilypond"};
  ASSERT_EQ(request().status, EngravingStatus::Engraving);
  runner.end(0, 0);
  // Lilypond exits with 1 after two error lines.
  runner.end(1, 1, "Processing `score.ly'\nscore.ly:3:1: error: syntax error, unexpected '}'\nfatal error: failed files: \"score.ly\"\n");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].status, EngravingStatus::Failed);
  // The hint is the program's name and the output's final line, with no line break.
  EXPECT_EQ(reports[0].hint, "lilypond: fatal error: failed files: \"score.ly\"");
  EXPECT_EQ(reports[0].hint.find('\n'), std::string::npos);
  // Nothing was cached: asked again, it is engraved again.
  EXPECT_EQ(request().status, EngravingStatus::Engraving);
  // After a failure, a new request starts a new conversion, since no result was kept.
  EXPECT_EQ(runner.running(), 1u);
}

TEST_F(EngravingJob, WithoutLilyPondNothingRuns) {
  runner.installed = {"musicxml2ly"};
  // Lilypond missing is found before any program runs, even though musicxml2ly is there.
  EXPECT_EQ(request().status, EngravingStatus::NoLilyPond);
  EXPECT_TRUE(runner.runs.empty());
}

TEST_F(EngravingJob, AnEngraverGoneBeforeTheEndReportsToNobody) {
  runner.installed = {"musicxml2ly", "lilypond"};
  auto gone = std::make_unique<ScoreEngraver>(runner, cache.path().string());
  bool told = false;
  gone->finished = [&](const EngravingReport&) { told = true; };
  gone->request(score.file("hymn.musicxml"), kMeasures, "hymn");
  // The engraver is destroyed while its conversion is still running.
  gone.reset();
  // Ending that run neither calls the destroyed engraver's finished nor starts lilypond.
  runner.end(0, 0);
  EXPECT_FALSE(told);
  EXPECT_EQ(runner.runs.size(), 1u) << "nothing more is started";
}

// The real LilyPond (a few seconds a score), when it is installed.
class ScoreEngravingWithLilyPond : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only one QCoreApplication may exist in a process, so one is made only when none exists yet.
    if (QCoreApplication::instance() == nullptr) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    runner_ = std::make_unique<process::qt::QtProcessRunner>();
    if (!runner_->available("lilypond") || !runner_->available("musicxml2ly")) {
      // GTEST_SKIP in SetUp skips the test body too.
      GTEST_SKIP() << "LilyPond is not installed (scripts/install-deps installs it)";
    }
  }
  // Engraves the score at `path` and waits for the report.
  std::vector<EngravingReport> engrave(const std::string& path, const std::vector<std::string>& measures) {
    // The engraver lives only for this wait, so each call starts with a fresh engraver on the same
    // cache.
    ScoreEngraver engraver{*runner_, cache.path().string()};
    std::vector<EngravingReport> reports;
    engraver.finished = [&](const EngravingReport& r) { reports.push_back(r); };
    EXPECT_EQ(engraver.request(path, measures, "score").status, EngravingStatus::Engraving);
    QElapsedTimer waited;
    waited.start();
    constexpr int kPatienceMs = 120000;
    // Events are processed in slices of up to 100 ms until a report arrives or two minutes pass.
    // On a timeout the list is empty, and the callers' size assertion fails.
    while (reports.empty() && waited.elapsed() < kPatienceMs) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    return reports;
  }

  // QCoreApplication keeps argc by reference and argv as given, so they are members declared
  // before app_ and outlive it.
  int argc_ = 1;
  char name_[5] = "test";
  char* argv_[1] = {name_};
  std::unique_ptr<QCoreApplication> app_;
  std::unique_ptr<process::qt::QtProcessRunner> runner_;  // made once the application is
  TempFolder cache{"lyravo-cache"};
};

// The pages and the description of a score with a pickup and a repeat.
TEST_F(ScoreEngravingWithLilyPond, ASmallScoreWithARepeatIsEngravedAndDescribed) {
  TempFolder folder{"lyravo-score"};
  std::ofstream(folder.file("repeat.musicxml")) << repeatWithPickupScore();
  song::Song s;
  ASSERT_TRUE(song::openMusicXml(s, folder.file("repeat.musicxml"), xml::qt::parseXml).imported());
  // The repeat does not repeat measure names: the list matches kMeasures.
  EXPECT_EQ(s.scoreMeasures, kMeasures) << "each written measure once, in written order";
  const std::vector<EngravingReport> reports = engrave(folder.file("repeat.musicxml"), s.scoreMeasures);
  ASSERT_EQ(reports.size(), 1u);
  ASSERT_EQ(reports[0].status, EngravingStatus::Ready) << reports[0].hint;
  song::ScoreDescription d;
  const std::string where = (fs::path(reports[0].description).parent_path() / "").string();
  ASSERT_EQ(song::readScoreFile(reports[0].description, where, d).status, song::ScoreReadStatus::Ok);
  EXPECT_EQ(d.pages.size(), 1u);
  // The real LilyPond gives the same bands as the fake report.
  EXPECT_EQ(labels(d), (std::vector<std::string>{"1:1", "1:5", "1:9%"}));
  EXPECT_LT(d.bands[0].top, d.bands[1].top);
  EXPECT_LT(d.bands[1].top, 0.5) << "two short systems at the top of the page";
}

// A score whose words try to run a command through LilyPond: the command
// never runs, and the score is engraved all the same.
TEST_F(ScoreEngravingWithLilyPond, WordsThatTryToRunACommandRunNothing) {
  TempFolder folder{"lyravo-score"};
  // The file the command in the words would create, inside the score's own folder.
  const std::string mark = folder.file("ran");
  std::string score = repeatWithPickupScore();
  const std::string first = "<measure number=\"1\">";
  ASSERT_NE(score.find(first), std::string::npos);
  score.replace(score.find(first), first.size(),
                first + "<direction placement=\"above\"><direction-type><words>x&quot; #(system &quot;touch " + mark +
                    "&quot;) &quot;y</words></direction-type></direction>");
  std::ofstream(folder.file("hostile.musicxml")) << score;
  song::Song s;
  ASSERT_TRUE(song::openMusicXml(s, folder.file("hostile.musicxml"), xml::qt::parseXml).imported());
  const std::vector<EngravingReport> reports = engrave(folder.file("hostile.musicxml"), s.scoreMeasures);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].status, EngravingStatus::Ready) << reports[0].hint;
  // The score must still engrave, and the mark must not exist.
  EXPECT_FALSE(fs::exists(mark)) << "LilyPond ran the command in the score's words";
}

}  // namespace
}  // namespace lyravo::test
