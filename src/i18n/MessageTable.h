#pragma once
// Every text the user sees comes from this table of 1289 entries, indexed
// from 1, in the current language (0 French, 1 Dutch, 2 English). Texts are
// UTF-8 in memory; a line break inside a message is CR LF.
#include <array>
#include <string>

namespace lyravo::i18n {

constexpr int kMessageCount = 1289;

class MessageTable {
 public:
  // Entry n in the current language; an empty text for n outside 1..1289.
  const std::string& operator()(int n) const;
  std::string& at(int n);
  int language = 0;

 private:
  std::array<std::string, kMessageCount + 1> texts_{};
  std::string empty_;
};

}  // namespace lyravo::i18n
