// The file services on POSIX: whole-file reads and writes, attributes, the no-replace
// rename, the copy through a temporary file, directories and the system directory.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/common/io_errors.h"
#include "platform/platform_error.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/posix_platform.h"

namespace zr {

// The one rule for names given to the system: a "\" is taken as "/".
std::string SystemName(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// The one mapping from POSIX errors to the language's codes; an error without a code of its
// own keeps its POSIX number.
int LanguageErrorCode(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENAMETOOLONG:
    case EINVAL:
    case ENOTDIR: return kInvalidFilename;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS: return kAccessDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EEXIST: return kAlreadyExists;
    case ENOTEMPTY: return kDirectoryNotEmpty;
    default: return error;
  }
}

void ThrowIoError(int error) { throw PlatformError(IoErrorMessage(LanguageErrorCode(error))); }

namespace {

// Whether [name] matches [pattern], where "*" stands for any run of characters and "?" for
// any one character.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Whether [path] holds a NUL byte, so that no file can bear its name: the name would reach
// the system cut short and name another file.
bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// The name the system is given for [path] in a file or directory operation; a name holding
// a NUL byte is refused as an invalid file name.
std::string OperationName(const std::string& path) {
  if (HoldsNul(path)) ThrowIoError(EINVAL);
  return SystemName(path);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int OpenRegularFile(const std::string& name) {
  // Opened without waiting, so that a FIFO with no writer does not hold the open up; only
  // then is it known what the name is.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = EACCES;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

int ReadToEnd(int fd, std::string& bytes) {
  // The reported size only tells how much room to make first: files such as those under
  // /proc report 0 and still have content, and a file may grow meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<std::uint64_t>(st.st_size) > kLongestText - bytes.size()) return EFBIG;
    bytes.reserve(bytes.size() + static_cast<std::size_t>(st.st_size) + 1);
  }
  for (;;) {
    const std::size_t at = bytes.size();
    if (at > kLongestText) {
      bytes.resize(kLongestText);
      return EFBIG;
    }
    const std::size_t room = bytes.capacity() > at ? bytes.capacity() - at : 64 * 1024;
    bytes.resize(at + std::min(room, kLongestText + 1 - at));
    const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
    const int error = n < 0 ? errno : 0;
    bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    if (error == EINTR) continue;
    if (error != 0) return error;
    if (n == 0) return 0;
  }
}

std::string PosixFiles::ReadFile(const std::string& path) {
  if (HoldsNul(path)) throw PlatformError("Cannot open file " + path);
  Descriptor fd(OpenRegularFile(SystemName(path)));
  if (fd.get() < 0) throw PlatformError("Cannot open file " + path);
  std::string bytes;
  const int error = ReadToEnd(fd.get(), bytes);
  if (error == EFBIG) throw PlatformError("Text too long");
  if (error != 0) throw PlatformError("Stream read error");
  return bytes;
}

namespace {

// Creates or truncates the file [path] with the permission bits [mode] (less the umask) for
// a new file and writes [bytes].
void WriteWithMode(const std::string& path, std::string_view bytes, mode_t mode) {
  if (HoldsNul(path)) throw PlatformError("Cannot create file " + path);
  Descriptor fd(::open(SystemName(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (fd.get() < 0 || !WriteAll(fd.get(), bytes)) throw PlatformError("Cannot create file " + path);
  // A program written over an existing file becomes executable for whoever may read it.
  struct stat st {};
  if ((mode & 0111) != 0 && ::fstat(fd.get(), &st) == 0 &&
      (st.st_mode & 0111) != ((st.st_mode & 0444) >> 2))
    (void)::fchmod(fd.get(), (st.st_mode | ((st.st_mode & 0444) >> 2)) & 07777);
  if (!fd.Close()) throw PlatformError("Cannot create file " + path);
}

}  // namespace

void PosixFiles::WriteFile(const std::string& path, std::string_view bytes) {
  WriteWithMode(path, bytes, 0666);
}

void PosixFiles::WriteExecutable(const std::string& path, std::string_view bytes) {
  WriteWithMode(path, bytes, 0777);
}

bool PosixFiles::Exists(const std::string& path) {
  struct stat st {};
  return !HoldsNul(path) && ::stat(SystemName(path).c_str(), &st) == 0;
}

std::optional<FoundEntry> PosixFiles::FindFirst(const std::string& pattern) {
  if (HoldsNul(pattern)) return std::nullopt;
  const std::string name = SystemName(pattern);
  const size_t slash = name.rfind('/');
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  if (last.find_first_of("*?") == std::string::npos) {
    struct stat st {};
    if (last.empty() || ::stat(name.c_str(), &st) != 0) return std::nullopt;
    return FoundEntry{last, S_ISDIR(st.st_mode)};
  }
  const std::string directory = DirectoryOf(name);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName == "." || entryName == "..") continue;
    if (WildcardMatch(last, entryName)) matches.emplace_back(entryName);
  }
  ::closedir(dir);
  if (matches.empty()) return std::nullopt;
  // Directory order is arbitrary here; the first entry in name order is taken.
  std::sort(matches.begin(), matches.end());
  const std::string found =
      (directory == "." && slash == std::string::npos ? "" : directory + "/") + matches[0];
  struct stat st {};
  const bool isDirectory = ::stat(found.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return FoundEntry{matches[0], isDirectory};
}

// Read-only is the owner-write bit clear, or a file system mounted read-only. The bit is read
// here rather than left to the system's access check, so the superuser sees it too.
bool PosixFiles::IsReadOnly(const std::string& path) {
  if (HoldsNul(path)) return false;
  const std::string name = SystemName(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  if ((st.st_mode & S_IWUSR) == 0) return true;
  struct statvfs vfs {};
  return ::statvfs(name.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

void PosixFiles::SetReadOnly(const std::string& path, bool readOnly) {
  if (HoldsNul(path)) return;
  const std::string name = SystemName(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return;
  const mode_t mode = readOnly ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
  (void)::chmod(name.c_str(), mode & 07777);
}

// A directory is no file, and a read-only file is not deleted, as on the system the language
// comes from: both are refused as "File access denied". A symbolic link is deleted itself;
// it has no read-only attribute of its own.
void PosixFiles::DeleteFile(const std::string& path) {
  const std::string name = OperationName(path);
  struct stat st {};
  if (::lstat(name.c_str(), &st) != 0) ThrowIoError(errno);
  if (S_ISDIR(st.st_mode)) ThrowIoError(EACCES);
  if (!S_ISLNK(st.st_mode) && IsReadOnly(name)) ThrowIoError(EACCES);
  if (::unlink(name.c_str()) != 0) ThrowIoError(errno);
}

// An existing target is never replaced: the rename fails with "I/O error 183" and the target
// stays as it was. File systems without the no-replace rename get a hard link and an unlink,
// and those without hard links a test for the target just before an ordinary rename.
void PosixFiles::RenameFile(const std::string& from, const std::string& to) {
  const std::string source = OperationName(from);
  const std::string target = OperationName(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) ThrowIoError(errno);
  if (::link(source.c_str(), target.c_str()) == 0) {
    if (::unlink(source.c_str()) == 0) return;
    const int error = errno;
    ::unlink(target.c_str());
    ThrowIoError(error);
  }
  if (errno != EPERM && errno != ENOTSUP) ThrowIoError(errno);
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) ThrowIoError(EEXIST);
  if (::rename(source.c_str(), target.c_str()) != 0) ThrowIoError(errno);
}

// The target ends up holding exactly the source's bytes: a missing target is created and a
// longer one is cut to the source's length. The bytes go to a temporary file beside the
// target, renamed over it once complete, so a failed copy never leaves a half-written
// target. A read-only target is refused as "File access denied", and so is a directory on
// either side and a source that is no regular file (a FIFO or a device is not waited for). An
// existing target keeps its permissions and, where the system allows, its owner; a target that is a
// symbolic link is written through to the file it points to. A copy onto the source itself
// leaves it as it is.
void PosixFiles::CopyFile(const std::string& source, const std::string& target) {
  const std::string from = OperationName(source);
  std::string to = OperationName(target);
  Descriptor in(OpenRegularFile(from));
  struct stat st {};
  if (in.get() < 0 || ::fstat(in.get(), &st) != 0) ThrowIoError(errno);
  struct stat entry {};
  if (::lstat(to.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    if (char* resolved = ::realpath(to.c_str(), nullptr)) {
      to = resolved;
      std::free(resolved);
    }
  }
  struct stat old {};
  const bool targetExists = ::stat(to.c_str(), &old) == 0;
  if (targetExists && (S_ISDIR(old.st_mode) || IsReadOnly(to))) ThrowIoError(EACCES);
  // A copy onto the source itself, under any of its names, leaves it as it is.
  if (targetExists && old.st_dev == st.st_dev && old.st_ino == st.st_ino) return;
  std::string temporary = DirectoryOf(to) + "/.zr-copy-XXXXXX";
  Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) ThrowIoError(errno);
  const auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    ThrowIoError(error);
  };
  std::vector<char> block(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(in.get(), block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) break;
    if (!WriteAll(out.get(), std::string_view(block.data(), static_cast<size_t>(n)))) fail(errno);
  }
  if (targetExists && ::fchown(out.get(), old.st_uid, old.st_gid) != 0) {
    // Only the superuser may give a file away; the copy then belongs to whoever made it.
  }
  const mode_t mode = (targetExists ? old.st_mode : (st.st_mode | S_IWUSR)) & 07777;
  if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0) fail(errno);
  if (!out.Close()) fail(errno);
  if (::rename(temporary.c_str(), to.c_str()) != 0) fail(errno);
}

void PosixFiles::ChangeDirectory(const std::string& path) {
  if (::chdir(OperationName(path).c_str()) != 0) ThrowIoError(errno);
}

void PosixFiles::CreateDirectory(const std::string& path) {
  if (::mkdir(OperationName(path).c_str(), 0777) != 0) ThrowIoError(errno);
}

// Linux reports a directory that is not empty as either of two errors; both are the
// language's "not empty".
void PosixFiles::RemoveDirectory(const std::string& path) {
  if (::rmdir(OperationName(path).c_str()) != 0) ThrowIoError(errno == EEXIST ? ENOTEMPTY : errno);
}

std::string PosixFiles::CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string PosixFiles::SystemDirectory() {
  std::string directory;
  if (const char* own = std::getenv("ZR_SYSTEM_DIR"); own != nullptr && *own != '\0') {
    directory = own;
  } else if (const char* config = std::getenv("XDG_CONFIG_HOME");
             config != nullptr && *config != '\0') {
    directory = std::string(config) + "/zr";
  } else {
    const char* home = std::getenv("HOME");
    directory = std::string(home != nullptr ? home : "") + "/.config/zr";
  }
  // Created on first use, with its parents.
  for (size_t at = 1; at <= directory.size(); ++at) {
    if (at == directory.size() || directory[at] == '/')
      (void)::mkdir(directory.substr(0, at).c_str(), 0777);
  }
  return directory;
}

}  // namespace zr
