// The files of a read-only medium where none can be mounted (or, under wine, where none can
// be had at all), for the relaunch tests: a decorator of the platform's own files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/io_errors.h"
#include "platform/files.h"
#include "platform/platform_error.h"

namespace zr::test {

// The files of a read-only medium where none can be mounted: every file in [medium] or
// below it has the read-only attribute and keeps it, and nothing there can be written,
// deleted, renamed or created, as on a read-only medium; everything else is [files]' own.
class ReadOnlyMediumFiles : public Files {
 public:
  ReadOnlyMediumFiles(Files& files, const std::string& medium)
      : files_(files), medium_(std::filesystem::weakly_canonical(medium)) {}

  std::string_view PathDelimiters() const override { return files_.PathDelimiters(); }
  std::string ReadFile(const std::string& path) override { return files_.ReadFile(path); }
  void WriteFile(const std::string& path, std::string_view bytes) override {
    if (OnMedium(path)) throw PlatformError("Cannot create file " + path);
    files_.WriteFile(path, bytes);
  }
  void WriteExecutable(const std::string& path, std::string_view bytes) override {
    if (OnMedium(path)) throw PlatformError("Cannot create file " + path);
    files_.WriteExecutable(path, bytes);
  }
  bool Exists(const std::string& path) override { return files_.Exists(path); }
  std::optional<FoundEntry> FindFirst(const std::string& pattern) override {
    return files_.FindFirst(pattern);
  }
  bool IsReadOnly(const std::string& path) override {
    return (OnMedium(path) && files_.Exists(path)) || files_.IsReadOnly(path);
  }
  void SetReadOnly(const std::string& path, bool readOnly) override {
    if (!OnMedium(path)) files_.SetReadOnly(path, readOnly);
  }
  void DeleteFile(const std::string& path) override {
    Refuse(path);
    files_.DeleteFile(path);
  }
  void RenameFile(const std::string& from, const std::string& to) override {
    Refuse(from);
    Refuse(to);
    files_.RenameFile(from, to);
  }
  void CopyFile(const std::string& source, const std::string& target) override {
    Refuse(target);
    files_.CopyFile(source, target);
  }
  void ChangeDirectory(const std::string& path) override { files_.ChangeDirectory(path); }
  void CreateDirectory(const std::string& path) override {
    Refuse(path);
    files_.CreateDirectory(path);
  }
  void RemoveDirectory(const std::string& path) override {
    Refuse(path);
    files_.RemoveDirectory(path);
  }
  std::string CurrentDirectory() override { return files_.CurrentDirectory(); }
  std::string SystemDirectory() override { return files_.SystemDirectory(); }
  RelaunchPlace RelaunchPlaceFor(const std::string& name) override {
    return files_.RelaunchPlaceFor(name);
  }

 private:
  bool OnMedium(const std::string& path) const {
    std::error_code ignored;
    const std::filesystem::path full =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path), ignored);
    return std::mismatch(medium_.begin(), medium_.end(), full.begin(), full.end()).first ==
           medium_.end();
  }
  // A change on the medium is refused as the system refuses it on a read-only medium.
  void Refuse(const std::string& path) const {
    if (OnMedium(path)) throw PlatformError(IoErrorMessage(kAccessDenied));
  }

  Files& files_;
  std::filesystem::path medium_;
};

}  // namespace zr::test
