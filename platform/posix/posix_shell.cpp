// The shell's "open" on POSIX: the plan of posix_launch.h carried out by a double fork, so
// the started program is never our child, never a zombie of ours, and never waited for.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/posix/posix_launch.h"
#include "platform/posix/posix_platform.h"

namespace zr {

namespace {

// The search path when the environment has none.
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::string WorkingDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

// Starts [plan] in a grandchild of this process. Only calls that are safe between fork and
// exec happen in the children: everything they need is prepared before the first fork.
void StartDetached(const LaunchPlan& plan) {
  std::vector<char*> argv = ArgumentVector(plan.command);
  std::vector<char*> fallbackArgv;
  if (plan.fallback) fallbackArgv = ArgumentVector(*plan.fallback);
  const char* program = plan.command.program.c_str();
  const char* fallback = plan.fallback ? plan.fallback->program.c_str() : nullptr;
  const char* directory = plan.directory.empty() ? nullptr : plan.directory.c_str();

  // No signal handler of ours may run in the children.
  sigset_t all, previous, none;
  sigfillset(&all);
  sigemptyset(&none);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t middle = ::fork();
  if (middle == 0) {
    if (::fork() == 0) {
      // The started program: its own session, default signal handling, none of our
      // descriptors, then the program (or, if the system will not execute it, the opener).
      ::setsid();
      struct sigaction standard {};
      standard.sa_handler = SIG_DFL;
      for (int number = 1; number < NSIG; ++number) ::sigaction(number, &standard, nullptr);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::close_range(3, ~0U, 0);
      if (directory != nullptr && ::chdir(directory) != 0) ::_exit(127);
      ::execv(program, argv.data());
      if (fallback != nullptr && (errno == ENOEXEC || errno == EACCES))
        ::execv(fallback, fallbackArgv.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (middle > 0) {
    // The middle process ends at once; reaping it leaves the program to the system.
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

// The window mode is not passed on: an X11 or Wayland client chooses its own first window
// state, and nothing reliable asks it to start hidden, maximised or minimised, so every
// program starts normally.
void PosixShell::Open(const std::string& file, const std::string& parameters,
                      const std::string& directory, WindowMode) {
  const char* searchPath = std::getenv("PATH");
  const std::optional<LaunchPlan> plan =
      PlanLaunch(file, parameters, directory,
                 searchPath != nullptr ? searchPath : kDefaultSearchPath, WorkingDirectory());
  if (plan) StartDetached(*plan);
}

}  // namespace zr
