/*
 * Checks which message boxes mnuAide_Click shows for a given screenState, and in which order, and
 * what it leaves on the clipboard. The fixture sets every help message to "m" plus its number, so
 * each box's text and title name the message they came from. The view keeps each box shown, takes
 * answers from its queue, and holds the clipboard text.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/Help.h"
#include "base/Version.h"

namespace lyravo::test {
namespace {

struct HelpFixture : ShellFixture {
  HelpFixture() {
    for (int n : {269, 310, 432, 433, 434, 435, 436, 437, 438, 439, 441, 442, 443, 444, 415, 416, 417, 418, 419,
                  420}) {
      session.messages.at(n) = "m" + std::to_string(n);
    }
  }
};

TEST(Help, SongListsShowOnlyTheGeneralHint) {
  HelpFixture f;
  // State 4 gives only the general hint: message 269, a blank line, then message 310 and the
  // version.
  f.session.screen.screenState = 4;
  app::mnuAide_Click(f.session);
  ASSERT_EQ(f.view.boxes.size(), 1u);
  // The hint ends with the name and version, as an About box would.
  EXPECT_EQ(f.view.boxes[0].text, std::string("m269\r\n\r\nm310 ") + kVersion);
  EXPECT_EQ(f.view.boxes[0].title, "m310");
}

TEST(Help, PerformanceScreenShowsAllPagesThenCopiesThem) {
  HelpFixture f;
  f.session.screen.screenState = 14;
  app::mnuAide_Click(f.session);
  std::vector<std::string> texts, titles;
  for (const auto& b : f.view.boxes) texts.push_back(b.text), titles.push_back(b.title);
  const std::string hint = std::string("m269\r\n\r\nm310 ") + kVersion;
  // After the hint, the pages are shown in a fixed order that is not numeric: 441 comes between
  // 437 and 438, and 439 comes last.
  EXPECT_EQ(texts, (std::vector<std::string>{hint, "m433", "m434", "m435", "m436", "m437", "m441", "m438", "m443",
                                             "m444", "m439"}));
  EXPECT_EQ(titles[1], "m432");
  EXPECT_EQ(titles[8], "m442");
  EXPECT_EQ(titles[10], "m432");
  // The clipboard holds the pages without the hint and without 439, joined by blank lines.
  EXPECT_EQ(f.view.clipboard,
            "m433\r\n\r\nm434\r\n\r\nm435\r\n\r\nm436\r\n\r\nm437\r\n\r\nm441\r\n\r\nm438\r\n\r\nm443\r\n\r\nm444");
}

TEST(Help, CancelEndsTheHelpWithoutTouchingTheClipboard) {
  HelpFixture f;
  f.session.screen.screenState = 17;
  f.view.clipboard = "kept";
  // Answers are used one per box. The Cancel answers the third box (416), which ends the help
  // before anything is copied.
  f.view.answers = {app::Answer::Ok, app::Answer::Ok, app::Answer::Cancel};
  app::mnuAide_Click(f.session);
  EXPECT_EQ(f.view.boxes.size(), 3u);  // hint, 415, 416 cancelled
  EXPECT_EQ(f.view.clipboard, "kept");
}

}  // namespace
}  // namespace lyravo::test
