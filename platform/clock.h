// The clocks the system reads: a millisecond tick and the local date and time.
#pragma once

#include <cstdint>

namespace zr {

// A local calendar date and time of day.
struct LocalTime {
  int year = 2000, month = 1, day = 1;   // month 1 to 12
  int hour = 0, minute = 0, second = 0;  // hour 0 to 23
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a steady tick that never goes back.
  virtual std::uint64_t TickMilliseconds() = 0;
  // The current local date and time.
  virtual LocalTime Now() = 0;
};

}  // namespace zr
