// A small program for the launch tests: it records its process id, its parent's id, its
// working directory and its arguments in the file named by ZR_RECORD_FILE, each text ended
// by a NUL byte, and then, when ZR_RECORD_LINGER names a number of seconds, stays that long.
// On Windows the window mode it was asked to show first follows, as its number.
#ifdef _WIN32
#include "platform/win32/windows_api.h"
// windows_api.h first: the snapshot functions need the declarations of windows.h.
#include <tlhelp32.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#ifdef _WIN32
unsigned long OwnId() { return ::GetCurrentProcessId(); }

unsigned long ParentId() {
  unsigned long parent = 0;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return parent;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (bool more = ::Process32First(snapshot, &entry); more;
       more = ::Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == OwnId()) parent = entry.th32ParentProcessID;
  }
  ::CloseHandle(snapshot);
  return parent;
}

std::string WorkingDirectory() {
  char directory[MAX_PATH + 1];
  const DWORD n = ::GetCurrentDirectoryA(sizeof directory, directory);
  return n > 0 && n < sizeof directory ? std::string(directory, n) : "?";
}

void Linger(int seconds) { ::Sleep(static_cast<DWORD>(seconds) * 1000); }

// The window mode of the start request, or "-" when none was given.
std::string ShowMode() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoA(&startup);
  if ((startup.dwFlags & STARTF_USESHOWWINDOW) == 0) return "-";
  return std::to_string(startup.wShowWindow);
}
#else
unsigned long OwnId() { return static_cast<unsigned long>(::getpid()); }
unsigned long ParentId() { return static_cast<unsigned long>(::getppid()); }

std::string WorkingDirectory() {
  char directory[4096];
  return ::getcwd(directory, sizeof directory) != nullptr ? directory : "?";
}

void Linger(int seconds) { ::sleep(static_cast<unsigned>(seconds)); }
#endif

}  // namespace

int main(int argc, char** argv) {
  const char* record = std::getenv("ZR_RECORD_FILE");
  if (record == nullptr) return 2;
  std::string text = std::to_string(OwnId()) + '\0' + std::to_string(ParentId()) + '\0';
  text += WorkingDirectory();
  text += '\0';
  for (int i = 1; i < argc; ++i) {
    text += argv[i];
    text += '\0';
  }
#ifdef _WIN32
  text += "show=" + ShowMode();
  text += '\0';
#endif
  // Written beside the record and renamed into place, so a reader sees all of it or nothing.
  const std::string partial = std::string(record) + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) return 2;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written || std::rename(partial.c_str(), record) != 0) return 2;
  if (const char* linger = std::getenv("ZR_RECORD_LINGER")) Linger(std::atoi(linger));
  return 0;
}
