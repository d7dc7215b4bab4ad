// A clock that always tells the same local time, for the runner and the tests; its tick
// moves on by a fixed step (one millisecond unless told) at every reading, so that waits end
// after a known number of readings and take no time of their own.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace zr {

class FixedClock : public Clock {
 public:
  // Tells [time]; the tick moves on by [step] milliseconds per reading.
  explicit FixedClock(LocalTime time, std::uint64_t step = 1) : time_(time), step_(step) {}
  std::uint64_t TickMilliseconds() override { return tick_ += step_; }
  LocalTime Now() override { return time_; }
  void Set(LocalTime time) { time_ = time; }

 private:
  LocalTime time_;
  std::uint64_t step_;
  std::uint64_t tick_ = 0;
};

// Reads "YYYY-MM-DD hh:mm:ss"; nothing when [text] is not of that form.
std::optional<LocalTime> ParseLocalTime(std::string_view text);

}  // namespace zr
