// Programs that run beside the author's tool and are ended by it, and the requests to end
// the tool itself (an interrupt, a hang-up, a termination) taken as a note instead of at once,
// so that the tool can end its programs and tidy up first. POSIX hosts only.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zr {

// A program started to run beside this one. It is ended when this object goes, and also
// when this program is ended without a chance to end it (on Linux).
class ChildProgram {
 public:
  // Starts [program] with [arguments] (not counting the program's own name), with this
  // program's standard output and error; its standard input is a pipe that Send writes to.
  // Nothing, with the system's reason in [problem], when it cannot be started.
  static std::unique_ptr<ChildProgram> Start(const std::string& program,
                                             const std::vector<std::string>& arguments,
                                             std::string& problem);
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  // Writes [text] to its standard input; false when it reads no more.
  bool Send(const std::string& text);
  // Its exit status (128 + the signal that ended it) once it has ended; does not wait.
  std::optional<int> Ended();
  // Asks it to end, ends it for good if it is still there after a second, and waits for it.
  void Stop();

 private:
  ChildProgram(pid_t pid, int input) : pid_(pid), input_(input) {}
  pid_t pid_;
  int input_;
  std::optional<int> status_;
};

// From now on an interrupt or quit from the terminal, a hang-up and a termination request
// do not end this program at once: EndRequested tells that one came. Programs started
// afterwards have the default handling.
void CatchEndRequests();
bool EndRequested();

}  // namespace zr
