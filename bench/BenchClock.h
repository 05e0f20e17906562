#pragma once
// The two clocks every opening benchmark prints: wall time, and processor
// time of this process, which is steadier on a busy machine.
#include <chrono>
#include <ctime>

namespace lyravo::bench {

inline double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double cpuMsSince(std::clock_t start) {
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace lyravo::bench
