#pragma once
// A text that the song keeps as written (files, listings and captions show
// it) together with the code read from it once, so that hot paths compare
// codes instead of strings. Every assignment of a text parses it again:
// the code can never fall out of step with the text.
//
// The texts of one kind of code are few (the kinds of song lines, the play
// modes) and repeat on thousands of lines, so each distinct text is kept
// once, with its code, for the life of the program, and a CodedText is one
// pointer to it: copying a song line copies a pointer, not a string.
#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace lyravo::song {

template <class Code, Code (*Parse)(std::string_view)>
class CodedText {
 public:
  CodedText() : entry_(emptyEntry()) {}
  CodedText(const char* text) : entry_(intern(text)) {}
  explicit CodedText(const std::string& text) : entry_(intern(text)) {}
  explicit CodedText(std::string_view text) : entry_(intern(text)) {}
  CodedText& operator=(const std::string& text) {
    entry_ = intern(text);
    return *this;
  }
  CodedText& operator=(const char* text) {
    entry_ = intern(text);
    return *this;
  }
  CodedText& operator=(std::string_view text) {
    entry_ = intern(text);
    return *this;
  }

  Code code() const { return entry_->code; }
  const std::string& text() const { return entry_->text; }
  operator const std::string&() const { return entry_->text; }
  operator std::string_view() const { return entry_->text; }

  bool empty() const { return entry_->text.empty(); }
  std::size_t size() const { return entry_->text.size(); }
  const char* c_str() const { return entry_->text.c_str(); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return entry_->text.substr(pos, n); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return entry_->text.find(s, pos); }
  std::size_t rfind(std::string_view s, std::size_t pos = std::string::npos) const { return entry_->text.rfind(s, pos); }

  // Equal texts share one entry; the text comparison is only a safeguard.
  friend bool operator==(const CodedText& a, const CodedText& b) {
    return a.entry_ == b.entry_ || a.entry_->text == b.entry_->text;
  }
  friend bool operator==(const CodedText& a, std::string_view b) { return a.entry_->text == b; }
  friend bool operator==(const CodedText& a, const std::string& b) { return a.entry_->text == b; }
  friend bool operator==(const CodedText& a, const char* b) { return a.entry_->text == b; }
  friend std::string operator+(const std::string& a, const CodedText& b) { return a + b.entry_->text; }
  friend std::string operator+(const CodedText& a, const std::string& b) { return a.entry_->text + b; }
  friend std::string operator+(const char* a, const CodedText& b) { return a + b.entry_->text; }
  friend std::string operator+(const CodedText& a, const char* b) { return a.entry_->text + b; }
  template <class Stream>
  friend auto operator<<(Stream& os, const CodedText& t) -> decltype(os << std::declval<const std::string&>()) {
    return os << t.entry_->text;
  }

 private:
  struct Entry {
    std::string text;
    Code code;
  };

  // The one entry of a text, made on its first use. Entries are never
  // freed, so a pointer to one stays valid wherever it was copied.
  static const Entry* intern(std::string_view text) {
    // A song's lines repeat a handful of texts: the last ones this thread
    // met answer most assignments without the lock.
    thread_local std::array<const Entry*, kRecent> recent{};
    thread_local std::size_t nextRecent = 0;
    for (const Entry* e : recent) {
      if (e != nullptr && e->text == text) return e;
    }
    const Entry* found = internShared(text);
    recent[nextRecent] = found;
    nextRecent = (nextRecent + 1) % kRecent;
    return found;
  }
  static constexpr std::size_t kRecent = 16;
  static const Entry* internShared(std::string_view text) {
    static std::mutex guard;
    static std::unordered_map<std::string_view, std::unique_ptr<const Entry>> entries;
    const std::lock_guard<std::mutex> lock(guard);
    auto it = entries.find(text);
    if (it != entries.end()) return it->second.get();
    auto entry = std::make_unique<const Entry>(Entry{std::string(text), Parse(text)});
    const Entry* kept = entry.get();
    entries.emplace(std::string_view(kept->text), std::move(entry));
    return kept;
  }
  static const Entry* emptyEntry() {
    static const Entry* const empty = intern(std::string_view());
    return empty;
  }

  const Entry* entry_;
};

}  // namespace lyravo::song
