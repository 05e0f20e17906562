#pragma once
// Every text the user sees comes from this table of 1289 entries, indexed
// from 1, in the current language (0 French, 1 Dutch, 2 English). Texts are
// UTF-8 in memory; a line break inside a message is CR LF.
#include <array>
#include <initializer_list>
#include <span>
#include <string>

#include "base/Text.h"

namespace lyravo::i18n {

constexpr int kMessageCount = 1289;

// The line break inside a message, in memory.
using base::kLineBreak;

class MessageTable {
 public:
  // Entry n in the current language; an empty text for n outside 1..1289.
  const std::string& operator()(int n) const;
  // Writable entry n; outside 1..1289 a scratch text that nobody reads, so
  // that a bad number never corrupts a real entry.
  std::string& at(int n);
  // Empties every entry (the language is left as it is).
  void clear();
  // The given entries joined with CR LF, as the help labels show them; an
  // empty entry (or 0) is an empty line.
  std::string lines(std::initializer_list<int> numbers) const;
  // The same for the entries a screen names once, as an array.
  std::string lines(std::span<const int> numbers) const;

  int language = 0;

 private:
  std::array<std::string, kMessageCount + 1> texts_{};
  std::string empty_;
  std::string scratch_;
};

}  // namespace lyravo::i18n
