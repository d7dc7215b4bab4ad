// The ini-file (private profile) service: keyed values in sections of a named file.
#pragma once

#include <string>

namespace zr {

class IniFiles {
 public:
  virtual ~IniFiles() = default;
  // The value of [key] in [section] of [file], at most 1023 characters, or [fallback] when
  // the file, section or key is missing.
  virtual std::string Read(const std::string& file, const std::string& section,
                           const std::string& key, const std::string& fallback) = 0;
  // Writes [value] under [key] in [section] of [file], creating what is missing; a refusal
  // is the platform error "Unable to write to {file}".
  virtual void Write(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
};

}  // namespace zr
