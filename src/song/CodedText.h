#pragma once
// A text that the song keeps as written (files, listings and captions show
// it) together with the code read from it once, so that hot paths compare
// codes instead of strings. Every assignment of a text parses it again:
// the code can never fall out of step with the text.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace lyravo::song {

template <class Code, Code (*Parse)(std::string_view)>
class CodedText {
 public:
  CodedText() : code_(Parse(text_)) {}
  CodedText(const char* text) : text_(text), code_(Parse(text_)) {}
  explicit CodedText(std::string text) : text_(std::move(text)), code_(Parse(text_)) {}
  explicit CodedText(std::string_view text) : text_(text), code_(Parse(text_)) {}
  CodedText& operator=(std::string text) {
    text_ = std::move(text);
    code_ = Parse(text_);
    return *this;
  }
  CodedText& operator=(const char* text) {
    text_ = text;
    code_ = Parse(text_);
    return *this;
  }
  CodedText& operator=(std::string_view text) {
    text_ = text;
    code_ = Parse(text_);
    return *this;
  }

  Code code() const { return code_; }
  const std::string& text() const { return text_; }
  operator const std::string&() const { return text_; }
  operator std::string_view() const { return text_; }

  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  const char* c_str() const { return text_.c_str(); }
  std::string substr(std::size_t pos, std::size_t n = std::string::npos) const { return text_.substr(pos, n); }
  std::size_t find(std::string_view s, std::size_t pos = 0) const { return text_.find(s, pos); }
  std::size_t rfind(std::string_view s, std::size_t pos = std::string::npos) const { return text_.rfind(s, pos); }

  friend bool operator==(const CodedText& a, const CodedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const CodedText& a, std::string_view b) { return a.text_ == b; }
  friend bool operator==(const CodedText& a, const std::string& b) { return a.text_ == b; }
  friend bool operator==(const CodedText& a, const char* b) { return a.text_ == b; }
  friend std::string operator+(const std::string& a, const CodedText& b) { return a + b.text_; }
  friend std::string operator+(const CodedText& a, const std::string& b) { return a.text_ + b; }
  friend std::string operator+(const char* a, const CodedText& b) { return a + b.text_; }
  friend std::string operator+(const CodedText& a, const char* b) { return a.text_ + b; }
  template <class Stream>
  friend auto operator<<(Stream& os, const CodedText& t) -> decltype(os << std::declval<const std::string&>()) {
    return os << t.text_;
  }

 private:
  std::string text_;
  Code code_;
};

}  // namespace lyravo::song
