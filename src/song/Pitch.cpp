#include "song/Pitch.h"

#include <array>
#include <cstdlib>

namespace lyravo::song {

namespace {

long floorDiv(long a, long b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
long floorMod(long a, long b) { return a - floorDiv(a, b) * b; }

bool isBlackPitchClass(long p) { return p == 1 || p == 3 || p == 6 || p == 8 || p == 10; }

// White key index within an octave that starts at A (0 = A .. 6 = G) of
// each pitch class; a black pitch class gives the white key below it.
constexpr std::array<long, 12> kWhiteStepOfPitch = {2, 2, 3, 3, 4, 5, 5, 6, 6, 0, 0, 1};
// Semitones above A of the seven white keys A B C D E F G.
constexpr std::array<long, 7> kPitchOfWhiteStep = {0, 2, 3, 5, 7, 8, 10};

}  // namespace

std::string Noteke(long note, bool flatNames) {
  static const char* const kFrench[12] = {"Do", "Do", "Re", "Re", "Mi", "Fa", "Fa", "Sol", "Sol", "La", "La", "Si"};
  static const char* const kEnglish[12] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
  static const char* const kFrenchFlat[12] = {"", "Reb", "", "Mib", "", "", "Solb", "", "Lab", "", "Sib", ""};
  static const char* const kEnglishFlat[12] = {"", "Db", "", "Eb", "", "", "Gb", "", "Ab", "", "Bb", ""};
  const auto p = static_cast<std::size_t>(floorMod(note, 12));
  const long octave = floorDiv(note, 12);
  std::string french = kFrench[p], english = kEnglish[p];
  if (isBlackPitchClass(static_cast<long>(p)) && flatNames) {
    french = kFrenchFlat[p];
    english = kEnglishFlat[p];
  } else if (isBlackPitchClass(static_cast<long>(p))) {
    french += '#';
    english += '#';
  }
  french += std::to_string(octave);
  english += std::to_string(octave);
  const std::size_t pad = french.size() < 7 ? 7 - french.size() : 0;
  return std::string(pad, ' ') + french + english + std::string(26, ' ') + std::to_string(note);
}

int keySignature(int index) {
  static constexpr std::array<int, 12> kByPitchClass = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};
  if (index < 1 || index > 48) return 0;
  return kByPitchClass[static_cast<std::size_t>((index - 1) % 12)];
}

int Armat(int signature, long shift) {
  if (shift == 0) return signature;
  // Enharmonic keys the table names the other way: G flat is F sharp,
  // C sharp is D flat, C flat is B.
  if (signature == -6) signature = 6;
  if (signature == 7) signature = -5;
  if (signature == -7) signature = 5;
  for (int a = 13; a <= 24; ++a) {
    if (keySignature(a) != signature) continue;
    // The table repeats every twelve entries, so any shift lands in it.
    return keySignature(13 + static_cast<int>(floorMod(a - 13 + shift, 12)));
  }
  return 0;
}

std::string signatureText(int signature) {
  if (signature == 6) return "6# / 6b";
  return std::to_string(std::abs(signature)) + (signature >= 0 ? "#" : "b");
}

int keyNameMessage(int offset) {
  switch (offset) {
    case 0: return 232;
    case 1: return 233;
    case 2: return 234;
    case 3: return 235;
    case 4: return 236;
    case 5: case -7: return 237;
    case 6: case -6: return 238;
    case 7: case -5: return 239;
    case -1: return 240;
    case -2: return 241;
    case -3: return 242;
    case -4: return 243;
    default: return 232;
  }
}

long CalculerNoteClaviers(long note) {
  if (note < kLowestKeyNote || note > kHighestKeyNote) return 0;
  // Octaves counted from A: A0 starts octave 1, so white key 7a - 6 is A.
  const long a = (note - 9) / 12;
  const long p = note % 12;
  const long white = 7 * a - 6 + kWhiteStepOfPitch[static_cast<std::size_t>(p)];
  return isBlackPitchClass(p) ? -white : white;
}

long noteOfKey(long signedKey) {
  const long index = std::labs(signedKey);
  if (index < 1 || index > kWhiteKeys || (signedKey < 0 && !blackKeyExists(static_cast<int>(index)))) return 0;
  const long step = (index - 1) % 7;
  const long octave = (index - 1) / 7;
  const long white = kLowestKeyNote + 12 * octave + kPitchOfWhiteStep[static_cast<std::size_t>(step)];
  return signedKey < 0 ? white + 1 : white;
}

bool blackKeyExists(int index) { return index >= 1 && index <= kBlackKeys && index % 7 != 2 && index % 7 != 5; }

bool isReferenceNote(int keyboard, long note) {
  return note == 96 || (keyboard == 1 && note == 36) || (keyboard == 2 && note == 48);
}

}  // namespace lyravo::song
