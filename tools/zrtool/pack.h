// Packaging: a copy of the runtime with the scrambled script file beside it, the way back
// from a script file (or an executable's section) to the plain lines, and a plain script
// run in the real window from a temporary package.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace zr {

struct PackOptions {
  bool embed = false;       // also append the script as the executable's section
  bool noRelaunch = false;  // zero the relaunch flag
  std::string runtime;      // the runtime to copy; empty: RuntimePath()
};

// The runtime executable that pack copies by default: $ZR_RUNTIME when set, else the
// installed runtime at its place relative to the running zrtool (ZR_INSTALLED_RUNTIME,
// fixed by the install rules) when it is there, else `zr` beside the running zrtool (on
// Windows `zr.exe` in both places).
std::string RuntimePath();
// The script file written beside [output]: its directory, its base name and ".dll".
std::string PackedScriptPath(const std::string& output);
// The stored form of the [plain] script text: each line scrambled and ended by CR LF.
std::string StoredScript(const std::string& plain);
// Whether [image] is a Windows executable: a DOS header leading to a PE header.
bool IsWindowsImage(std::string_view image);
// Whether [image] is an ELF executable.
bool IsElfImage(std::string_view image);
// Sets the relaunch flag inside the runtime [image] to zero: byte 2 of a Windows image's DOS
// header, or the byte behind the marker of any other image. False (and [image] unchanged)
// when that marker does not occur exactly once.
bool ClearRelaunchFlag(std::string& image);
// Writes [output] (a copy of the runtime) and its scrambled script file from the plain
// [script]. Problems go to [err]; returns the exit status.
int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err);
// Prints the plain lines of a script file, or of an executable's section, to [out].
int Unpack(const std::string& file, std::ostream& out, std::ostream& err);
// Packs the plain [script] into a fresh temporary directory of the host with the relaunch
// switched off, runs the package, waits for it and removes the directory. Returns the
// package's exit status (128 + the signal when a signal ended it), or 2 when it could not
// be packed or started; problems go to [err].
int RunScript(const std::string& script, std::ostream& err);

}  // namespace zr
