#pragma once
// Song, catalogue, settings and language files are Windows-1252 text; the
// program works in UTF-8. These convert at the file boundary.
#include <string>
#include <string_view>

namespace lyravo::text {

std::string cp1252ToUtf8(std::string_view in);
// Characters with no Windows-1252 form become '?'.
std::string utf8ToCp1252(std::string_view in);

}  // namespace lyravo::text
