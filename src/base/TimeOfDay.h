#pragma once
// The time of day, as seconds since local midnight: when play started, how
// long the foot mouse was held, the stamps of the journal and of the struck
// keys. Parts ask this interface rather than the system clock, so that a
// test sets the time.
namespace lyravo::base {

inline constexpr double kSecondsPerDay = 86400.0;

class TimeOfDay {
 public:
  virtual ~TimeOfDay() = default;
  // Seconds since local midnight, 0 <= s < kSecondsPerDay.
  virtual double secondsSinceMidnight() = 0;
};

// The system's wall clock in the local time zone.
class SystemTimeOfDay final : public TimeOfDay {
 public:
  double secondsSinceMidnight() override;

 private:
  // The zone offset is looked up again at most once a minute: asking for it
  // at every MIDI message would cost more than the whole send, and a minute
  // is soon enough to follow a change to or from summer time.
  long zoneOffset_ = 0;
  double offsetCheckedAt_ = -1.0e300;
};

// A clock that shows what the test set.
class FakeTimeOfDay final : public TimeOfDay {
 public:
  explicit FakeTimeOfDay(double seconds = 0.0) : seconds(seconds) {}
  double secondsSinceMidnight() override { return seconds; }
  double seconds;
};

// The seconds from `start` to `now`, two times of day; a span that crosses
// midnight still counts forward.
constexpr double secondsFrom(double start, double now) {
  const double elapsed = now - start;
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

}  // namespace lyravo::base
