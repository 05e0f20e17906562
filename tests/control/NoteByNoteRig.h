#pragma once
// A session with the note-by-note mode and the musician's keys registered,
// two in-memory devices, the virtual clock and a view that keeps its list
// boxes, so that the tests read the note list as the musician sees it.
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Session.h"
#include "control/keys/Keys.h"
#include "control/notebynote/NoteByNote.h"
#include "control/song/LoadPipeline.h"
#include "support/SessionRig.h"

namespace lyravo::test {

class NpnListView : public app::View {
 public:
  void setText(std::string_view c, std::string_view t) override { texts[std::string(c)] = std::string(t); }
  void setEnabled(std::string_view c, bool e) override { enabled[std::string(c)] = e; }
  void setVisible(std::string_view c, bool v) override { visible[std::string(c)] = v; }
  void setFocus(std::string_view c) override { focus = std::string(c); }
  void setCancelButton(std::string_view c) override { cancelButton = std::string(c); }
  std::string text(std::string_view c) const override {
    auto it = texts.find(std::string(c));
    return it == texts.end() ? std::string() : it->second;
  }
  bool isVisible(std::string_view c) const override { return visible.count(std::string(c)) && visible.at(std::string(c)); }
  void setFontName(std::string_view c, std::string_view f) override { fonts[std::string(c)] = std::string(f); }
  std::string fontName(std::string_view c) const override {
    auto it = fonts.find(std::string(c));
    return it == fonts.end() ? std::string() : it->second;
  }
  bool fontAvailable(std::string_view f) const override { return families.count(std::string(f)) != 0; }

  void clearList(std::string_view l) override {
    lists[std::string(l)].clear();
    index[std::string(l)] = -1;
  }
  void addListItem(std::string_view l, std::string_view item) override { lists[std::string(l)].emplace_back(item); }
  int listCount(std::string_view l) const override { return static_cast<int>(items(l).size()); }
  std::string listItem(std::string_view l, int i) const override {
    const auto& v = items(l);
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : std::string();
  }
  int listIndex(std::string_view l) const override {
    auto it = index.find(std::string(l));
    return it == index.end() ? -1 : it->second;
  }
  void setListIndex(std::string_view l, int i) override { index[std::string(l)] = i; }
  void setListTopIndex(std::string_view l, int i) override { top[std::string(l)] = i; }
  int listTopIndex(std::string_view l) const override {
    auto it = top.find(std::string(l));
    return it == top.end() ? 0 : it->second;
  }

  std::string inputBox(std::string_view prompt, std::string_view title, std::string_view initial) override {
    prompts.push_back(std::string(prompt) + "|" + std::string(title));
    if (answers.empty()) return std::string(initial);
    std::string a = answers.front();
    answers.pop_front();
    return a;
  }
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons) override {
    boxes.push_back(std::string(text) + "|" + std::string(title));
    return app::Answer::Ok;
  }
  void beep() override { ++beeps; }

  const std::vector<std::string>& items(std::string_view l) const {
    static const std::vector<std::string> none;
    auto it = lists.find(std::string(l));
    return it == lists.end() ? none : it->second;
  }

  std::map<std::string, std::string> texts, fonts;
  std::map<std::string, bool> enabled, visible;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, int> index, top;
  std::set<std::string> families;
  std::string focus, cancelButton;
  std::deque<std::string> answers;
  std::vector<std::string> prompts, boxes;
  int beeps = 0;
};

class NoteByNoteRig : public SessionRig<NpnListView> {
 public:
  NoteByNoteRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    session.screen.screenState = 14;
    keepVelocities();
    control::keys::registerKeyHandlers(session);
    npn = std::make_unique<control::notebynote::NoteByNote>(session);
  }

  bool load(const std::string& name) {
    const std::string path = std::string(LYRAVO_TEST_DATA) + "/songs/" + name;
    return song::loadSongFile(session, path, song::LoadStage::Expanded).ok();
  }
  bool loadDemo(const std::string& name) {
    const std::string path = std::string(LYRAVO_DATA_DIR) + "/songs/" + name;
    return song::loadSongFile(session, path, song::LoadStage::Expanded).ok();
  }
  void open() {
    session.screen.screenState = 14;
    session.events.raise("cmdNoteParNote", app::ControlEvent::Click);
  }

  // A key release as the window hands it over: the window first, then the
  // list, which holds the focus in this mode.
  void key(int code, int shift = 0) {
    app::EventArgs a;
    a.keyCode = code;
    a.shift = shift;
    session.events.raise("frmMain", app::ControlEvent::KeyUp, a);
    if (!a.handled) session.events.raise("lstListe", app::ControlEvent::KeyUp, a);
  }
  void character(int code) {
    app::EventArgs a;
    a.keyCode = code;
    session.events.raise("frmMain", app::ControlEvent::KeyPress, a);
    if (!a.handled) session.events.raise("lstListe", app::ControlEvent::KeyPress, a);
  }
  void click(const std::string& control) { session.events.raise(control, app::ControlEvent::Click); }

  const std::vector<std::string>& list() const { return view.items("lstListe"); }
  int selection() const { return view.listIndex("lstListe"); }
  std::string selected() const { return view.listItem("lstListe", selection()); }
  void select(int line) { view.setListIndex("lstListe", line); }
  // The first list line that begins with / contains `text`; -1 when none.
  int lineWith(const std::string& text) const {
    for (std::size_t i = 0; i < list().size(); ++i) {
      if (list()[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  long eventOf(int line) const { return npn->LocaliserSurListe(line); }
  song::Event& event(long line) { return session.song.at(line); }

  // Note-on messages sent, in order.
  std::vector<int> notesOn() const {
    std::vector<int> out;
    for (const auto& m : devices.sent()) {
      if ((m.status & 0xF0) == 0x90 && m.data2 > 0) out.push_back(m.data1);
    }
    return out;
  }

  std::unique_ptr<control::notebynote::NoteByNote> npn;
};

}  // namespace lyravo::test
