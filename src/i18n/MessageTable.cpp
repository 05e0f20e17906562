#include "i18n/MessageTable.h"

namespace lyravo::i18n {

const std::string& MessageTable::operator()(int n) const {
  if (n < 1 || n > kMessageCount) return empty_;
  return texts_[static_cast<std::size_t>(n)];
}

std::string& MessageTable::at(int n) {
  if (n < 1 || n > kMessageCount) {
    empty_.clear();
    return empty_;
  }
  return texts_[static_cast<std::size_t>(n)];
}

}  // namespace lyravo::i18n
