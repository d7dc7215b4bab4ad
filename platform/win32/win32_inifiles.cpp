// The ini-file (private profile) service on Windows: the system's own, through
// GetPrivateProfileStringA and WritePrivateProfileStringA. A name without a directory part
// refers, by the system's rule, to a file in the Windows directory.
#include <string>
#include <string_view>

#include "platform/platform_error.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace zr {

namespace {

// The reading buffer holds 1024 bytes with its zero: a value of at most 1023 characters.
constexpr DWORD kReadBuffer = 1024;

// [text] up to its first CR, LF or zero byte: a line of the file holds no line break, and
// the system takes zero-terminated texts.
std::string OneLine(std::string_view text) {
  const size_t cut = text.find_first_of(std::string_view("\r\n\0", 3));
  return std::string(cut == std::string_view::npos ? text : text.substr(0, cut));
}

bool IsBlankOnly(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

// Without a file, a section or a key there is nothing to look up: the fallback is given.
std::string Win32IniFiles::Read(const std::string& file, const std::string& section,
                                const std::string& key, const std::string& fallback) {
  const std::string sectionName = OneLine(section);
  const std::string keyName = OneLine(key);
  const std::string fallbackText = fallback.substr(0, fallback.find('\0'));
  if (file.empty() || file.find('\0') != std::string::npos || IsBlankOnly(sectionName) ||
      IsBlankOnly(keyName))
    return fallbackText.substr(0, kReadBuffer - 1);
  char buffer[kReadBuffer];
  const DWORD n =
      ::GetPrivateProfileStringA(sectionName.c_str(), keyName.c_str(), fallbackText.c_str(), buffer,
                                 kReadBuffer, file.c_str());
  return std::string(buffer, n);
}

// Texts are cut at their first line break: the service keeps one value on one line.
void Win32IniFiles::Write(const std::string& file, const std::string& section,
                          const std::string& key, const std::string& value) {
  const std::string sectionName = OneLine(section);
  const std::string keyName = OneLine(key);
  if (file.empty() || file.find('\0') != std::string::npos || IsBlankOnly(sectionName) ||
      IsBlankOnly(keyName) ||
      !::WritePrivateProfileStringA(sectionName.c_str(), keyName.c_str(), OneLine(value).c_str(),
                                    file.c_str()))
    throw PlatformError("Unable to write to " + file);
}

}  // namespace zr
