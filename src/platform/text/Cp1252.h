#pragma once
// Song, catalogue, settings and language files are Windows-1252 text; the
// program works in UTF-8. These convert at the file boundary.
#include <string>
#include <string_view>

namespace lyravo::text {

std::string cp1252ToUtf8(std::string_view in);
// Characters with no Windows-1252 form become '?'.
std::string utf8ToCp1252(std::string_view in);

// Well-formed UTF-8: every sequence complete, shortest form, no surrogate,
// nothing past U+10FFFF.
bool isUtf8(std::string_view in);
// Texts of files that say nothing of their encoding (MIDI texts, karaoke
// words): well-formed UTF-8 is taken as it is, anything else is read as
// Windows-1252, which such files written on Windows mostly are.
std::string guessedTextToUtf8(std::string_view in);

}  // namespace lyravo::text
