// The fuzzers' scratch directory and the services that keep scripts inside it.
#include "tests/fuzz/scratch.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/platform_error.h"

namespace zr::fuzz {

namespace {

// Ends the process through _Exit, so the handler that MakeScratch registers with atexit does not
// run. Callers rely on it not returning: they use the result they have just checked without
// another branch.
[[noreturn]] void Refuse(const std::string& why) {
  std::fprintf(stderr, "zr fuzzer: %s; it runs only in a scratch directory of its own\n",
               why.c_str());
  std::_Exit(2);
}

std::string MakeScratch() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. Whichever parent is picked, one that cannot be written to
  // gives way to /tmp.
  std::string parent = tmp != nullptr && *tmp != '\0' ? tmp : "/dev/shm";
  if (::access(parent.c_str(), W_OK) != 0) parent = "/tmp";
  std::string pattern = parent + "/zr-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so from here on pattern holds the name of the directory
  // made.
  if (::mkdtemp(pattern.data()) == nullptr) Refuse("cannot make " + pattern);
  // Later checks compare this name as text with what getcwd reports, which has no symbolic links
  // in it. If TMPDIR led through a link, an unresolved name would never match.
  char* real = ::realpath(pattern.c_str(), nullptr);
  if (real == nullptr) Refuse("cannot resolve " + pattern);
  std::string scratch = real;
  std::free(real);
  if (::chdir(scratch.c_str()) != 0) Refuse("cannot enter " + scratch);
  // The scratch directory goes with the process.
  static std::string removed;
  // The handler captures nothing, so the name must be static. It is also constructed before the
  // handler is registered, and so is destroyed only after the handler has run.
  removed = scratch;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removed, ignored);
  });
  ::setenv("ZR_SYSTEM_DIR", (scratch + "/system").c_str(), 1);
  return scratch;
}

// [path] as the system would see it: up to a NUL byte, "\" as "/", from the current
// directory, with "." and ".." resolved.
std::string Resolved(std::string_view path) {
  std::string name(path.substr(0, path.find('\0')));
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.starts_with('/')) {
    std::vector<char> cwd(4096);
    // Without a current directory the name becomes the root, which is outside the scratch
    // directory, so the guards refuse it.
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) return "/";
    name = std::string(cwd.data()) + "/" + name;
  }
  // Rebuilds the name part by part: "/a/./b/../c" drops ".", pushes and pops "b", and gives
  // "/a/c". Doubled and trailing slashes vanish as empty parts, and ".." at the root stays there.
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= name.size()) {
    size_t slash = name.find('/', at);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(at, slash - at);
    at = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

// The guarded methods go straight on to the real operation after this call, so they depend on it
// throwing.
void Denied() { ThrowIoError(EACCES); }

}  // namespace

const std::string& Scratch() {
  static const std::string scratch = MakeScratch();
  return scratch;
}

void EmptyScratch() {
  const std::string& scratch = Scratch();
  // The previous run may have left the process in a subdirectory, which is about to be deleted.
  if (::chdir(scratch.c_str()) != 0) Refuse("cannot enter " + scratch);
  std::vector<char> cwd(4096);
  if (::getcwd(cwd.data(), cwd.size()) == nullptr || scratch != cwd.data())
    Refuse("not in " + scratch);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(scratch, ignored)) {
    // What a script made read-only is made writable again, so that it can go.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

bool InsideScratch(std::string_view path) {
  const std::string resolved = Resolved(path);
  const std::string& scratch = Scratch();
  // The slash after the prefix matters: with scratch "/tmp/zr-fuzz-abc", the sibling
  // "/tmp/zr-fuzz-abcd/x" shares the prefix but is outside.
  return resolved == scratch || (resolved.starts_with(scratch) && resolved[scratch.size()] == '/');
}

std::string GuardedFiles::ReadFile(const std::string& path) {
  if (!InsideScratch(path)) throw PlatformError("Cannot open file " + path);
  return files_.ReadFile(path);
}

void GuardedFiles::WriteFile(const std::string& path, std::string_view bytes) {
  if (!InsideScratch(path)) throw PlatformError("Cannot create file " + path);
  files_.WriteFile(path, bytes);
}

void GuardedFiles::WriteExecutable(const std::string& path, std::string_view bytes) {
  if (!InsideScratch(path)) throw PlatformError("Cannot create file " + path);
  files_.WriteExecutable(path, bytes);
}

bool GuardedFiles::Exists(const std::string& path) {
  return InsideScratch(path) && files_.Exists(path);
}

std::optional<FoundEntry> GuardedFiles::FindFirst(const std::string& pattern) {
  if (!InsideScratch(pattern)) return std::nullopt;
  return files_.FindFirst(pattern);
}

bool GuardedFiles::IsReadOnly(const std::string& path) {
  return InsideScratch(path) && files_.IsReadOnly(path);
}

void GuardedFiles::SetReadOnly(const std::string& path, bool readOnly) {
  // A name outside is skipped silently here, where the other changing methods throw.
  if (InsideScratch(path)) files_.SetReadOnly(path, readOnly);
}

void GuardedFiles::DeleteFile(const std::string& path) {
  if (!InsideScratch(path)) Denied();
  files_.DeleteFile(path);
}

void GuardedFiles::RenameFile(const std::string& from, const std::string& to) {
  if (!InsideScratch(from) || !InsideScratch(to)) Denied();
  files_.RenameFile(from, to);
}

void GuardedFiles::CopyFile(const std::string& source, const std::string& target) {
  // The source is checked too, or a copy could bring outside content in.
  if (!InsideScratch(source) || !InsideScratch(target)) Denied();
  files_.CopyFile(source, target);
}

void GuardedFiles::ChangeDirectory(const std::string& path) {
  if (!InsideScratch(path)) Denied();
  files_.ChangeDirectory(path);
}

void GuardedFiles::CreateDirectory(const std::string& path) {
  if (!InsideScratch(path)) Denied();
  files_.CreateDirectory(path);
}

// Comparing the resolved name also catches other spellings of the scratch directory, such as "."
// or "sub/..".
void GuardedFiles::RemoveDirectory(const std::string& path) {
  // The scratch directory itself stays.
  if (!InsideScratch(path) || Resolved(path) == Scratch()) Denied();
  files_.RemoveDirectory(path);
}

// Made again on each call because EmptyScratch deletes it between runs; the failure when it
// already exists is ignored.
std::string GuardedFiles::SystemDirectory() {
  const std::string system = Scratch() + "/system";
  (void)::mkdir(system.c_str(), 0777);
  return system;
}

// A bare name such as "app.ini" lands in the system directory, while "sub\app.ini" becomes
// "sub/app.ini" and is taken from the current directory.
std::string GuardedIniFiles::PathOf(const std::string& file) {
  std::string name = file;
  for (char& c : name)
    if (c == '\\') c = '/';
  return name.find('/') == std::string::npos ? files_.SystemDirectory() + "/" + name : name;
}

std::string GuardedIniFiles::Read(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& fallback) {
  // The fallback is cut to 1023 bytes, the length limit for ini values.
  if (!InsideScratch(PathOf(file))) return fallback.substr(0, 1023);
  return ini_.Read(file, section, key, fallback);
}

void GuardedIniFiles::Write(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value) {
  if (!InsideScratch(PathOf(file))) throw PlatformError("Unable to write to " + file);
  ini_.Write(file, section, key, value);
}

}  // namespace zr::fuzz
