// What the author's tool and the tests ask of the host system beyond the services of the
// language: full paths, executable names, temporary directories, programs run to their end,
// and the environment. The windowed runtime needs none of this.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Makes standard output and standard error write their bytes as they are (Windows would
// otherwise write every line feed as CR LF), so that transcripts are the same everywhere.
void UseBinaryStandardStreams();
// Reads at most [size] bytes of standard input into [buffer], as they come: waits for the
// first of them only. 0 at the end of the input (or when it cannot be read).
std::size_t ReadStandardInput(char* buffer, std::size_t size);
// Whether standard input has bytes to read (or has ended) now, so that ReadStandardInput
// would not wait; asked without waiting. A console never has.
bool StandardInputWaiting();
// Whether the full paths [a] and [b] name the same file by the host's rule for names
// (Windows' names are the same in any case of A to Z).
bool SameHostPath(const std::string& a, const std::string& b);
// Makes standard input read its bytes as they are (Windows would otherwise drop the CR of
// every CR LF and end at a byte 26), for the messages of the language server.
void UseBinaryStandardInput();
// The characters that end a directory part in the host's own file names ("/" on POSIX;
// "\", "/" and ":" on Windows).
std::string_view HostPathDelimiters();
// The file name of the program [base] on the host ("zr", or "zr.exe" on Windows).
std::string ExecutableName(std::string_view base);
// The full path of the existing file or directory [path], or nothing when there is none.
std::optional<std::string> FullPath(const std::string& path);
// A new, empty directory whose name starts with [prefix] in the host's directory for
// temporary files ($TMPDIR or /tmp on POSIX); nothing when none can be made.
std::optional<std::string> MakeTemporaryDirectory(const std::string& prefix);
// Removes [path] with everything inside it, read-only files and directories included.
void RemoveTree(const std::string& path);
// Starts [program] with [arguments] (not counting the program's own name), waits for it and
// gives its exit status (on POSIX 128 + the signal that ended it); nothing, with the
// system's reason in [problem], when it cannot be started. The program's environment is the
// caller's with each NAME=VALUE of [environment] set in it. While it runs, an interrupt from
// the terminal (Ctrl-C) ends the program and not the caller, which then goes on.
std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& problem,
                              const std::vector<std::string>& environment = {});

// Sets the environment variable [name] to [value] in this program's own environment, which
// the programs it starts inherit.
void SetEnvironmentEntry(const std::string& name, const std::string& value);

// The whole content of the file [path]; nothing, with the system's reason in [problem], when
// it cannot be read.
std::optional<std::string> ReadHostFile(const std::string& path, std::string& problem);
// Creates the directory [path] and every missing directory above it; false, with the
// directory that could not be made and the system's reason in [problem], when one fails.
bool MakeDirectories(const std::string& path, std::string& problem);
// Writes [bytes] to a new file beside [path] and puts it in the place of [path] in one step,
// so that [path] holds either its old bytes or all the new ones, also while the old file
// runs as a program; [executable] lets the new file be started as one. False, with the
// system's reason in [problem], when it fails; the temporary file is then gone again. On
// Windows an old program that is running is first renamed to [path] and ".old", which is
// removed when it no longer runs (at the next replacement).
bool WriteFileByRename(const std::string& path, std::string_view bytes, bool executable,
                       std::string& problem);

}  // namespace zr
