// The shell's "open" on Windows: ShellExecuteExA with "open", the parameters, the working
// directory and the window mode. The started program is never waited for.
#include <objbase.h>

#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"
// windows_api.h first: shellapi.h needs the declarations of windows.h.
#include <shellapi.h>

namespace zr {

namespace {

int ShowCommand(WindowMode mode) {
  switch (mode) {
    case WindowMode::Hidden: return SW_HIDE;
    case WindowMode::Maximized: return SW_SHOWMAXIMIZED;
    case WindowMode::Minimized: return SW_SHOWMINIMIZED;
    case WindowMode::Normal: break;
  }
  return SW_SHOWNORMAL;
}

// [text] as a zero-terminated text takes it: up to its first NUL byte.
std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

// The shell asks nothing of the user (no error box of its own) and finishes its work before
// it returns, so a program that ends right after the start request still starts the other.
// A file or directory name holding a NUL byte names nothing: nothing is started.
void Win32Shell::Open(const std::string& file, const std::string& parameters,
                      const std::string& directory, WindowMode mode) {
  if (file.find('\0') != std::string::npos || directory.find('\0') != std::string::npos) return;
  static const bool comReady =
      SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  (void)comReady;
  const std::string arguments = UpToNul(parameters);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = nullptr;
  info.lpVerb = "open";
  info.lpFile = file.c_str();
  info.lpParameters = arguments.empty() ? nullptr : arguments.c_str();
  info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
  info.nShow = ShowCommand(mode);
  (void)::ShellExecuteExA(&info);
}

}  // namespace zr
