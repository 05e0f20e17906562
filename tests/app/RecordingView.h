/*
 * Each setter stores its last value in a public map keyed by control name, and each getter reads
 * that map back, so a control never set reads as empty text, hidden or disabled.
 */
#pragma once
// A View that remembers what the engine showed, and answers questions from
// a script, so that shell tests run headless.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/View.h"

namespace lyravo::test {

class RecordingView : public app::View {
 public:
  // One record per messageBox call, kept in boxes in call order.
  struct Box {
    std::string text, title;
    app::Buttons buttons;
  };

  void setText(std::string_view c, std::string_view t) override { texts[std::string(c)] = std::string(t); }
  void setVisible(std::string_view c, bool v) override { visible[std::string(c)] = v; }
  void setEnabled(std::string_view c, bool e) override { enabled[std::string(c)] = e; }
  void setForeColor(std::string_view c, unsigned rgb) override { foreColor[std::string(c)] = rgb; }
  // Always reports success, so loading never fails in a test.
  bool loadPicture(std::string_view c, const std::string& path) override {
    pictures[std::string(c)] = path;
    return true;
  }
  // Clearing leaves an empty entry rather than erasing it, so the control still appears in
  // pictures.
  void clearPicture(std::string_view c) override { pictures[std::string(c)].clear(); }
  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons b) override {
    boxes.push_back({std::string(text), std::string(title), b});
    // With no scripted answer, a Yes/No box gets Yes and every other box gets Ok.
    if (answers.empty()) return b == app::Buttons::YesNo ? app::Answer::Yes : app::Answer::Ok;
    app::Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void setClipboardText(std::string_view t) override { clipboard = std::string(t); }
  std::string text(std::string_view c) const override {
    auto it = texts.find(std::string(c));
    return it == texts.end() ? std::string() : it->second;
  }
  bool isVisible(std::string_view c) const override {
    auto it = visible.find(std::string(c));
    return it != visible.end() && it->second;
  }
  bool isEnabled(std::string_view c) const override {
    auto it = enabled.find(std::string(c));
    return it != enabled.end() && it->second;
  }

  std::map<std::string, std::string> texts;
  std::map<std::string, bool> visible, enabled;
  std::map<std::string, unsigned> foreColor;
  std::map<std::string, std::string> pictures;
  std::vector<Box> boxes;
  // Answers are consumed from the front, one per messageBox call.
  std::deque<app::Answer> answers;
  std::string clipboard;
};

}  // namespace lyravo::test
