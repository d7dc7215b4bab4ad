// The POSIX bodies of the file, ini-file, shell, process and clock services.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/inifiles.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace zr {

// A file name as the system takes it: every "\" becomes "/", so old scripts' relative
// paths work; everything else passes unchanged.
std::string SystemName(const std::string& name);
// The language's error code for the POSIX error [error].
int LanguageErrorCode(int error);
// The platform error for a failed operation with POSIX error [error].
[[noreturn]] void ThrowIoError(int error);

// Opens the file [name] (a name as the system takes it) for reading without waiting for it:
// an open descriptor, or -1 with errno set. What is no regular file (a FIFO, a device, a
// directory) is refused with EACCES.
int OpenRegularFile(const std::string& name);
// Appends the rest of [fd] to [bytes], up to its end whatever size the system reports;
// 0, or the errno of a failed read, or EFBIG once [bytes] would pass kLongestText.
int ReadToEnd(int fd, std::string& bytes);

class PosixFiles : public Files {
 public:
  std::string_view PathDelimiters() const override { return "/\\"; }
  std::string ReadFile(const std::string& path) override;
  void WriteFile(const std::string& path, std::string_view bytes) override;
  void WriteExecutable(const std::string& path, std::string_view bytes) override;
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
  // The system directory, then [name], "/", [name].
  RelaunchPlace RelaunchPlaceFor(const std::string& name) override;
};

// The ini files, one of them kept parsed: the file last read or written, read again only when
// it has changed since.
class PosixIniFiles : public IniFiles {
 public:
  explicit PosixIniFiles(Files& files);
  ~PosixIniFiles() override;
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& fallback) override;
  void Write(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) override;

  struct Stamp;

 private:
  struct Kept;
  // The file at [path] parsed, nullptr when there is none; [readable] is false when it
  // exists but cannot be read.
  const Kept* Parsed(const std::string& path, bool& readable);
  Files& files_;
  std::unique_ptr<Kept> kept_;
  // A file read that changed meanwhile: it serves the one lookup that read it.
  std::unique_ptr<Kept> lastRead_;
};

class PosixShell : public Shell {
 public:
  void Open(const std::string& file, const std::string& parameters, const std::string& directory,
            WindowMode mode) override;
};

// The bytes that stand right before the relaunch flag in the runtime's image; they occur
// once in the executable file, so the packer can find the flag byte behind them.
std::string RelaunchMarker();

class PosixProcess : public Process {
 public:
  PosixProcess(int argc, char** argv);
  std::string ExecutablePath() override;
  std::vector<std::string> Arguments() override { return arguments_; }
  unsigned char RelaunchFlag() override;
  std::uintptr_t StackLimit() override;

 private:
  std::vector<std::string> arguments_;
};

class PosixClock : public Clock {
 public:
  std::uint64_t TickMilliseconds() override;
  LocalTime Now() override;
};

}  // namespace zr
