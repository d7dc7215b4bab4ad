// The scratch directory that a fuzzer owns, and file and ini-file services that never
// reach outside it: the scripts a fuzzer makes up delete, rename and write files for real.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/inifiles.h"
#include "platform/posix/posix_platform.h"

namespace zr::fuzz {

// The fuzzer's own scratch directory, made empty on first use under $TMPDIR (else /dev/shm,
// else /tmp) and entered. The process ends with a message when it cannot be made, or when
// the directory it is in afterwards is not that directory: the fuzzer never runs elsewhere.
const std::string& Scratch();
// Removes everything inside the scratch directory and enters it again.
void EmptyScratch();
// Whether [path], taken from the current directory with "\" as "/" and "." and ".."
// resolved, names the scratch directory or something inside it. Scripts can make no
// symbolic links, so the names alone decide.
bool InsideScratch(std::string_view path);

// The file services of the platform, refusing every name outside the scratch directory as
// the platform refuses a name it may not touch.
class GuardedFiles : public Files {
 public:
  std::string_view PathDelimiters() const override { return files_.PathDelimiters(); }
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
  std::string CurrentDirectory() override { return files_.CurrentDirectory(); }
  // The scratch directory's "system" directory.
  std::string SystemDirectory() override;
  // The platform's place, inside the scratch directory's "system" directory.
  RelaunchPlace RelaunchPlaceFor(const std::string& name) override {
    return files_.RelaunchPlaceFor(name);
  }

 private:
  PosixFiles files_;
};

// The platform's ini-file service over GuardedFiles, refusing files outside the scratch
// directory: a read gives the fallback, a write is refused.
class GuardedIniFiles : public IniFiles {
 public:
  explicit GuardedIniFiles(GuardedFiles& files) : files_(files), ini_(files) {}
  std::string Read(const std::string& file, const std::string& section, const std::string& key,
                   const std::string& fallback) override;
  void Write(const std::string& file, const std::string& section, const std::string& key,
             const std::string& value) override;

 private:
  // The file that ini-file name [file] refers to.
  std::string PathOf(const std::string& file);
  GuardedFiles& files_;
  PosixIniFiles ini_;
};

}  // namespace zr::fuzz
