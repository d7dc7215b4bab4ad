// The Windows API as the platform layer includes it: ANSI names only, nothing rarely used,
// and without the macros that would rename the system's own operations of the same names
// (DeleteFile, CopyFile, CreateDirectory, RemoveDirectory, MessageBox ...).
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
