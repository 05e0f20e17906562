#include "app/Help.h"

#include <string>
#include <vector>

#include "app/Session.h"
#include "base/Version.h"

namespace lyravo::app {

namespace {

struct HelpPage {
  int text;
  int title;
};

// Shows the pages with OK / Cancel; Cancel ends the help without copying.
// After the last page tells that the help is on the clipboard and puts it
// there, pages separated by an empty line.
void showPages(Session& s, const std::vector<HelpPage>& pages) {
  View& v = s.view();
  std::string clip;
  for (const HelpPage& p : pages) {
    if (v.messageBox(s.messages(p.text), s.messages(p.title), Buttons::OkCancel) == Answer::Cancel) return;
    if (!clip.empty()) clip += "\r\n\r\n";
    clip += s.messages(p.text);
  }
  v.messageBox(s.messages(439), s.messages(432), Buttons::Ok);
  v.setClipboardText(clip);
}

}  // namespace

void mnuAide_Click(Session& s) {
  if (s.screen.altState == 1) s.screen.altState = 0;
  // The general hint ends with the program's name and version: the help
  // menu is where a musician looks for which Lyravo this is.
  const std::string about = s.messages(310) + " " + kVersion;
  s.view().messageBox(s.messages(269) + "\r\n\r\n" + about, s.messages(310), Buttons::Ok);
  const int state = s.screen.screenState;
  if (state == screen::kTempoEditor) {
    std::vector<HelpPage> pages;
    for (int n = 415; n <= 420; ++n) pages.push_back({n, 310});
    showPages(s, pages);
  } else if (state == screen::kNothing || state == screen::kPerformance) {
    std::vector<HelpPage> pages;
    for (int n : {433, 434, 435, 436, 437, 441, 438}) pages.push_back({n, 432});
    for (int n : {443, 444}) pages.push_back({n, 442});
    showPages(s, pages);
  }
}

}  // namespace lyravo::app
