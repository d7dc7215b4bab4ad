// "@datetime": the local date and time laid out by a pattern of letters.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace zr::datetime {

// [pattern], without its outer blanks, with each run of the letters d, h, m, n, s, t and y
// replaced by the value that the letter and its count select, read from [clock] when the
// value is written; every other character is copied.
std::string Datetime(Clock& clock, std::string_view pattern);

}  // namespace zr::datetime
