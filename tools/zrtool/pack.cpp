// zrtool pack, unpack and run: a copy of the runtime with the scrambled script file beside
// it, the way back to the plain lines, and a plain script run from a temporary package.
#include "tools/zrtool/pack.h"

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "interpreter/text.h"
#include "platform/errors.h"
#include "platform/posix/posix_platform.h"
#include "startup/script.h"

extern char** environ;

namespace zr {

std::string RuntimePath() {
  if (const char* runtime = std::getenv("ZR_RUNTIME"); runtime != nullptr && *runtime != '\0')
    return runtime;
  PosixProcess self(0, nullptr);
  const std::string tool = self.ExecutablePath();
  const size_t slash = tool.rfind('/');
  return (slash == std::string::npos ? std::string() : tool.substr(0, slash + 1)) + "zr";
}

std::string PackedScriptPath(const std::string& output) { return ScriptFileFor(output, "/"); }

std::string StoredScript(const std::string& plain) {
  std::string stored;
  for (const std::string& line : SplitTextLines(plain)) stored += ScrambleLine(line) + "\r\n";
  return stored;
}

bool ClearRelaunchFlag(std::string& image) {
  const std::string marker = RelaunchMarker();
  const size_t at = image.find(marker);
  if (at == std::string::npos || at + marker.size() >= image.size()) return false;
  if (image.find(marker, at + 1) != std::string::npos) return false;
  image[at + marker.size()] = '\0';
  return true;
}

int Pack(const std::string& script, const std::string& output, const PackOptions& options,
         std::ostream& err) {
  PosixFiles files;
  try {
    const std::string plain = files.ReadFile(script);
    const std::string runtime = RuntimePath();
    std::string image = files.ReadFile(runtime);
    // The flag is looked for in the runtime's own bytes, before any script is appended.
    if (options.noRelaunch && !ClearRelaunchFlag(image)) {
      err << "zrtool pack: " << runtime << " carries no relaunch flag that can be switched off\n";
      return 2;
    }
    if (options.embed)
      image += SectionStartMarker("ZR") + StoredScript(plain) + SectionEndMarker("ZR");
    files.WriteExecutable(output, image);
    files.WriteFile(PackedScriptPath(output), StoredScript(plain));
  } catch (const PlatformError& error) {
    err << "zrtool pack: " << error.Message() << "\n";
    return 2;
  }
  return 0;
}

int Unpack(const std::string& file, std::ostream& out, std::ostream& err) {
  PosixFiles files;
  std::string bytes;
  try {
    bytes = files.ReadFile(file);
  } catch (const PlatformError& error) {
    err << "zrtool unpack: " << error.Message() << "\n";
    return 2;
  }
  // An executable holds its script as a section; anything else is a script file.
  const bool executable = bytes.starts_with(
      "\x7f"
      "ELF");
  const std::string text = executable ? ExtractSection(bytes, "ZR") : bytes;
  for (const std::string& line : SplitTextLines(text)) out << UnscrambleLine(line) << "\n";
  return 0;
}

namespace {

// The name the temporary package of [script] gets: the script's file name without its
// extension, or "script" when nothing is left.
std::string PackageName(const std::string& script) {
  std::string name = std::filesystem::path(script).filename().string();
  if (const size_t point = name.rfind('.'); point != std::string::npos) name.resize(point);
  return name.empty() ? "script" : name;
}

}  // namespace

int RunScript(const std::string& script, std::ostream& err) {
  const char* tmp = std::getenv("TMPDIR");
  std::string directory =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zrtool-run-XXXXXX";
  if (::mkdtemp(directory.data()) == nullptr) {
    err << "zrtool run: cannot create a temporary directory in "
        << directory.substr(0, directory.rfind('/')) << "\n";
    return 2;
  }
  const auto cleanUp = [&directory] {
    std::error_code ignored;
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(directory, ignored);
  };
  const std::string package = directory + "/" + PackageName(script);
  PackOptions options;
  options.noRelaunch = true;
  if (const int status = Pack(script, package, options, err); status != 0) {
    cleanUp();
    return status;
  }
  char* argv[] = {const_cast<char*>(package.c_str()), nullptr};
  pid_t child = 0;
  if (const int error = ::posix_spawn(&child, package.c_str(), nullptr, nullptr, argv, environ);
      error != 0) {
    err << "zrtool run: cannot start " << package << ": " << std::strerror(error) << "\n";
    cleanUp();
    return 2;
  }
  int wait = 0;
  while (::waitpid(child, &wait, 0) < 0 && errno == EINTR) {
  }
  cleanUp();
  if (WIFEXITED(wait)) return WEXITSTATUS(wait);
  if (WIFSIGNALED(wait)) return 128 + WTERMSIG(wait);
  return 2;
}

}  // namespace zr
