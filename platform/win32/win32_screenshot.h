// What the dialog window shows, as a picture: its client area with every control painted.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/windows_api.h"

namespace zr {

// The client area of [window] as three bytes a pixel (red, green, blue), row by row from the
// top; [width] and [height] receive its size. Empty when the window has no client area.
std::string CaptureClientArea(HWND window, std::int32_t& width, std::int32_t& height);

}  // namespace zr
