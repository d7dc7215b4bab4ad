// The file services on Windows, through the system's ANSI functions: whole-file reads and
// writes, the read-only attribute bit, the no-replace rename, the copy through a temporary
// file, directories, the Windows directory and the relaunch place on its drive.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/common/io_errors.h"
#include "platform/platform_error.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace zr {

void ThrowSystemError(unsigned long error) {
  throw PlatformError(IoErrorMessage(static_cast<int>(error)));
}

namespace {

// The attributes that SetFileAttributesA accepts; the others are the system's to keep.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Whether [path] holds a NUL byte: the system takes zero-terminated names, so such a name
// would reach it cut short and name another file.
bool HoldsNul(const std::string& path) { return path.find('\0') != std::string::npos; }

// The name the system is given for [path] in a file or directory operation; a name holding a
// NUL byte is refused with the system's error for an invalid name.
const char* OperationName(const std::string& path) {
  if (HoldsNul(path)) ThrowSystemError(ERROR_INVALID_NAME);
  return path.c_str();
}

// An open handle, closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now and tells whether the close succeeded.
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

// Writes all of [bytes] to [file]; false when the system wrote fewer.
bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The error of a write that failed or wrote fewer bytes than it was given: a full disk is the
// language's "Disk full", every other refusal the system's own number.
unsigned long WriteError() {
  const DWORD error = ::GetLastError();
  if (error == ERROR_SUCCESS || error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
    return kDiskFull;
  return error;
}

// The directory part of [path], up to and including its last "\", "/" or ":"; empty for a
// name without one.
std::string DirectoryPartOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

DWORD Attributes(const std::string& path) {
  if (HoldsNul(path)) return INVALID_FILE_ATTRIBUTES;
  return ::GetFileAttributesA(path.c_str());
}

}  // namespace

// The reported size only tells how much room to make first: a file may grow meanwhile, and
// the file is read to its end. Only a disk file is read: a pipe, a console or a device is
// refused before anything waits for it.
std::string Win32Files::ReadFile(const std::string& path) {
  const auto cannotOpen = [&path]() { throw PlatformError("Cannot open file " + path); };
  if (HoldsNul(path)) cannotOpen();
  Handle file(::CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) cannotOpen();
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) cannotOpen();
  if (static_cast<unsigned long long>(size.QuadPart) > kLongestText)
    throw PlatformError("Text too long");
  std::string bytes;
  bytes.reserve(static_cast<size_t>(size.QuadPart) + 1);
  for (;;) {
    const size_t at = bytes.size();
    if (at > kLongestText) throw PlatformError("Text too long");
    const size_t room = bytes.capacity() > at ? bytes.capacity() - at : 64 * 1024;
    const size_t chunk = std::min({room, kLongestText + 1 - at, size_t{1} << 30});
    bytes.resize(at + chunk);
    DWORD n = 0;
    const bool read =
        ::ReadFile(file.get(), bytes.data() + at, static_cast<DWORD>(chunk), &n, nullptr) != 0;
    bytes.resize(at + n);
    if (!read) throw PlatformError("Stream read error");
    if (n == 0) return bytes;
  }
}

void Win32Files::WriteFile(const std::string& path, std::string_view bytes) {
  const auto cannotCreate = [&path]() { throw PlatformError("Cannot create file " + path); };
  if (HoldsNul(path)) cannotCreate();
  Handle file(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid() || !WriteAll(file.get(), bytes) || !file.Close()) cannotCreate();
}

bool Win32Files::Exists(const std::string& path) {
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

// The first entry of the system's directory search, passing over the "." and ".." that a
// pattern such as "*" finds first.
std::optional<FoundEntry> Win32Files::FindFirst(const std::string& pattern) {
  if (HoldsNul(pattern)) return std::nullopt;
  WIN32_FIND_DATAA data{};
  const HANDLE search = ::FindFirstFileA(pattern.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FoundEntry> found;
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    found = FoundEntry{name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
    break;
  } while (::FindNextFileA(search, &data));
  ::FindClose(search);
  return found;
}

bool Win32Files::IsReadOnly(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The other attributes stay as they are; a file left with none is given the normal one.
void Win32Files::SetReadOnly(const std::string& path, bool readOnly) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  DWORD changed = attributes & kSettableAttributes;
  changed = readOnly ? (changed | FILE_ATTRIBUTE_READONLY) : (changed & ~FILE_ATTRIBUTE_READONLY);
  (void)::SetFileAttributesA(path.c_str(), changed == 0 ? FILE_ATTRIBUTE_NORMAL : changed);
}

// The system refuses a read-only file and a directory itself, both as "File access denied".
void Win32Files::DeleteFile(const std::string& path) {
  if (!::DeleteFileA(OperationName(path))) ThrowSystemError(::GetLastError());
}

// MoveFileA never replaces an existing target: the system refuses it with its error 183.
void Win32Files::RenameFile(const std::string& from, const std::string& to) {
  const char* source = OperationName(from);
  const char* target = OperationName(to);
  if (!::MoveFileA(source, target)) ThrowSystemError(::GetLastError());
}

namespace {

// Whether [first] and [second] are open on the same file (one file under two names).
bool SameFile(HANDLE first, HANDLE second) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return ::GetFileInformationByHandle(first, &a) && ::GetFileInformationByHandle(second, &b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Copies the rest of [from] to [to]; the system's error on failure, else 0.
unsigned long CopyBytes(HANDLE from, HANDLE to) {
  std::vector<char> block(64 * 1024);
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &n, nullptr))
      return ::GetLastError();
    if (n == 0) return 0;
    if (!WriteAll(to, std::string_view(block.data(), n))) return WriteError();
  }
}

// Writes the bytes of [from] over those of the existing [to] from its start and cuts it
// where they end; the system's error on failure, else 0.
unsigned long WriteInPlace(HANDLE from, const char* to) {
  Handle out(::CreateFileA(to, GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return ::GetLastError();
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(from, start, nullptr, FILE_BEGIN)) return ::GetLastError();
  if (const unsigned long error = CopyBytes(from, out.get())) return error;
  if (!::SetEndOfFile(out.get()) || !::FlushFileBuffers(out.get())) return WriteError();
  return out.Close() ? 0 : WriteError();
}

}  // namespace

// The target ends up holding exactly the source's bytes: a missing target is created and a
// longer one is cut to the source's length. The bytes go to a temporary file beside the
// target, which replaces it once complete, so a failed copy never leaves a half-written
// target; an existing target keeps its attributes. A target that another program holds
// open cannot be replaced: the bytes are then written into it in place, as the copy of the
// language does. A copy onto the source itself, under any of its names, leaves it as it
// is. A read-only target is refused as "File access denied", and so is a directory on
// either side.
void Win32Files::CopyFile(const std::string& source, const std::string& target) {
  const char* from = OperationName(source);
  const char* to = OperationName(target);
  Handle in(::CreateFileA(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in.valid()) ThrowSystemError(::GetLastError());
  const DWORD old = ::GetFileAttributesA(to);
  const bool targetExists = old != INVALID_FILE_ATTRIBUTES;
  if (targetExists && (old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
    ThrowSystemError(ERROR_ACCESS_DENIED);
  if (targetExists) {
    // Asking for no access at all opens a file whoever else holds it.
    Handle existing(::CreateFileA(to, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (existing.valid() && SameFile(in.get(), existing.get())) return;
  }

  const std::string directory = DirectoryPartOf(target);
  std::string temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (unsigned serial = 0; created == INVALID_HANDLE_VALUE && serial < 100; ++serial) {
    temporary = directory + "~zr-copy-" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(serial) + ".tmp";
    created = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
      ThrowSystemError(::GetLastError());
  }
  if (created == INVALID_HANDLE_VALUE) ThrowSystemError(ERROR_FILE_EXISTS);
  Handle out(created);
  const auto fail = [&](unsigned long error) {
    out.Close();
    ::SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(temporary.c_str());
    ThrowSystemError(error);
  };
  if (const unsigned long error = CopyBytes(in.get(), out.get())) fail(error);
  if (!::FlushFileBuffers(out.get())) fail(WriteError());
  if (!out.Close()) fail(WriteError());
  if (targetExists && (old & kSettableAttributes) != 0)
    (void)::SetFileAttributesA(temporary.c_str(), old & kSettableAttributes);
  if (::MoveFileExA(temporary.c_str(), to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return;
  const DWORD refused = ::GetLastError();
  const bool held =
      targetExists && (refused == ERROR_ACCESS_DENIED || refused == ERROR_SHARING_VIOLATION);
  if (held && WriteInPlace(in.get(), to) == 0) {
    ::SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(temporary.c_str());
    return;
  }
  fail(refused);
}

void Win32Files::ChangeDirectory(const std::string& path) {
  if (!::SetCurrentDirectoryA(OperationName(path))) ThrowSystemError(::GetLastError());
}

void Win32Files::CreateDirectory(const std::string& path) {
  if (!::CreateDirectoryA(OperationName(path), nullptr)) ThrowSystemError(::GetLastError());
}

void Win32Files::RemoveDirectory(const std::string& path) {
  if (!::RemoveDirectoryA(OperationName(path))) ThrowSystemError(::GetLastError());
}

// The system gives the full path with its drive, ending in "\" only at a drive's root.
std::string Win32Files::CurrentDirectory() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return ".";
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

std::string Win32Files::SystemDirectory() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const UINT n = ::GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(n + 1);
  }
}

// The drive is the first character of the Windows directory's path; without one (the query
// failed) there is no place for the copy.
RelaunchPlace Win32Files::RelaunchPlaceFor(const std::string& name) {
  const std::string windows = SystemDirectory();
  if (windows.empty()) throw PlatformError("Cannot find the Windows directory");
  const std::string directory = windows.substr(0, 1) + ":\\" + name;
  return RelaunchPlace{directory, directory + "\\" + name};
}

}  // namespace zr
