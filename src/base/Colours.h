#pragma once
// Every colour the program paints with, named once. Colours are packed as
// r + 256 * g + 65536 * b (the classic RGB() order), which the window turns
// into its own colour type.
namespace lyravo::base {

constexpr unsigned rgb(int r, int g, int b) {
  return static_cast<unsigned>(r & 0xFF) | (static_cast<unsigned>(g & 0xFF) << 8) |
         (static_cast<unsigned>(b & 0xFF) << 16);
}

// System colours that follow the desktop theme instead of a fixed value.
inline constexpr unsigned kColorButtonText = 0x80000012u;
inline constexpr unsigned kColorWindowBackground = 0x80000005u;
inline constexpr unsigned kColorButtonFace = 0x8000000Fu;

namespace colours {
inline constexpr unsigned kBlack = rgb(0, 0, 0);
inline constexpr unsigned kWhite = rgb(255, 255, 255);
inline constexpr unsigned kRed = rgb(255, 0, 0);
inline constexpr unsigned kGreen = rgb(0, 255, 0);
inline constexpr unsigned kBlue = rgb(0, 0, 255);
inline constexpr unsigned kYellow = rgb(255, 255, 0);
inline constexpr unsigned kCyan = rgb(0, 255, 255);
inline constexpr unsigned kMagenta = rgb(255, 0, 255);
// The background of the song list's current entry.
inline constexpr unsigned kLightGreen = rgb(192, 255, 192);
}  // namespace colours

}  // namespace lyravo::base
