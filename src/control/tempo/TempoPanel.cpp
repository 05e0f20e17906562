#include "control/tempo/TempoPanel.h"

#include <string>

#include "app/Panels.h"
#include "app/Session.h"
#include "base/Colours.h"
#include "control/tempo/Tempo.h"
#include "i18n/SharedMessages.h"

namespace lyravo::control::tempo {

namespace {

constexpr int kHighestTempo = 400;  // item 0 of the list; the last item is 1
using namespace base::colours;
constexpr int kButtonWidth = 1500;  // logical units of the dialogue frame
constexpr int kButtonHeight = 500;

using i18n::kMsgAccelRit;
using i18n::kMsgCancel;
// The choice (state 6) and the general tempo list (state 16).
constexpr int kMsgChoiceTitle = 90;            // "Choix du tempo général ou du tempo de zone"
constexpr int kMsgChoiceHelpTitle = 91;        // "Choix du tempo : Aide"
constexpr int kMsgGeneralTempo = 92;           // "Tempo Général"
constexpr int kMsgChoiceHelpLines[] = {93, 94, 95};
constexpr int kMsgGeneralTempoHint = 51;       // "Pour modifier la valeur, cliquez sur les flèches ..."
constexpr int kMsgGeneralTempoTitle = 52;      // "Choix du tempo général"
constexpr int kMsgGeneralTempoHelpTitle = 53;  // "Choix du tempo : Aide"
constexpr int kMsgGeneralTempoHelpLines[] = {54, 55, 56, 57};

}  // namespace

TempoPanel::TempoPanel(app::Session& session) : session_(session) {
  session_.screens.add(app::screen::kTempoChoice, this);
  session_.screens.add(app::screen::kTempoList, this);
  session_.events.on("cmdTempo", app::ControlEvent::Click, [this](app::EventArgs&) {
    if (session_.screen.screenState == app::screen::kNoteList) {
      song::call(session_.loadHooks.closeNoteByNote, session_);
    }
    else open();
  });
  session_.events.on("lstChoix", app::ControlEvent::KeyPress, [this](app::EventArgs& a) {
    if (session_.screen.screenState == app::screen::kTempoList && listKey(static_cast<char>(a.keyCode))) {
      a.handled = true;
    }
  });
}

TempoPanel::~TempoPanel() {
  session_.screens.remove(this);
  session_.events.off("cmdTempo", app::ControlEvent::Click);
  session_.events.off("lstChoix", app::ControlEvent::KeyPress);
}

void TempoPanel::open() {
  auto& s = session_;
  auto& v = s.view();
  app::Cacher(s);
  app::DisableMenu(s);
  app::DisableFrame4(s);
  // The performance buttons go; their frame stays, with the help in it.
  app::Frame2Invisible(s);
  v.setForeColor("Frame1", kRed);
  v.setText("Frame1", s.messages(kMsgChoiceTitle));
  v.setText("Frame2", s.messages(kMsgChoiceHelpTitle));
  v.setGeometry("lblTessiture", 500, 400, 5000, 800);
  v.setGeometry("optDuo", 500, 1400, 5000, 450);
  v.setGeometry("optAccpt", 500, 2000, 5000, 450);
  for (const char* opt : {"optDuo", "optAccpt"}) {
    v.setFontSize(opt, 8);
    v.setVisible(opt, true);
    v.setEnabled(opt, true);
  }
  v.setText("optDuo", s.messages(kMsgGeneralTempo));
  v.setText("optAccpt", s.messages(kMsgAccelRit));
  v.setChecked("optDuo", true);
  v.setChecked("optAccpt", false);
  v.setVisible("lblTessiture", true);
  v.setText("lblTessiture", "");
  v.setFontSize("lblTessiture", 10);
  showHelp(s.messages.lines(kMsgChoiceHelpLines));
  // Side by side below the two choices.
  showButtons({500, 2900}, {2250, 2900});
  v.setEnabled("mnuLangue", false);
  s.screen.screenState = app::screen::kTempoChoice;
  v.setFocus("optDuo");
}

void TempoPanel::showHelp(const std::string& text) {
  auto& v = session_.view();
  v.setFontSize("lblTempo", 8);
  v.setAlignment("lblTempo", app::Align::Left);
  v.setText("lblTempo", text);
  v.setVisible("Frame2", true);
  v.setEnabled("Frame2", true);
  v.setVisible("lblTempo", true);
  v.setEnabled("lblTempo", true);
}

// OK and Cancel where the panel puts them: Enter and Escape press them, and
// so does the mouse.
void TempoPanel::showButtons(Place ok, Place cancel) {
  auto& v = session_.view();
  v.setGeometry("cmdOK", ok.left, ok.top, kButtonWidth, kButtonHeight);
  v.setGeometry("cmdOK1", cancel.left, cancel.top, kButtonWidth, kButtonHeight);
  v.setText("cmdOK", "&OK");
  v.setText("cmdOK1", session_.messages(kMsgCancel));
  for (const char* b : {"cmdOK", "cmdOK1"}) {
    v.setVisible(b, true);
    v.setEnabled(b, true);
  }
  v.setDefaultButton("cmdOK");
  v.setCancelButton("cmdOK1");
}

void TempoPanel::showTempoList() {
  auto& s = session_;
  auto& v = s.view();
  v.setVisible("optDuo", false);
  v.setVisible("optAccpt", false);
  v.setText("lblTessiture", s.messages.lines({kMsgGeneralTempoHint}));
  v.setFontSize("lblTessiture", 8);
  v.setText("Frame1", s.messages(kMsgGeneralTempoTitle));
  v.setText("Frame2", s.messages(kMsgGeneralTempoHelpTitle));
  v.clearList("lstChoix");
  for (int t = kHighestTempo; t >= 1; --t) v.addListItem("lstChoix", std::to_string(t));
  long tempo = s.settings.songTempo;
  if (tempo < 1) tempo = 1;
  if (tempo > kHighestTempo) tempo = kHighestTempo;
  v.setGeometry("lstChoix", 500, 1400, 1500, 3200);
  v.setFontSize("lstChoix", 8);
  v.setVisible("lstChoix", true);
  v.setEnabled("lstChoix", true);
  const int index = static_cast<int>(kHighestTempo - tempo);
  v.setListIndex("lstChoix", index);
  v.setListTopIndex("lstChoix", index < 5 ? 0 : index - 5);
  showHelp(s.messages.lines(kMsgGeneralTempoHelpLines));
  // One above the other, beside the list.
  showButtons({2500, 1400}, {2500, 2100});
  s.screen.screenState = app::screen::kTempoList;
  v.setFocus("lstChoix");
}

void TempoPanel::cmdOK() {
  auto& s = session_;
  if (s.screen.screenState == app::screen::kTempoChoice) {
    if (s.view().isChecked("optAccpt")) song::call(s.loadHooks.openTempoEditor, s);
    else showTempoList();
    return;
  }
  if (s.screen.screenState == app::screen::kTempoList) {
    const int index = s.view().listIndex("lstChoix");
    if (index < 0 || index >= kHighestTempo) return;  // nothing chosen: the list stays
    s.screen.screenState = app::screen::kPerformance;
    AppliquerTempoGeneral(s, kHighestTempo - index);
  }
}

void TempoPanel::cmdOK1() { app::restorePerformanceScreen(session_); }

bool TempoPanel::listKey(char key) {
  auto& v = session_.view();
  int index = v.listIndex("lstChoix");
  if (key == '+') {
    // One tempo lower, never down to the last item (tempo 1).
    if (index < kHighestTempo - 2) ++index;
  } else if (key == '-') {
    if (index > 0) --index;
  } else {
    return false;
  }
  v.setListIndex("lstChoix", index);
  v.setListTopIndex("lstChoix", index);
  return true;
}

}  // namespace lyravo::control::tempo
