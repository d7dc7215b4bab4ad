// Packaging: a copy of the runtime with the scrambled script file beside it, and the way
// back from a script file (or an executable's section) to the plain lines.
#pragma once

#include <ostream>
#include <string>

namespace zr {

struct PackOptions {
  bool embed = false;       // also append the script as the executable's section
  bool noRelaunch = false;  // zero the relaunch flag
};

// The runtime executable that pack copies: `zr` beside the running zrtool, or $ZR_RUNTIME.
std::string RuntimePath();
// The script file written beside [output]: its directory, its base name and ".dll".
std::string PackedScriptPath(const std::string& output);
// Writes [output] (a copy of the runtime) and its scrambled script file from the plain
// [script]. Problems go to [err]; returns the exit status.
int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err);
// Prints the plain lines of a script file, or of an executable's section, to [out].
int Unpack(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace zr
