// The fixed clock's time format.
#include "platform/headless/fixed_clock.h"

#include <cstdio>
#include <string>

namespace zr {

std::optional<LocalTime> ParseLocalTime(std::string_view text) {
  LocalTime t;
  char tail = 0;
  const std::string s(text);
  // Exactly six conversions must succeed: the trailing %c would take any character after the
  // seconds as a seventh, so "2024-01-02 03:04:05x" gives 7 and is refused, as is text that stops
  // early.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour,
                  &t.minute, &t.second, &tail) != 6)
    return std::nullopt;
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 || t.hour > 23 ||
      t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)
    return std::nullopt;
  return t;
}

}  // namespace zr
