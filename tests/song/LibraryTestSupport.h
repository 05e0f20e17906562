#pragma once
// Temporary song folders for the library tests.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lyravo::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lyravo-library-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A minimal song file whose header gives `title` (Windows-1252 bytes, may
// carry "+=" and a staff composition) and `author`.
inline std::string songFile(const std::string& title, const std::string& author) {
  return "\"" + title + "\"\r\n\"" + author +
         "\"\r\n\"2\"\r\n\"2\"\r\n\"\"\r\n\"\"\r\n\"1\"\r\n\"FinDePRM\"\r\n"
         "\"1 FM   76 64    120\"\r\n\"1 nFM  76  0      0\"\r\n\"FinDesNotes\"\r\n";
}

}  // namespace lyravo::test

#include <deque>
#include <map>
#include <vector>

#include "app/View.h"

namespace lyravo::test {

// A View that keeps list contents, selections and what was shown, and
// answers message boxes from a script.
class LibraryView : public app::View {
 public:
  struct Box {
    std::string text, title;
  };
  void setText(std::string_view c, std::string_view t) override { texts[std::string(c)] = std::string(t); }
  std::string text(std::string_view c) const override { return get(texts, c, std::string()); }
  void setVisible(std::string_view c, bool v) override { visible[std::string(c)] = v; }
  bool isVisible(std::string_view c) const override { return get(visible, c, false); }
  void setEnabled(std::string_view c, bool e) override { enabled[std::string(c)] = e; }
  bool isEnabled(std::string_view c) const override { return get(enabled, c, false); }
  void setForeColor(std::string_view c, unsigned rgb) override { fore[std::string(c)] = rgb; }
  void setBackColor(std::string_view c, unsigned rgb) override { back[std::string(c)] = rgb; }
  void setFocus(std::string_view c) override { focus = std::string(c); }
  void setDefaultButton(std::string_view c) override { defaultButton = std::string(c); }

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
  void setListIndex(std::string_view l, int i) override { index[std::string(l)] = i; }
  void setListTopIndex(std::string_view l, int i) override { top[std::string(l)] = i; }
  int listTopIndex(std::string_view l) const override { return get(top, l, 0); }

  app::Answer messageBox(std::string_view text, std::string_view title, app::Buttons b) override {
    boxes.push_back({std::string(text), std::string(title)});
    if (answers.empty()) return b == app::Buttons::YesNo ? app::Answer::Yes : app::Answer::Ok;
    app::Answer a = answers.front();
    answers.pop_front();
    return a;
  }

  // The line of `list` whose text is `item` (-1 when absent).
  int find(std::string_view l, std::string_view item) const {
    const auto& v = items(l);
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] == item) return static_cast<int>(i);
    }
    return -1;
  }
  const std::vector<std::string>& items(std::string_view l) const {
    static const std::vector<std::string> none;
    auto it = lists.find(std::string(l));
    return it == lists.end() ? none : it->second;
  }

  std::map<std::string, std::string> texts;
  std::map<std::string, bool> visible, enabled;
  std::map<std::string, unsigned> fore, back;
  std::map<std::string, std::vector<std::string>> lists;
  std::map<std::string, int> index, top;
  std::string focus, defaultButton;
  std::vector<Box> boxes;
  std::deque<app::Answer> answers;
  int clears = 0;

 private:
  template <class M, class V>
  static V get(const M& m, std::string_view key, V fallback) {
    auto it = m.find(std::string(key));
    return it == m.end() ? fallback : it->second;
  }
};

}  // namespace lyravo::test
