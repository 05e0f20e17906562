/*
 * Maps a tempo to its drawing height in the tempo editor by linear interpolation inside fixed
 * tempo segments.
 */
#include "app/Tables.h"

#include <array>

namespace lyravo::app {

long tempoHeight(int tempo) {
  struct Segment {
    int a, b;
    long top;
  };
  // Each segment spans 350 units; adjacent segments meet at the same value.
  static constexpr std::array<Segment, 13> kSegments = {{{180, 240, 2550},
                                                          {150, 180, 2900},
                                                          {140, 150, 3250},
                                                          {130, 140, 3600},
                                                          {125, 130, 3950},
                                                          {120, 125, 4300},
                                                          {115, 120, 4650},
                                                          {110, 115, 5000},
                                                          {100, 110, 5350},
                                                          {90, 100, 5700},
                                                          {60, 90, 6050},
                                                          {30, 60, 6400},
                                                          {10, 30, 6750}}};
  if (tempo < 10 || tempo > 240) return 0;
  for (const Segment& s : kSegments) {
    // A boundary tempo such as 180 matches the earlier segment, and both segments give the same
    // value there: 2550. Inside a segment, 95 gives 5700 - (5/10) * 350 = 5525.
    if (tempo >= s.a && tempo <= s.b) {
      // Int() of a non-negative value: truncation is the floor here.
      return s.top - static_cast<long>(static_cast<double>(tempo - s.a) / (s.b - s.a) * 350.0);
    }
  }
  // The segments cover 10..240 without gaps, so every tempo that passes the range check returns
  // above.
  return 0;
}

}  // namespace lyravo::app
