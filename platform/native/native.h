// The bodies of the platform services for the system being built for: Windows' own, or
// POSIX's. Program entries, the author's tool and the tests name them through these aliases.
#pragma once

#if defined(_WIN32)
#include "platform/win32/win32_platform.h"
namespace zr {
using NativeFiles = Win32Files;
using NativeIniFiles = Win32IniFiles;
using NativeShell = Win32Shell;
using NativeProcess = Win32Process;
using NativeClock = Win32Clock;
}  // namespace zr
#else
#include "platform/posix/posix_platform.h"
namespace zr {
using NativeFiles = PosixFiles;
using NativeIniFiles = PosixIniFiles;
using NativeShell = PosixShell;
using NativeProcess = PosixProcess;
using NativeClock = PosixClock;
}  // namespace zr
#endif
