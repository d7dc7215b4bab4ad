// "run", "runh", "runm" and "runz": the path is split into a file name and a working
// directory and handed to the shell's "open" with the parameters and the window mode.
#include "commands/system.h"

#include <string>

#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

namespace {

// The shell takes each of its three texts with at most this many characters.
constexpr size_t kShellTextLimit = 255;

}  // namespace

// The mode letter chooses how the program's window first appears: none shown normally, "h"
// hidden, "m" maximised, "z" minimised; any other letter starts nothing. The file name is
// the part of the path after its last delimiter, the working directory the part up to and
// including it (empty without one: the shell then finds the file by its own rules). A file
// name, parameter text or directory longer than the shell takes is refused, never cut. The
// command does not wait for the program, and the shell reports nothing back.
void LaunchProgram(Interpreter& in, std::string_view mode, std::string_view path,
                   std::string_view parameters) {
  const std::string letter = LowerAscii(TrimSpaces(mode));
  WindowMode window = WindowMode::Normal;
  if (letter.empty()) {
    window = WindowMode::Normal;
  } else if (letter == "h") {
    window = WindowMode::Hidden;
  } else if (letter == "m") {
    window = WindowMode::Maximized;
  } else if (letter == "z") {
    window = WindowMode::Minimized;
  } else {
    return;
  }
  const size_t last = path.find_last_of(in.platform.files.PathDelimiters());
  const size_t cut = last == std::string_view::npos ? 0 : last + 1;
  const std::string directory(path.substr(0, cut));
  const std::string file(path.substr(cut));
  if (file.size() > kShellTextLimit)
    ReportError(in, "ERROR - Run file name longer than 255 characters");
  if (parameters.size() > kShellTextLimit)
    ReportError(in, "ERROR - Run parameters longer than 255 characters");
  if (directory.size() > kShellTextLimit)
    ReportError(in, "ERROR - Run directory longer than 255 characters");
  in.platform.shell.Open(file, std::string(parameters), directory, window);
}

}  // namespace zr
