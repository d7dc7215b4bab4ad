// The host services of the tool and the tests on Windows, through the ANSI functions:
// GetFullPathNameA, a directory under GetTempPathA, CreateProcessA with a wait, whole files
// read, directories made, and files replaced through MoveFileExA.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/win32/windows_api.h"

namespace zr {

namespace {

// [argument] as the C run-time's reading of a command line gives it back: quoted when it is
// empty or holds a blank, tab or quote, with the backslashes before a quote (and before the
// closing quote) doubled and each quote escaped.
std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// The system's own words for [error], without the line break it ends with.
std::string Reason(DWORD error) {
  char* text = nullptr;
  const DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = n > 0 && text != nullptr ? std::string(text, n) : std::string();
  if (text != nullptr) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.'))
    reason.pop_back();
  return reason.empty() ? "system error " + std::to_string(error) : reason;
}

// Keeps the console's Ctrl-C and Ctrl-Break from ending the caller while a program it
// started runs; the program gets them as before.
BOOL WINAPI OutlastInterrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

void UseBinaryStandardStreams() {
  std::fflush(stdout);
  std::fflush(stderr);
  (void)::_setmode(::_fileno(stdout), _O_BINARY);
  (void)::_setmode(::_fileno(stderr), _O_BINARY);
}

std::size_t ReadStandardInput(char* buffer, std::size_t size) {
  DWORD n = 0;
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, wanted, &n, nullptr)) return 0;
  return n;
}

// A pipe tells how many bytes wait in it (and fails once its writer has gone, which counts
// as the end); a file can always be read.
bool StandardInputWaiting() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  switch (::GetFileType(input)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return true;
      return available > 0;
    }
    case FILE_TYPE_DISK: return true;
    default: return false;
  }
}

bool SameHostPath(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

void UseBinaryStandardInput() { (void)::_setmode(::_fileno(stdin), _O_BINARY); }

std::string_view HostPathDelimiters() { return "\\/:"; }

std::string ExecutableName(std::string_view base) { return std::string(base) + ".exe"; }

std::optional<std::string> FullPath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::vector<char> buffer(MAX_PATH + 1);
  DWORD n =
      ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  }
  if (n == 0 || n >= buffer.size()) return std::nullopt;
  std::string full(buffer.data(), n);
  if (::GetFileAttributesA(full.c_str()) == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return full;
}

std::optional<std::string> MakeTemporaryDirectory(const std::string& prefix) {
  char base[MAX_PATH + 1];
  const DWORD n = ::GetTempPathA(sizeof base, base);
  if (n == 0 || n >= sizeof base) return std::nullopt;
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string directory = std::string(base, n) + prefix +
                                  std::to_string(::GetCurrentProcessId()) + "-" +
                                  std::to_string(::GetTickCount() + attempt);
    if (::CreateDirectoryA(directory.c_str(), nullptr)) return directory;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

// Read-only attributes are cleared first, so that nothing a test or a script protected
// stays behind.
void RemoveTree(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    ::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::DeleteFileA(path.c_str());
    return;
  }
  WIN32_FIND_DATAA entry{};
  const HANDLE search = ::FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name != "." && name != "..") RemoveTree(path + "\\" + name);
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
  }
  ::RemoveDirectoryA(path.c_str());
}

std::optional<int> RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              std::string& problem, const std::vector<std::string>& environment) {
  std::string commandLine = QuoteArgument(program);
  for (const std::string& argument : arguments) commandLine += " " + QuoteArgument(argument);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The program inherits the caller's variables: those of [environment] are set for the
  // start and given back their old values after it.
  struct Kept {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<Kept> kept;
  for (const std::string& variable : environment) {
    const size_t cut = variable.find('=');
    Kept old{variable.substr(0, cut), std::nullopt};
    const DWORD size = ::GetEnvironmentVariableA(old.name.c_str(), nullptr, 0);
    if (size > 0) {
      std::string value(size, '\0');
      value.resize(::GetEnvironmentVariableA(old.name.c_str(), value.data(), size));
      old.value = value;
    }
    ::SetEnvironmentVariableA(old.name.c_str(), variable.c_str() + cut + 1);
    kept.push_back(std::move(old));
  }
  const bool started = ::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &process) != 0;
  const DWORD error = ::GetLastError();
  for (const Kept& old : kept)
    ::SetEnvironmentVariableA(old.name.c_str(), old.value ? old.value->c_str() : nullptr);
  if (!started) {
    problem = "system error " + std::to_string(error);
    return std::nullopt;
  }
  ::CloseHandle(process.hThread);
  ::SetConsoleCtrlHandler(OutlastInterrupt, TRUE);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::SetConsoleCtrlHandler(OutlastInterrupt, FALSE);
  DWORD status = 0;
  const bool known = ::GetExitCodeProcess(process.hProcess, &status) != 0;
  ::CloseHandle(process.hProcess);
  if (!known) {
    problem = "its exit status cannot be read";
    return std::nullopt;
  }
  return static_cast<int>(status);
}

// The C run-time's copy of the environment, which getenv reads, and the system's, which
// started programs inherit, both take it; the run-time keeps a copy of the text.
void SetEnvironmentEntry(const std::string& name, const std::string& value) {
  ::_putenv((name + "=" + value).c_str());
}

std::optional<std::string> ReadHostFile(const std::string& path, std::string& problem) {
  const HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    problem = Reason(::GetLastError());
    return std::nullopt;
  }
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  for (;;) {
    if (!::ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      problem = Reason(::GetLastError());
      ::CloseHandle(file);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, n);
  }
  ::CloseHandle(file);
  return bytes;
}

bool MakeDirectories(const std::string& path, std::string& problem) {
  // Each directory part in turn; a drive ("C:") or the start of a share is no directory to
  // make.
  for (size_t end = path.find_first_not_of("\\/"); end != std::string::npos;) {
    end = path.find_first_of("\\/", end);
    const std::string directory = path.substr(0, end);
    const bool drive = directory.size() == 2 && directory[1] == ':';
    if (!drive && !IsDirectory(directory) && !::CreateDirectoryA(directory.c_str(), nullptr)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_ALREADY_EXISTS || !IsDirectory(directory)) {
        problem =
            directory + ": " + Reason(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
        return false;
      }
    }
    if (end != std::string::npos) end = path.find_first_not_of("\\/", end);
  }
  return true;
}

// A running program cannot be replaced on Windows, but it can be renamed: it is moved to
// [path].old first, which goes once it has ended.
bool WriteFileByRename(const std::string& path, std::string_view bytes, bool,
                       std::string& problem) {
  const std::string old = path + ".old";
  ::DeleteFileA(old.c_str());
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 1000 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary =
        path + ".zrtool-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt);
    file = ::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) {
    problem = Reason(::GetLastError());
    return false;
  }
  for (size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD n = 0;
    if (!::WriteFile(file, bytes.data() + done, chunk, &n, nullptr) || n == 0) {
      problem = Reason(::GetLastError());
      ::CloseHandle(file);
      ::DeleteFileA(temporary.c_str());
      return false;
    }
    done += n;
  }
  ::FlushFileBuffers(file);
  ::CloseHandle(file);
  constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (::MoveFileExA(temporary.c_str(), path.c_str(), kReplace)) return true;
  DWORD error = ::GetLastError();
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
      ::MoveFileExA(path.c_str(), old.c_str(), kReplace)) {
    if (::MoveFileExA(temporary.c_str(), path.c_str(), kReplace)) {
      ::DeleteFileA(old.c_str());
      return true;
    }
    error = ::GetLastError();
    ::MoveFileExA(old.c_str(), path.c_str(), kReplace);
  }
  problem = Reason(error);
  ::DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace zr
