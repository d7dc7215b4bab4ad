// The process services on Windows and the clocks: the executable's path by
// GetModuleFileNameA, the relaunch flag in the DOS header of the image as loaded, the tick
// by GetTickCount and the local time by GetLocalTime.
#include <vector>

#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace zr {

Win32Process::Win32Process(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

std::string Win32Process::ExecutablePath() {
  std::vector<char> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// The field of the DOS header for the bytes on the last page: the linker writes a non-zero
// value there, and `zrtool pack --no-relaunch` zeroes it in the file.
unsigned char Win32Process::RelaunchFlag() {
  const auto* image = reinterpret_cast<const volatile unsigned char*>(::GetModuleHandleA(nullptr));
  return image[2];
}

// The region that holds a local variable of this thread is its stack: the system reserves it
// whole when the thread starts and commits it downwards as it grows, keeping a guard page
// below what is committed. The limit stays a few pages above the region's start, which the
// system needs to report an overflow.
std::uintptr_t Win32Process::StackLimit() {
  MEMORY_BASIC_INFORMATION region{};
  const volatile char here = 0;
  if (::VirtualQuery(const_cast<const char*>(&here), &region, sizeof region) == 0) return 0;
  constexpr std::uintptr_t kSystemReserve = 16 * 1024;
  return reinterpret_cast<std::uintptr_t>(region.AllocationBase) + kSystemReserve;
}

std::uint64_t Win32Clock::TickMilliseconds() {
  const std::uint32_t now = ::GetTickCount();
  if (now < last_) wraps_ += std::uint64_t{1} << 32;
  last_ = now;
  return wraps_ + now;
}

LocalTime Win32Clock::Now() {
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  return LocalTime{local.wYear, local.wMonth,  local.wDay,
                   local.wHour, local.wMinute, local.wSecond};
}

}  // namespace zr
