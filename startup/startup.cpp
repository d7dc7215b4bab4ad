// The start-up sequence.
#include "startup/startup.h"

#include <string>

namespace zr {

bool StartupSequence(Interpreter& in) {
  const std::string exe = in.platform.process.ExecutablePath();
  const size_t cut = exe.find_last_of(in.platform.files.PathDelimiters());
  if (cut != std::string::npos) in.platform.files.ChangeDirectory(exe.substr(0, cut + 1));
  return false;
}

}  // namespace zr
