// How a run ends early, and the one place where each way of ending becomes what the user
// sees: the error box of a script error, the toolkit's box or the "Application Error" box of
// a platform error, the exit status of a program end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "interpreter/state.h"
#include "platform/platform_error.h"

namespace zr {

// A script error found by the interpreter's own checks: its message and the 0-based index
// of the line on which it was found. It ends the run and then the program.
class ScriptError {
 public:
  ScriptError(std::string message, std::int32_t line) : message_(std::move(message)), line_(line) {}
  const std::string& Message() const { return message_; }
  std::int32_t Line() const { return line_; }

 private:
  std::string message_;
  std::int32_t line_;
};

// Ends the run with the script error [message] on the current line. Never returns.
[[noreturn]] void ReportError(const Interpreter& in, std::string_view message);

// What the error box of a script error shows: [message], a line break and "Line: " with
// the 1-based line number.
std::string ScriptErrorText(const ScriptError& error);

// Where a step runs, which decides what a platform error does.
enum class RunPlace {
  StartUp,    // the start-up sequence and the first run: a platform error ends the program
  ButtonRun,  // a run started by a button: a platform error is shown and the program goes on
};

// Runs [step] and turns each way it can end early into what the user sees. A script error
// shows its error box and ends the program with status 0. A platform error (and a failure
// of the standard library, "Out of memory" for memory) shows the toolkit's error box in a
// button's run, where the program goes on, and the "Application Error" box in [place]
// StartUp, which ends the program with status 1. A program end ends it with its status.
// Returns the exit status when the program is to end now, nothing when it goes on.
std::optional<int> RunStep(Interpreter& in, RunPlace place, const std::function<void()>& step);

}  // namespace zr
