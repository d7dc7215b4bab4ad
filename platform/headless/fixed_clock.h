// A clock that always tells the same local time, for the runner and the tests; its tick
// moves on by one millisecond per reading so that waits end.
#pragma once

#include <optional>
#include <string_view>

#include "platform/clock.h"

namespace zr {

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalTime time) : time_(time) {}
  std::uint64_t TickMilliseconds() override { return ++tick_; }
  LocalTime Now() override { return time_; }
  void Set(LocalTime time) { time_ = time; }

 private:
  LocalTime time_;
  std::uint64_t tick_ = 0;
};

// Reads "YYYY-MM-DD hh:mm:ss"; nothing when [text] is not of that form.
std::optional<LocalTime> ParseLocalTime(std::string_view text);

}  // namespace zr
