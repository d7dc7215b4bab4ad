// The host services of the tool and the tests on POSIX: realpath, mkdtemp,
// posix_spawn with waitpid, whole files read, directories made and files replaced by rename.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/host.h"

extern char** environ;

namespace zr {

void UseBinaryStandardStreams() {}

std::size_t ReadStandardInput(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

// The end of the input, and an error, count as something to read: reading then says so.
bool StandardInputWaiting() {
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0;
}

bool SameHostPath(const std::string& a, const std::string& b) { return a == b; }

void UseBinaryStandardInput() {}

std::string_view HostPathDelimiters() { return "/"; }

std::string ExecutableName(std::string_view base) { return std::string(base); }

std::optional<std::string> FullPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string full = resolved;
  std::free(resolved);
  return full;
}

std::optional<std::string> MakeTemporaryDirectory(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string directory =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  if (::mkdtemp(directory.data()) == nullptr) return std::nullopt;
  return directory;
}

// Directories without the owner's permissions are opened up first, so that nothing a test
// or a script made read-only stays behind.
void RemoveTree(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path, ignored);
}

namespace {

// Ignores the terminal's interrupt and quit signals while it lives, as a shell does while a
// command runs: they reach the program started, which has its own default handling.
class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~TerminalSignalsIgnored() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& problem, const std::vector<std::string>& environment) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // The caller's variables, less those that [environment] sets anew.
  std::vector<std::string> variables = environment;
  std::vector<char*> envp;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view old(*entry);
    const bool replaced = std::any_of(variables.begin(), variables.end(), [&](const auto& set) {
      const size_t name = set.find('=');
      return old.size() > name && old.compare(0, name + 1, set, 0, name + 1) == 0;
    });
    if (!replaced) envp.push_back(*entry);
  }
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // The program starts with the default handling of the two signals the caller ignores.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGINT);
  ::sigaddset(&defaults, SIGQUIT);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const TerminalSignalsIgnored ignored;
  pid_t child = 0;
  const int error =
      ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    problem = Reason(error);
    return std::nullopt;
  }
  int wait = 0;
  while (::waitpid(child, &wait, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wait)) return WEXITSTATUS(wait);
  if (WIFSIGNALED(wait)) return 128 + WTERMSIG(wait);
  problem = "it ended in an unknown way";
  return std::nullopt;
}

void SetEnvironmentEntry(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::optional<std::string> ReadHostFile(const std::string& path, std::string& problem) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem = Reason(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      bytes.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      problem = Reason(errno);
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return bytes;
}

bool MakeDirectories(const std::string& path, std::string& problem) {
  for (size_t end = path.find_first_not_of('/'); end != std::string::npos;) {
    end = path.find('/', end);
    const std::string directory = path.substr(0, end);
    struct stat entry {};
    if (::stat(directory.c_str(), &entry) == 0) {
      if (!S_ISDIR(entry.st_mode)) {
        problem = directory + ": " + Reason(ENOTDIR);
        return false;
      }
    } else if (::mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
      problem = directory + ": " + Reason(errno);
      return false;
    }
    if (end != std::string::npos) end = path.find_first_not_of('/', end);
  }
  return true;
}

// The new bytes go to a temporary file in the same directory, with the modes a new file
// would get, and a rename puts it in place: a running program keeps its old file.
bool WriteFileByRename(const std::string& path, std::string_view bytes, bool executable,
                       std::string& problem) {
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = directory + "." + name + ".zrtool-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    problem = Reason(errno);
    return false;
  }
  const auto fail = [&](int error) {
    problem = Reason(error);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, (executable ? 0777 : 0666) & ~mask) != 0 || ::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    problem = Reason(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = Reason(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace zr
