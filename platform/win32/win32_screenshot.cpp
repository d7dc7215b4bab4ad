// The client area copied from the window's own device context after everything pending has
// been painted, then turned from the system's bottom-up BGR rows into plain RGB rows.
#include "platform/win32/win32_screenshot.h"

namespace zr {

std::string CaptureClientArea(HWND window, std::int32_t& width, std::int32_t& height) {
  width = height = 0;
  RECT client{};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return {};
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const int w = client.right, h = client.bottom;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(window);
  HBITMAP canvas = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  std::string rgb;
  if (canvas != nullptr && memory != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(memory, canvas);
    // The window's own pixels; a window the system cannot copy from draws itself instead.
    if (!BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY))
      PrintWindow(window, memory, PW_CLIENTONLY);
    GdiFlush();
    SelectObject(memory, old);
    rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const auto* pixel = static_cast<const unsigned char*>(bits);
    size_t at = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i, pixel += 4) {
      rgb[at++] = static_cast<char>(pixel[2]);
      rgb[at++] = static_cast<char>(pixel[1]);
      rgb[at++] = static_cast<char>(pixel[0]);
    }
    width = w;
    height = h;
  }
  if (memory != nullptr) DeleteDC(memory);
  if (canvas != nullptr) DeleteObject(canvas);
  ReleaseDC(window, screen);
  return rgb;
}

}  // namespace zr
