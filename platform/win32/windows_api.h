// The Windows API as the platform layer includes it: ANSI names only, nothing rarely used,
// and without the macros that would rename the system's own operations of the same names
// (DeleteFile, CopyFile, CreateDirectory, RemoveDirectory, MessageBox ...); and a window's
// text as a string.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef GetCurrentDirectory
#undef MessageBox
#undef RemoveDirectory
#undef SetCurrentDirectory

#include <algorithm>
#include <cstddef>
#include <string>

namespace zr {

// The text of [window] as the system holds it, whatever its length.
inline std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

}  // namespace zr
