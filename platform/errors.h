// The two ways a run ends early, shared by the platform layer and the system above it.
// A platform error carries the platform's own message; a program end carries an exit status.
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

// The program ends now with exit [status]: thrown after a reported script error, by "exit",
// and by the headless toolkit for a usage error found while a script runs.
struct ProgramEnd {
  int status = 0;
};

}  // namespace zr
