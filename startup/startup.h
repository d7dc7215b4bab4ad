// The start-up sequence of the runtime: the read-only relaunch and the self-replacement
// protocol, before any window exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

// How long a deletion of the start-up sequence keeps retrying, in milliseconds of the tick,
// before it gives up with a platform error.
inline constexpr std::uint64_t kDeletionGiveUpMilliseconds = 5000;
// The pause between two attempts of a deletion, in milliseconds.
inline constexpr std::uint64_t kDeletionRetryMilliseconds = 10;

// Runs the start-up sequence; true when the program must end now (another executable
// has been started to take over).
bool StartupSequence(Interpreter& in);

// Returns once [milliseconds] have passed by the tick, handling pending window events
// over and over meanwhile.
void WaitWithEvents(Interpreter& in, std::uint64_t milliseconds);
// Makes the executable's directory current and writes the program [bytes] to [path],
// creating or truncating it; an empty byte string writes nothing.
void WriteBytesTo(Interpreter& in, std::string_view bytes, const std::string& path);
// Writes the running executable's own bytes (read first if OwnImage is empty) to [path].
void WriteImageTo(Interpreter& in, const std::string& path);
// Where an executable named [name] on a read-only medium puts its copy, as the platform
// places it: on Windows the drive of the Windows directory, ":\", [name], "\", [name].
std::string RelaunchTarget(Interpreter& in, const std::string& name);
// Deletes the file [path], retrying every 10 milliseconds and clearing its read-only
// attribute before each retry. A file that does not exist ends the retries at once; one that
// still cannot be deleted after the give-up time is the platform error
// `Cannot delete {path}: {reason}`.
void DeleteRetrying(Interpreter& in, const std::string& path);

}  // namespace zr
