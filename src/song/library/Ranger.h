#pragma once
// Sorting and showing the song lists.
#include <string>
#include <string_view>
#include <vector>

#include "song/library/Catalogue.h"

namespace lyravo::song::library {

// The text with every run of digits whose value has fewer than six digits
// written on six digits ("Valse 2" -> "Valse 000002"), so that numbers sort
// by value.
std::string padDigitRuns(std::string_view text);

// The comparison key of a text: digits padded, letters upper-cased (accented
// Latin letters included), compared by character code.
std::u32string sortKey(std::string_view text);

// Sorts the entries by title, author or file name (`mode`). The entries
// themselves are never altered: the padding lives only in the keys.
// Ranger: French "put in order".
void Ranger(std::vector<CatalogueEntry>& entries, int mode);

// Number of characters (not bytes) of a UTF-8 text.
int characterCount(std::string_view text);

// The part of a list text shown for the horizontal scroll position: texts of
// `width` characters or fewer whole, longer ones from `scrollStart` (1-based)
// when that much is hidden, else from the last multiple of 5 that still
// leaves text.
std::string shownText(std::string_view text, int width, int scrollStart);

// The longest title, author or file name of the catalogue, in characters.
int longestText(const std::vector<CatalogueEntry>& entries);

}  // namespace lyravo::song::library
