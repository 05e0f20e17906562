#include "i18n/MessageTable.h"

#include <vector>

namespace lyravo::i18n {

const std::string& MessageTable::operator()(int n) const {
  if (n < 1 || n > kMessageCount) return empty_;
  return texts_[static_cast<std::size_t>(n)];
}

std::string& MessageTable::at(int n) {
  if (n < 1 || n > kMessageCount) {
    // A separate scratch text: handing out empty_ would let a caller's write
    // show up as the text of every out-of-range read.
    scratch_.clear();
    return scratch_;
  }
  return texts_[static_cast<std::size_t>(n)];
}

void MessageTable::clear() {
  for (auto& text : texts_) text.clear();
}

std::string MessageTable::lines(std::initializer_list<int> numbers) const {
  return lines(std::span<const int>(numbers.begin(), numbers.size()));
}

std::string MessageTable::lines(std::span<const int> numbers) const {
  std::vector<std::string> texts;
  texts.reserve(numbers.size());
  for (int n : numbers) texts.push_back((*this)(n));
  return base::joinLines(texts);
}

}  // namespace lyravo::i18n
