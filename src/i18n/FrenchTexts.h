#pragma once
// The French texts built into the program, one row per message number.
// Kept apart from the table logic so that the texts can be read and
// reviewed as plain data.
#include <span>

namespace lyravo::i18n {

struct NumberedText {
  int number;
  const char* text;  // UTF-8; a line break is CR LF
};

// The established texts of the interface. Message 147 is not here: it is
// built from the menu captions it names (see ChargerTaal).
std::span<const NumberedText> frenchTexts();

// Texts written for numbers that had none yet, grouped by the module that
// needs them (FrenchTextsAdded.cpp).
std::span<const NumberedText> frenchTextsAdded();

}  // namespace lyravo::i18n
