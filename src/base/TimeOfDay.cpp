/*
 * Turns the system clock into seconds since local midnight, refreshing the cached zone offset once
 * the clock has moved a minute or more, either way, from the last lookup.
 */
#include "base/TimeOfDay.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace lyravo::base {

namespace {

constexpr double kZoneOffsetRecheckSeconds = 60.0;

long currentZoneOffset() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

}  // namespace

double SystemTimeOfDay::secondsSinceMidnight() {
  using namespace std::chrono;
  const double sinceEpoch = duration<double>(system_clock::now().time_since_epoch()).count();
  if (std::fabs(sinceEpoch - offsetCheckedAt_) >= kZoneOffsetRecheckSeconds) {
    zoneOffset_ = currentZoneOffset();
    offsetCheckedAt_ = sinceEpoch;
  }
  const double s = std::fmod(sinceEpoch + static_cast<double>(zoneOffset_), kSecondsPerDay);
  // fmod keeps the sign of the sum, so a negative sum is wrapped up by one day.
  return s < 0 ? s + kSecondsPerDay : s;
}

}  // namespace lyravo::base
