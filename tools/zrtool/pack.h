// Packaging: a copy of the runtime with the scrambled script file beside it, the way back
// from a script file (or an executable's section) to the plain lines, and a plain script
// run in the real window from a package beside it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

struct PackOptions {
  bool embed = false;       // also append the script as the executable's section
  bool noRelaunch = false;  // zero the relaunch flag
  std::string runtime;      // the runtime to copy; empty: the one of [target]
  std::string target;       // "linux", "windows", "windows-x86_64"; empty: RuntimePath()
  bool check = true;        // check the script first (zrtool check), telling what it finds
  bool force = false;       // pack a script that the check finds errors in all the same
  std::string command = "zrtool pack";  // the command that problems are told under
};

// The runtime executable that pack copies by default: $ZR_RUNTIME when set, else the
// installed runtime at its place relative to the running zrtool (ZR_INSTALLED_RUNTIME,
// fixed by the install rules) when it is there, else `zr` beside the running zrtool (on
// Windows `zr.exe` in both places).
std::string RuntimePath();
// The name the package of [script] gets, and the name its program shows for itself: the
// script's file name without its extension, or "script" when nothing is left.
std::string PackageName(const std::string& script);
// The targets of zrtool pack --target, each with the runtime it copies: "linux", "windows"
// (i686, which runs on every Windows) and "windows-x86_64".
inline constexpr std::string_view kPackTargets[] = {"linux", "windows", "windows-x86_64"};
// The places where the runtime of [target] (one of kPackTargets) is looked for, in order,
// relative to the running zrtool: for "linux" the installed runtime and `zr` beside
// zrtool; for the Windows targets windows/ARCH/zr.exe beside zrtool (a build folder, and
// the zip for Windows) and the installed ones (ZR_INSTALLED_WINDOWS_RUNTIMES/ARCH/zr.exe),
// and on Windows the zr.exe beside zrtool.exe when it is of that architecture.
std::vector<std::string> TargetRuntimePlaces(std::string_view target);
// Whether [image] is a zr runtime, an executable that carries RuntimeMark(); false with the
// reason in [problem] otherwise.
bool IsRuntimeImage(std::string_view image, std::string& problem);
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
// [script], which is checked first as zrtool check does: its diagnostics go to [err], and an
// error stops the pack unless [options] force it (status 1). The missing directories of
// [output] are made, and each file is written to a temporary file beside it that is renamed
// into place, so that a running old package is no obstacle. Every problem goes to [err] with
// the path and the reason (status 2); returns the exit status.
int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err);
// Prints the plain lines of a script file, or of an executable's section, to [out].
int Unpack(const std::string& file, std::ostream& out, std::ostream& err);
// Packs the plain [script] beside itself under a hidden name of its own with the relaunch
// switched off, runs the package (whose current directory is then the script's), waits for
// it and removes both files again. Where the script's directory takes no new file, the
// package runs from a fresh temporary directory of the host instead, and [err] says so.
// Returns the package's exit status (128 + the signal when a signal ended it), or 2 when it
// could not be packed or started; problems go to [err].
int RunScript(const std::string& script, std::ostream& err);

}  // namespace zr
