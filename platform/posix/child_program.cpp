// Programs beside the tool: fork and exec, with a pipe closed on exec that carries the
// reason back when the exec fails and a pipe for its standard input, waitpid without
// waiting, and the signals to end them.
// On Linux the program is also asked to end when the tool that started it ends.
#include "platform/posix/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/posix/descriptor.h"
#include "platform/posix/posix_launch.h"

namespace zr {

namespace {

// How long a program asked to end may take before it is ended for good.
constexpr int kPatienceMilliseconds = 1000;
constexpr int kWaitStepMilliseconds = 10;

volatile sig_atomic_t endRequested = 0;

void NoteEndRequest(int) { endRequested = 1; }

int StatusOf(int wait) {
  if (WIFEXITED(wait)) return WEXITSTATUS(wait);
  if (WIFSIGNALED(wait)) return 128 + WTERMSIG(wait);
  return 1;
}

}  // namespace

std::unique_ptr<ChildProgram> ChildProgram::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments,
                                                  std::string& problem) {
  LaunchCommand command{program, {program}};
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  const std::vector<char*> argv = ArgumentVector(command);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) {
    problem = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return nullptr;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    problem = std::strerror(errno);
    for (const int end : {report[0], report[1], input[0], input[1]}) ::close(end);
    return nullptr;
  }
  if (pid == 0) {
    // Only what is safe between fork and exec.
    ::close(report[0]);
    if (::dup2(input[0], STDIN_FILENO) < 0) ::_exit(127);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
#else
    (void)parent;
#endif
    ::execv(program.c_str(), argv.data());
    const int error = errno;
    ssize_t ignored = ::write(report[1], &error, sizeof error);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  ::close(input[0]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    int wait = 0;
    while (::waitpid(pid, &wait, 0) < 0 && errno == EINTR) {
    }
    problem = std::strerror(error);
    ::close(input[1]);
    return nullptr;
  }
  return std::unique_ptr<ChildProgram>(new ChildProgram(pid, input[1]));
}

ChildProgram::~ChildProgram() {
  Stop();
  ::close(input_);
}

// A program that has ended makes the write fail rather than end this one with a signal.
bool ChildProgram::Send(const std::string& text) {
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old);
  const bool written = WriteAll(input_, text);
  ::sigaction(SIGPIPE, &old, nullptr);
  return written;
}

std::optional<int> ChildProgram::Ended() {
  if (status_) return status_;
  int wait = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &wait, WNOHANG)) < 0 && errno == EINTR) {
  }
  if (got == pid_) status_ = StatusOf(wait);
  if (got < 0) status_ = 1;  // no longer this program's to wait for
  return status_;
}

void ChildProgram::Stop() {
  if (Ended()) return;
  ::kill(pid_, SIGTERM);
  for (int waited = 0; waited < kPatienceMilliseconds; waited += kWaitStepMilliseconds) {
    if (Ended()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMilliseconds));
  }
  ::kill(pid_, SIGKILL);
  int wait = 0;
  while (::waitpid(pid_, &wait, 0) < 0 && errno == EINTR) {
  }
  status_ = StatusOf(wait);
}

void CatchEndRequests() {
  struct sigaction note {};
  note.sa_handler = NoteEndRequest;
  ::sigemptyset(&note.sa_mask);
  for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) ::sigaction(signal, &note, nullptr);
}

bool EndRequested() { return endRequested != 0; }

}  // namespace zr
