#pragma once
// Reads the data items of a language file: comma- and line-delimited items,
// an item in double quotes keeping its commas and line ends (the quotes are
// removed), blanks around an unquoted item dropped. Works on the raw bytes
// of the file, so it is the same for any single-byte code page.
#include <cstddef>
#include <string>
#include <string_view>

namespace lyravo::i18n {

class DataItemReader {
 public:
  explicit DataItemReader(std::string_view data) : data_(data) {}

  // Reads the next item into `item`. Returns false, leaving `item` alone,
  // when the data holds no further item.
  bool next(std::string& item);

 private:
  void readQuoted(std::string& item);
  void readUnquoted(std::string& item);
  // Steps over a line end (CR LF, CR or LF) at pos_, if there is one.
  void skipLineEnd();

  std::string_view data_;
  std::size_t pos_ = 0;
};

}  // namespace lyravo::i18n
