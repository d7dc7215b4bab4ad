// The shell's "open" on POSIX.
#include "platform/posix/posix_platform.h"

namespace zr {

void PosixShell::Open(const std::string&, const std::string&, const std::string&, WindowMode) {}

}  // namespace zr
