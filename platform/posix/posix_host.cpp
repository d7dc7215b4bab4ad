// The host services of the tool and the tests on POSIX: realpath, mkdtemp and posix_spawn
// with waitpid.
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host.h"

extern char** environ;

namespace zr {

void UseBinaryStandardStreams() {}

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

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& problem) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (const int error =
          ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
      error != 0) {
    problem = std::strerror(error);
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

}  // namespace zr
