/*
 * Converts text between Windows-1252 and UTF-8 and tells well-formed UTF-8 apart. Bytes below 0x80
 * and 0xA0..0xFF map to the code point of the same value; only 0x80..0x9F need the table. Unknown
 * or malformed input degrades to '?' one byte at a time instead of failing.
 */
#include "platform/text/Cp1252.h"

#include <array>
#include <cstdint>

namespace lyravo::text {
namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five unassigned bytes.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes only one to three bytes: the code points passed here are bytes or table entries, all
// below U+10000.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char fromCodePoint(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    // Linear search of the 32-entry table: U+20AC is found at index 0 and becomes byte 0x80.
    if (kHigh[i] == cp && cp != 0) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string cp1252ToUtf8(std::string_view in) {
  std::string out;
  // Room for some two- and three-byte sequences, so that most texts need no reallocation.
  out.reserve(in.size() + in.size() / 8);
  for (unsigned char c : in) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      char32_t cp = kHigh[c - 0x80];
      // Unassigned bytes keep their value as a C1 control character.
      appendUtf8(out, cp != 0 ? cp : c);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

std::string utf8ToCp1252(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    char32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A continuation byte or invalid lead byte on its own becomes one '?'.
      out += '?';
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= in.size() || (static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // For "é" (C3 A9): cp = (0x03 << 6) | 0x29 = 0xE9, which is then written as the single byte
      // 0xE9.
      cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
    }
    if (!ok) {
      // On a cut-off sequence only the lead byte is consumed, so the bytes after it are examined
      // again as new characters.
      out += '?';
      ++i;
      continue;
    }
    out += fromCodePoint(cp);
    i += extra + 1;
  }
  return out;
}

bool isUtf8(std::string_view in) {
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    int extra = 0;
    char32_t cp = 0, least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Catches a sequence cut off by the end of the text before any of its bytes are read.
    if (i + static_cast<std::size_t>(extra) >= in.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(in[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // The lower bound rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte
    // sequence must reach.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Pure ASCII passes as UTF-8 and is returned unchanged; one stray 0xE9 fails the check and turns
// the whole text into Windows-1252.
std::string guessedTextToUtf8(std::string_view in) { return isUtf8(in) ? std::string(in) : cp1252ToUtf8(in); }

}  // namespace lyravo::text
