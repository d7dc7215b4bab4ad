// The Windows bodies of the file, ini-file, shell, process and clock services, through the
// system's ANSI functions: texts are bytes in the system's 8-bit code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/inifiles.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace zr {

// The platform error for a failed operation with the system's error number [error]: the
// language's text for 2, 3, 4, 5 and 101, `I/O error {error}` for every other number.
[[noreturn]] void ThrowSystemError(unsigned long error);

class Win32Files : public Files {
 public:
  std::string_view PathDelimiters() const override { return "\\:"; }
  std::string ReadFile(const std::string& path) override;
  void WriteFile(const std::string& path, std::string_view bytes) override;
  // WriteFile for a program: Windows knows no execute permission of files, so a program is
  // written as any other file.
  void WriteExecutable(const std::string& path, std::string_view bytes) override {
    WriteFile(path, bytes);
  }
  bool Exists(const std::string& path) override;
  std::optional<FoundEntry> FindFirst(const std::string& pattern) override;
  bool IsReadOnly(const std::string& path) override;
  void SetReadOnly(const std::string& path, bool readOnly) override;
  void DeleteFile(const std::string& path) override;
  void RenameFile(const std::string& from, const std::string& to) override;
  void CopyFile(const std::string& source, const std::string& target) override;
  void ChangeDirectory(const std::string& path) override;
  void CreateDirectory(const std::string& path) override;
  void RemoveDirectory(const std::string& path) override;
  std::string CurrentDirectory() override;
  std::string SystemDirectory() override;
  RelaunchPlace RelaunchPlaceFor(const std::string& name) override;
};

class Win32IniFiles : public IniFiles {
 public:
  explicit Win32IniFiles(Files&) {}
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& fallback) override;
  void Write(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) override;
};

class Win32Shell : public Shell {
 public:
  void Open(const std::string& file, const std::string& parameters, const std::string& directory,
            WindowMode mode) override;
};

class Win32Process : public Process {
 public:
  Win32Process(int argc, char** argv);
  std::string ExecutablePath() override;
  std::vector<std::string> Arguments() override { return arguments_; }
  // Byte 2 of the DOS header of the executable's image as loaded.
  unsigned char RelaunchFlag() override;
  // The lowest address of the calling thread's stack that the thread may grow down to: the
  // start of the stack's reserved region, above the pages the system keeps as its guard.
  std::uintptr_t StackLimit() override;

 private:
  std::vector<std::string> arguments_;
};

class Win32Clock : public Clock {
 public:
  // The system's millisecond tick, carried on past its 32-bit wrap.
  std::uint64_t TickMilliseconds() override;
  LocalTime Now() override;

 private:
  std::uint32_t last_ = 0;
  std::uint64_t wraps_ = 0;
};

}  // namespace zr
