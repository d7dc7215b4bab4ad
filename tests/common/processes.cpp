// The programs of the tests: posix_spawn and waitpid on POSIX, CreateProcessA and the wait
// functions on Windows. Standard output is captured through a file in a temporary
// directory, which works alike everywhere; a conversation goes through two pipes, read by a
// thread of the test.
#include "tests/common/processes.h"

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/common/temp_dir.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// Both platform branches supply the same pieces: a Started::Handle, a Launch that fills it, and
// Wait, Running and Kill that work on it. Copies of a Started share one handle, so an exit status
// found through one copy is seen by the others. RunToEnd and Capture are built on Launch and Wait.
// Conversation does its own spawning with pipes, then hands the process to a Started; its reader
// thread fills a buffer under a mutex, and the Receive calls take bytes from the front of that
// buffer.
extern char** environ;
#endif

namespace zr::test {

namespace {

// The test's own environment with [extra] entries added or replaced, as NAME=VALUE texts.
std::vector<std::string> EnvironmentTexts(const Environment& extra) {
  // The map keeps one value per name, so an entry of the test's environment and one in extra
  // cannot both reach the program.
  Environment all;
#ifdef _WIN32
  char* block = ::GetEnvironmentStringsA();
  for (const char* entry = block; entry != nullptr && *entry != '\0';
       entry += std::char_traits<char>::length(entry) + 1) {
    const std::string text = entry;
    // Searching from index 1 skips a leading "=": in "=C:=C:\dir" the match is at index 3, giving
    // the name "=C:" and the value "C:\dir".
    const size_t eq = text.find('=', 1);  // "=C:=C:\dir" entries start with "="
    if (eq != std::string::npos) all[text.substr(0, eq)] = text.substr(eq + 1);
  }
  ::FreeEnvironmentStringsA(block);
#else
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const size_t eq = text.find('=');
    if (eq != std::string::npos) all[text.substr(0, eq)] = text.substr(eq + 1);
  }
#endif
  // Applied last, so that these entries win over inherited ones of the same name.
  for (const auto& [name, value] : extra) all[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : all) texts.push_back(name + "=" + value);
  return texts;
}

#ifdef _WIN32
// [argument] quoted as the C run-time's reading of a command line gives it back.
std::string Quote(const std::string& argument) {
  // An empty argument needs quotes too; without them it would vanish from the command line and
  // shift the ones after it.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. There they are doubled and one more
    // escapes the quote, so one backslash and a quote become three backslashes and a quote. In
    // front of any other character the count stays as it was.
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows, so trailing backslashes are doubled; otherwise an argument such as
  // "C:\my dir\" would escape its own closing quote.
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}
#endif

}  // namespace

#ifdef _WIN32
struct Started::Handle {
  HANDLE process = nullptr;
  // Runs when the last Started sharing the handle goes away. Closing a process handle does not end
  // the process.
  ~Handle() {
    if (process != nullptr) ::CloseHandle(process);
  }
};

Started Launch(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& extra, const std::string& output, bool errorsToo) {
  std::string commandLine = Quote(program);
  for (const std::string& argument : arguments) commandLine += " " + Quote(argument);
  std::string block;
  // Each NAME=VALUE text ends with a NUL, and one more NUL after the last text ends the whole
  // block.
  for (const std::string& text : EnvironmentTexts(extra)) block += text + '\0';
  block += '\0';
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE nowhere = INVALID_HANDLE_VALUE;
  if (!output.empty()) {
    // The TRUE makes the handles inheritable; the program can use them as its standard handles
    // only if it inherits them.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    out = ::CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    nowhere = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    startup.hStdError = errorsToo ? out : nowhere;
  }
  PROCESS_INFORMATION info{};
  const bool started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, block.data(), nullptr, &startup, &info) != 0;
  // The program holds its own inherited copies by now, so the test's copies can go whether or not
  // the start succeeded.
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  if (nowhere != INVALID_HANDLE_VALUE) ::CloseHandle(nowhere);
  if (!started) return Started(nullptr);
  ::CloseHandle(info.hThread);
  auto handle = std::make_shared<Started::Handle>();
  handle->process = info.hProcess;
  return Started(handle);
}

std::optional<int> Started::Wait(std::chrono::milliseconds patience) {
  if (!handle_) return std::nullopt;
  // Anything but a signalled process, a timeout included, ends in Kill and an empty result.
  if (::WaitForSingleObject(handle_->process, static_cast<DWORD>(patience.count())) !=
      WAIT_OBJECT_0) {
    Kill();
    return std::nullopt;
  }
  DWORD status = 0;
  if (!::GetExitCodeProcess(handle_->process, &status)) return std::nullopt;
  return static_cast<int>(status);
}

bool Started::Running() const {
  // A zero timeout only polls: WAIT_TIMEOUT means that the process has not ended yet.
  return handle_ && ::WaitForSingleObject(handle_->process, 0) == WAIT_TIMEOUT;
}

void Started::Kill() {
  if (!handle_) return;
  ::TerminateProcess(handle_->process, 137);
  ::WaitForSingleObject(handle_->process, INFINITE);
}
#else
struct Started::Handle {
  pid_t pid = 0;
  // A child can be reaped by waitpid only once, so its status is kept here. Once it is set, the
  // pid must not be waited for or signalled again, because the system may reuse it.
  std::optional<int> status;
};

Started Launch(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& extra, const std::string& output, bool errorsToo) {
  // envp holds pointers into these strings, so the vector must stay alive and unchanged until
  // posix_spawn returns. The same holds for argText and argv.
  std::vector<std::string> envText = EnvironmentTexts(extra);
  std::vector<char*> envp;
  for (std::string& text : envText) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argText) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (errorsToo) {
      // File actions run in the order added: descriptor 1 is already the output file here, so 2
      // becomes a duplicate sharing its write position, and the two streams do not overwrite each
      // other.
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
  }
  pid_t pid = 0;
  // posix_spawn returns the error number itself, and it takes the program as a path without
  // searching PATH.
  const int error =
      ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Started(nullptr);
  auto handle = std::make_shared<Started::Handle>();
  handle->pid = pid;
  return Started(handle);
}

std::optional<int> Started::Wait(std::chrono::milliseconds patience) {
  if (!handle_) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!handle_->status) {
    int status = 0;
    // With WNOHANG the call returns 0 at once while the child runs, the pid when it has just been
    // reaped, and -1 on failure.
    const pid_t done = ::waitpid(handle_->pid, &status, WNOHANG);
    if (done == handle_->pid) {
      // A normal exit gives its own code; death by a signal gives 128 plus the signal number, so
      // SIGKILL (9) gives 137.
      handle_->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (done < 0) return std::nullopt;
    // Checked after waitpid, so even a patience of zero still notices a program that has already
    // ended.
    if (std::chrono::steady_clock::now() >= deadline) {
      Kill();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return handle_->status;
}

bool Started::Running() const {
  if (!handle_ || handle_->status) return false;
  int status = 0;
  const pid_t done = ::waitpid(handle_->pid, &status, WNOHANG);
  // This poll may itself reap the child, so the status is stored for a later Wait.
  if (done == handle_->pid)
    handle_->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return done == 0;
}

void Started::Kill() {
  // A recorded status means the child is already reaped, and its pid may belong to another
  // process.
  if (!handle_ || handle_->status) return;
  ::kill(handle_->pid, SIGKILL);
  int status = 0;
  ::waitpid(handle_->pid, &status, 0);
  handle_->status = 128 + SIGKILL;
}
#endif

// What a conversation holds: the program, the test's ends of its two pipes, and what the
// reading thread has received.
struct Conversation::Parts {
#ifdef _WIN32
  using End = HANDLE;
  // INVALID_HANDLE_VALUE involves a pointer cast and is no constant expression, so this cannot be
  // constexpr as on POSIX.
  static inline const HANDLE kNone = INVALID_HANDLE_VALUE;
#else
  using End = int;
  static constexpr int kNone = -1;
#endif
  Started started{nullptr};
  End input = kNone;
  End output = kNone;
  std::thread reader;
  std::mutex mutex;
  std::condition_variable changed;
  // Shared by the reader thread and the Receive calls, as is ended; both are touched only with the
  // mutex held.
  std::string received;
  bool ended = false;

  // Reads what the program writes until its end.
  void Read() {
    char buffer[4096];
    for (;;) {
#ifdef _WIN32
      DWORD n = 0;
      // The read fails once the write end of the pipe is closed everywhere, which is the normal
      // end of the loop.
      if (!::ReadFile(output, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
#else
      const ssize_t n = ::read(output, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
#endif
      std::lock_guard<std::mutex> lock(mutex);
      received.append(buffer, static_cast<size_t>(n));
      changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(mutex);
    // Set under the lock and announced, so a waiting Receive returns at the program's end instead
    // of using up its patience.
    ended = true;
    changed.notify_all();
  }
};

Conversation::Conversation(const std::string& program, const std::vector<std::string>& arguments)
    : parts_(std::make_unique<Parts>()) {
#ifdef _WIN32
  // Both ends of each pipe start out inheritable; the test's ends are then taken out of
  // inheritance. If the program inherited the write end of its own input, closing the test's end
  // would never show it an end of input.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childInput = INVALID_HANDLE_VALUE;
  HANDLE childOutput = INVALID_HANDLE_VALUE;
  if (!::CreatePipe(&childInput, &parts_->input, &inherit, 0)) return;
  if (!::CreatePipe(&parts_->output, &childOutput, &inherit, 0)) {
    ::CloseHandle(childInput);
    return;
  }
  ::SetHandleInformation(parts_->input, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(parts_->output, HANDLE_FLAG_INHERIT, 0);
  HANDLE nowhere = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  std::string commandLine = Quote(program);
  for (const std::string& argument : arguments) commandLine += " " + Quote(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childInput;
  startup.hStdOutput = childOutput;
  startup.hStdError = nowhere;
  PROCESS_INFORMATION info{};
  const bool started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &info) != 0;
  ::CloseHandle(childInput);
  ::CloseHandle(childOutput);
  if (nowhere != INVALID_HANDLE_VALUE) ::CloseHandle(nowhere);
  if (!started) return;
  ::CloseHandle(info.hThread);
  auto handle = std::make_shared<Started::Handle>();
  handle->process = info.hProcess;
  parts_->started = Started(handle);
#else
  // A program that has ended must not end the test that still writes to it.
  ::signal(SIGPIPE, SIG_IGN);
  int input[2];
  int output[2];
  // O_CLOEXEC keeps the test's ends out of started programs. The adddup2 actions below make
  // descriptors 0 and 1 without that flag, so these two survive the exec.
  if (::pipe2(input, O_CLOEXEC) != 0) return;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : argText) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The program's ends are closed in the test next. While the test held the write end of the
  // output pipe, the reader would never see its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  // Stored before the error check, so the destructor closes both descriptors even when the start
  // failed.
  parts_->input = input[1];
  parts_->output = output[0];
  if (error != 0) return;
  auto handle = std::make_shared<Started::Handle>();
  handle->pid = pid;
  parts_->started = Started(handle);
#endif
  // The thread uses a plain pointer to Parts, which stays valid because the destructor joins the
  // thread before parts_ is freed.
  parts_->reader = std::thread([parts = parts_.get()] { parts->Read(); });
}

// The order matters: closing the input lets a program that reads to the end of its input finish,
// its end closes the output pipe, and that ends the reader so that join returns.
Conversation::~Conversation() {
  CloseInput();
  if (parts_->started.valid() && !parts_->started.Wait()) parts_->started.Kill();
  if (parts_->reader.joinable()) parts_->reader.join();
  // Closed only after the join, since the reader reads from this handle until then.
  if (parts_->output != Parts::kNone) {
#ifdef _WIN32
    ::CloseHandle(parts_->output);
#else
    ::close(parts_->output);
#endif
  }
}

bool Conversation::valid() const { return parts_->started.valid(); }

bool Conversation::Send(std::string_view bytes) {
  // A pipe may accept only part of the bytes, so the rest is sent in further rounds. Empty bytes
  // count as sent; with the input closed, anything else returns false.
  while (!bytes.empty() && parts_->input != Parts::kNone) {
#ifdef _WIN32
    DWORD n = 0;
    if (!::WriteFile(parts_->input, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr))
      return false;
#else
    const ssize_t n = ::write(parts_->input, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
#endif
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return bytes.empty();
}

void Conversation::CloseInput() {
  if (parts_->input == Parts::kNone) return;
#ifdef _WIN32
  ::CloseHandle(parts_->input);
#else
  ::close(parts_->input);
#endif
  // Makes a second call, such as the destructor's after an explicit one, do nothing.
  parts_->input = Parts::kNone;
}

std::optional<std::string> Conversation::Receive(std::size_t n,
                                                 std::chrono::milliseconds patience) {
  std::unique_lock<std::mutex> lock(parts_->mutex);
  parts_->changed.wait_for(lock, patience,
                           [&] { return parts_->received.size() >= n || parts_->ended; });
  // Tests the size and not ended, so bytes written before the program's end can still be taken. On
  // failure nothing is removed, and a later call can still get them.
  if (parts_->received.size() < n) return std::nullopt;
  std::string taken = parts_->received.substr(0, n);
  parts_->received.erase(0, n);
  return taken;
}

std::optional<std::string> Conversation::ReceiveThrough(std::string_view end,
                                                        std::chrono::milliseconds patience) {
  std::unique_lock<std::mutex> lock(parts_->mutex);
  parts_->changed.wait_for(lock, patience, [&] {
    return parts_->received.find(end) != std::string::npos || parts_->ended;
  });
  const size_t at = parts_->received.find(end);
  if (at == std::string::npos) return std::nullopt;
  // With "ab;cd" received and ";" as the end, at is 2, "ab;" is returned and "cd" stays for the
  // next call.
  std::string taken = parts_->received.substr(0, at + end.size());
  parts_->received.erase(0, at + end.size());
  return taken;
}

std::optional<int> Conversation::Wait(std::chrono::milliseconds patience) {
  // The reader thread goes on emptying the output pipe meanwhile, so a program with much to write
  // does not block on a full pipe while it is waited for.
  return parts_->started.Wait(patience);
}

std::optional<int> RunToEnd(const std::string& program, const std::vector<std::string>& arguments,
                            const Environment& extra) {
  return Launch(program, arguments, extra).Wait();
}

Captured Capture(const std::string& program, const std::vector<std::string>& arguments,
                 bool errorsToo, const Environment& extra) {
  TempDir dir;
  const std::string output = dir.File("out");
  Captured captured;
  // The -1 also stands for a program that could not be started, since Wait returns nothing then
  // too.
  captured.status = Launch(program, arguments, extra, output, errorsToo).Wait().value_or(-1);
  captured.out = dir.Read("out");
  return captured;
}

}  // namespace zr::test
