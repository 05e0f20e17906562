#pragma once
// The quoted-record encoding shared by the catalogue and the song files: one
// text per line, written between double quotes and ended by CR LF. Readers
// are lenient, because these files are also written by hand and by older
// programs: an unquoted line is taken up to its first comma.
#include <string>
#include <string_view>

namespace lyravo::song::library {

// The text of one record line (without its line end).
std::string decodeRecord(std::string_view line);
// The line that stores `text` (CR LF included).
std::string encodeRecord(std::string_view text);

}  // namespace lyravo::song::library
