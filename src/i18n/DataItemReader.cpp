#include "i18n/DataItemReader.h"

#include "base/Text.h"

namespace lyravo::i18n {
namespace {

using base::isBlank;
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool DataItemReader::next(std::string& item) {
  // Every item ends with a delimiter that is consumed with it, so data left
  // over always starts a new item; a blank line is an empty item.
  if (pos_ >= data_.size()) return false;
  while (pos_ < data_.size() && isBlank(data_[pos_])) ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '"') {
    readQuoted(item);
  } else {
    readUnquoted(item);
  }
  return true;
}

void DataItemReader::readQuoted(std::string& item) {
  const std::size_t start = pos_ + 1;
  std::size_t close = data_.find('"', start);
  if (close == std::string_view::npos) {
    // An unclosed quote runs to the end of the file.
    item.assign(data_.substr(start));
    pos_ = data_.size();
    return;
  }
  item.assign(data_.substr(start, close - start));
  // Whatever stands between the closing quote and the delimiter is not part
  // of any item.
  pos_ = close + 1;
  while (pos_ < data_.size() && data_[pos_] != ',' && !isLineEnd(data_[pos_])) ++pos_;
  if (pos_ < data_.size() && data_[pos_] == ',') {
    ++pos_;
  } else {
    skipLineEnd();
  }
}

void DataItemReader::readUnquoted(std::string& item) {
  const std::size_t start = pos_;
  while (pos_ < data_.size() && data_[pos_] != ',' && !isLineEnd(data_[pos_])) ++pos_;
  std::size_t end = pos_;
  while (end > start && isBlank(data_[end - 1])) --end;
  item.assign(data_.substr(start, end - start));
  if (pos_ < data_.size() && data_[pos_] == ',') {
    ++pos_;
  } else {
    skipLineEnd();
  }
}

void DataItemReader::skipLineEnd() {
  if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
  if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
}

}  // namespace lyravo::i18n
