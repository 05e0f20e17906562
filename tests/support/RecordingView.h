#pragma once
// The view of the headless tests: it remembers what the engine showed
// (texts, with the time each was shown, visibility, colours, focus, lists,
// fonts, pictures, message boxes, prompts, beeps, the clipboard) and answers
// the questions from a script, so that a test reads back what the musician
// would have seen.
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/View.h"
#include "song/library/OpenSave.h"

namespace lyravo::test {

class RecordingView : public app::View {
 public:
  struct Box {
    std::string text, title;
    app::Buttons buttons = app::Buttons::Ok;
    // "text|title", the short form the tests compare.
    std::string line() const { return text + "|" + title; }
  };
  struct Prompt {
    std::string text, title;
    std::string line() const { return text + "|" + title; }
  };
  // One text given to a control, stamped with the clock's time.
  struct Shown {
    long ms;
    std::string control, text;
  };

  // --- Control properties ---------------------------------------------------
  void setText(std::string_view c, std::string_view t) override {
    texts[std::string(c)] = std::string(t);
    shown.push_back({clockMs ? clockMs() : 0, std::string(c), std::string(t)});
    changed(c);
  }
  std::string text(std::string_view c) const override { return get(texts, c, std::string()); }
  void setVisible(std::string_view c, bool v) override {
    visible[std::string(c)] = v;
    changed(c);
  }
  bool isVisible(std::string_view c) const override { return get(visible, c, false); }
  void setEnabled(std::string_view c, bool e) override {
    enabled[std::string(c)] = e;
    changed(c);
  }
  bool isEnabled(std::string_view c) const override { return get(enabled, c, false); }
  void setChecked(std::string_view c, bool v) override { checked[std::string(c)] = v; }
  bool isChecked(std::string_view c) const override { return get(checked, c, false); }
  void setForeColor(std::string_view c, unsigned rgb) override {
    foreColor[std::string(c)] = rgb;
    changed(c);
  }
  void setBackColor(std::string_view c, unsigned rgb) override {
    backColor[std::string(c)] = rgb;
    changed(c);
  }
  void setFocus(std::string_view c) override {
    focus = std::string(c);
    changed(c);
  }
  void setGeometry(std::string_view c, int, int, int, int) override { changed(c); }
  void setDefaultButton(std::string_view c) override { defaultButton = std::string(c); }
  void setCancelButton(std::string_view c) override { cancelButton = std::string(c); }
  void setValue(std::string_view c, int v) override { values[std::string(c)] = v; }
  int value(std::string_view c) const override { return get(values, c, 0); }
  void setFontSize(std::string_view c, double points) override {
    fontSizes[std::string(c)] = points;
    changed(c);
  }
  double fontSize(std::string_view c) const override { return get(fontSizes, c, 0.0); }
  void setFontName(std::string_view c, std::string_view f) override { fonts[std::string(c)] = std::string(f); }
  std::string fontName(std::string_view c) const override { return get(fonts, c, std::string()); }
  bool fontAvailable(std::string_view f) const override { return families.count(std::string(f)) != 0; }
  bool loadPicture(std::string_view c, const std::string& path) override {
    pictures[std::string(c)] = path;
    return true;
  }
  void clearPicture(std::string_view c) override { pictures[std::string(c)].clear(); }

  // --- List boxes ----------------------------------------------------------
  void clearList(std::string_view l) override {
    lists[std::string(l)].clear();
    index[std::string(l)] = -1;
    ++clears;
  }
  void addListItem(std::string_view l, std::string_view item) override { lists[std::string(l)].emplace_back(item); }
  int listCount(std::string_view l) const override { return static_cast<int>(items(l).size()); }
  std::string listItem(std::string_view l, int i) const override {
    const auto& v = items(l);
    return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : std::string();
  }
  int listIndex(std::string_view l) const override { return get(index, l, -1); }
  void setListIndex(std::string_view l, int i) override {
    if (refuseIndexOutsideList && (i < -1 || i >= listCount(l))) return;  // as a list box refuses it
    index[std::string(l)] = i;
  }
  void setListTopIndex(std::string_view l, int i) override { top[std::string(l)] = i; }
  int listTopIndex(std::string_view l) const override { return get(top, l, 0); }

  // --- Questions -----------------------------------------------------------
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons b) override {
    boxes.push_back({std::string(text), std::string(title), b});
    if (!answers.empty()) {
      const app::Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    if (unscriptedAnswer) return *unscriptedAnswer;
    return View::messageBox(text, title, b);
  }
  std::string inputBox(std::string_view prompt, std::string_view title, std::string_view initial) override {
    prompts.push_back({std::string(prompt), std::string(title)});
    if (inputs.empty()) return std::string(initial);
    std::string a = inputs.front();
    inputs.pop_front();
    return a;
  }
  void beep() override { ++beeps; }
  // The file choice window: the script chooses in it; none: cancelled.
  void showFileChoice(song::library::OpenSaveChoice& choice) override {
    ++fileChoices;
    if (fileChoice) fileChoice(choice);
    if (!choice.closed()) choice.cancel();
  }
  std::function<void(song::library::OpenSaveChoice&)> fileChoice;
  int fileChoices = 0;
  void setClipboardText(std::string_view t) override {
    clipboard = std::string(t);
    ++clipboardWrites;
  }

  // --- Drawing ----------------------------------------------------------------
  struct Stroke {
    enum Kind { Line, Text } kind = Line;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    unsigned rgb = 0;
    int width = 0;
    app::View::LineStyle style = app::View::LineStyle::Solid;
    std::string text;
  };
  void clearDrawing(unsigned paper) override {
    drawing.clear();
    drawingPaper = paper;
    drawingShown = true;
    ++drawingClears;
  }
  void hideDrawing() override {
    drawing.clear();
    drawingShown = false;
  }
  void drawLine(int x1, int y1, int x2, int y2, unsigned rgb, int width, LineStyle style) override {
    drawing.push_back({Stroke::Line, x1, y1, x2, y2, rgb, width, style, {}});
  }
  void drawText(int x, int y, std::string_view text, unsigned rgb, double) override {
    drawing.push_back({Stroke::Text, x, y, x, y, rgb, 0, LineStyle::Solid, std::string(text)});
  }
  // The lines drawn since the last clearing that match, in drawing order.
  std::vector<Stroke> linesWhere(const std::function<bool(const Stroke&)>& match) const {
    std::vector<Stroke> out;
    for (const Stroke& s : drawing) {
      if (s.kind == Stroke::Line && match(s)) out.push_back(s);
    }
    return out;
  }
  // The colour of the last text drawn at (x, y); nullopt when none.
  std::optional<Stroke> lastTextAt(int x, int y) const {
    for (auto it = drawing.rbegin(); it != drawing.rend(); ++it) {
      if (it->kind == Stroke::Text && it->x1 == x && it->y1 == y) return *it;
    }
    return std::nullopt;
  }
  std::vector<Stroke> drawing;
  unsigned drawingPaper = 0;
  bool drawingShown = false;
  int drawingClears = 0;

  // --- Score pages ---------------------------------------------------------
  // A page is "read" unless its path is listed in unreadablePictures; each
  // half keeps the strip last painted into it, and every paint is kept.
  void clearScorePages() override { scorePages.clear(); }
  bool loadScorePage(int page, const std::string& path) override {
    if (unreadablePictures.count(path) != 0) return false;
    scorePages[page] = path;
    return true;
  }
  void paintScoreBand(bool lowerHalf, const ScoreStrip& strip) override {
    scoreHalves[lowerHalf ? 1 : 0] = strip;
    scorePaints.push_back({lowerHalf, strip});
  }
  void clearScoreArea() override { scoreHalves = {}; }

  // --- Reading back --------------------------------------------------------
  const std::vector<std::string>& items(std::string_view l) const {
    static const std::vector<std::string> none;
    auto it = lists.find(std::string(l));
    return it == lists.end() ? none : it->second;
  }
  // The line of `l` whose text is `item`; -1 when absent.
  int find(std::string_view l, std::string_view item) const {
    const auto& v = items(l);
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] == item) return static_cast<int>(i);
    }
    return -1;
  }
  // The first time `control` was given `text`; -1 when never.
  long firstShown(const std::string& control, const std::string& text) const {
    for (const auto& s : shown) {
      if (s.control == control && s.text == text) return s.ms;
    }
    return -1;
  }
  std::vector<std::string> boxLines() const {
    std::vector<std::string> out;
    for (const auto& b : boxes) out.push_back(b.line());
    return out;
  }

  // Stamps each text shown and each change; none: 0.
  std::function<long()> clockMs;
  // Every change of a control (text, colours, enabled, visible, focus,
  // font size, place), in order, stamped like the texts: a test that
  // stamps with the messages sent sees what was shown before which note.
  struct Change {
    long ms;
    std::string control;
  };
  std::vector<Change> changes;
  // A list box refuses an index it has not; a test that selects in lists it
  // never filled turns this off.
  bool refuseIndexOutsideList = true;
  // The answer to a message box when the script is empty; none: the answer
  // of every view (Yes to a yes/no question, Ok to the others).
  std::optional<app::Answer> unscriptedAnswer;

  std::map<std::string, std::string> texts, fonts, pictures;
  std::vector<Shown> shown;
  std::map<std::string, bool> visible, enabled, checked;
  std::map<std::string, unsigned> foreColor, backColor;
  std::map<std::string, int> values;
  std::map<std::string, double> fontSizes;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, int> index, top;
  std::set<std::string> families;
  std::string focus, defaultButton, cancelButton;
  std::vector<Box> boxes;
  std::deque<app::Answer> answers;
  std::vector<Prompt> prompts;
  std::deque<std::string> inputs;
  std::string clipboard;
  int clipboardWrites = 0;
  std::set<std::string> unreadablePictures;
  std::map<int, std::string> scorePages;
  std::array<std::optional<ScoreStrip>, 2> scoreHalves;
  struct ScorePaint {
    bool lowerHalf;
    ScoreStrip strip;
  };
  std::vector<ScorePaint> scorePaints;
  int clears = 0;
  int beeps = 0;

 private:
  void changed(std::string_view c) { changes.push_back({clockMs ? clockMs() : 0, std::string(c)}); }
  template <class M, class V>
  static V get(const M& m, std::string_view key, V fallback) {
    auto it = m.find(std::string(key));
    return it == m.end() ? fallback : it->second;
  }
};

}  // namespace lyravo::test
