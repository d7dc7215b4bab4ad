// Script errors: shown in the error box with the line number, then the program ends.
#pragma once

#include <string_view>

#include "interpreter/state.h"
#include "platform/errors.h"

namespace zr {

// Shows [message], a line break and "Line: " with the 1-based current line in the error
// box, then ends the program with exit status 0. Never returns.
[[noreturn]] void ReportError(Interpreter& in, std::string_view message);

}  // namespace zr
