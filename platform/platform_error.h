// The two ways a run ends early that the platform layer raises too (the third, a script
// error, is the interpreter's own). A platform error carries the platform's own message; a
// program end carries an exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace zr {

// A failure raised by a platform facility (integer conversion, files, ini files, toolkit
// rules). It ends the current run at the failing step; [message] is shown as the platform
// words it.
class PlatformError : public std::runtime_error {
 public:
  explicit PlatformError(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The program ends now with exit [status]: thrown by "exit", by a toolkit whose program
// ends while a run waits on it, and by the headless toolkit for a usage error found while a
// script runs.
struct ProgramEnd {
  int status = 0;
};

}  // namespace zr
