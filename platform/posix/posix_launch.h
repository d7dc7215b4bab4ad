// How the shell's "open" decides, on POSIX, what to start: the splitting of a parameter text
// into arguments, and the choice between starting a program directly and handing a document,
// directory or URL to the desktop's opener. Nothing here starts a process.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// The desktop's opener, looked up on PATH.
inline constexpr std::string_view kOpenerName = "xdg-open";

// The arguments of [parameters] by the rules of the Windows command line: arguments are
// separated by runs of blanks and tabs; double quotes group blanks into an argument and are
// dropped; 2n backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; every other backslash is literal. Inside quotes a
// doubled quote is one literal quote and the quoting goes on. A pair of quotes with nothing
// between them is an empty argument. No character has any other meaning.
std::vector<std::string> SplitCommandLine(std::string_view parameters);

// One program to execute: the full path of the file, and its arguments with the program's
// own name first.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;
};

// The argument vector of [command] as exec takes it; the texts stay owned by [command].
std::vector<char*> ArgumentVector(const LaunchCommand& command);

// What one "open" starts.
struct LaunchPlan {
  LaunchCommand command;
  // Entered before the start; empty keeps the current directory.
  std::string directory;
  // Started instead when the system refuses to execute [command] (a file marked executable
  // that is no program, such as a document on a medium that marks every file so).
  std::optional<LaunchCommand> fallback;
};

// Whether [path] is a regular file with an execute bit.
bool IsExecutableFile(const std::string& path);

// The first executable file named [name] in the directories of [searchPath] (a PATH list,
// empty entries skipped), or nothing.
std::optional<std::string> FindOnPath(std::string_view name, std::string_view searchPath);

// Decides what opening [file] in [directory] with [parameters] starts. Backslashes in
// [file] and [directory] are taken as "/". The target is [file] inside [directory], or for
// an empty directory [file] itself, relative to [currentDirectory]; an empty file with a
// directory names the directory. A name without a directory part and without a directory
// is first looked for as a program on [searchPath]. A target that is an executable file is
// started directly with the arguments of [parameters], in [directory] when one is given;
// any other existing target, and a target that does not exist but reads as a URL
// ("scheme:..."), goes to the opener as its one argument, without parameters. Nothing is
// started (no plan) for a target that does not exist and is no URL, for a document when no
// opener is on [searchPath], and for a name holding a NUL byte. The parameter text ends at
// a NUL byte, as a zero-terminated text would.
std::optional<LaunchPlan> PlanLaunch(const std::string& file, const std::string& parameters,
                                     const std::string& directory, std::string_view searchPath,
                                     const std::string& currentDirectory);

}  // namespace zr
