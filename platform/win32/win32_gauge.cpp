// The gauge's painting: drawn in one piece off screen, so that a gauge set many times a
// second does not flicker. The text is black over the white part and white over the bar.
#include "platform/win32/win32_gauge.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace zr {

namespace {

// The gauge keeps its value in its window's user data.
int StoredValue(HWND gauge) { return static_cast<int>(GetWindowLongPtrA(gauge, GWLP_USERDATA)); }

void Paint(HWND gauge, HDC target) {
  RECT outer{};
  GetClientRect(gauge, &outer);
  const int width = outer.right, height = outer.bottom;
  if (width <= 0 || height <= 0) return;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP canvas = CreateCompatibleBitmap(target, width, height);
  if (dc == nullptr || canvas == nullptr) {
    if (canvas != nullptr) DeleteObject(canvas);
    if (dc != nullptr) DeleteDC(dc);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(dc, canvas);
  HGDIOBJ oldFont =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(gauge, WM_GETFONT, 0, 0)));
  auto* black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  auto* white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));

  FillRect(dc, &outer, black);
  RECT inner{1, 1, width - 1, height - 1};
  if (inner.right > inner.left && inner.bottom > inner.top) {
    FillRect(dc, &inner, white);
    const int value = StoredValue(gauge);
    const int filled =
        static_cast<int>(static_cast<std::int64_t>(inner.right - inner.left) * value / 100);
    const RECT bar{inner.left, inner.top, inner.left + filled, inner.bottom};
    FillRect(dc, &bar, black);

    const std::string text = std::to_string(value) + "%";
    SetBkMode(dc, TRANSPARENT);
    constexpr UINT kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    HRGN clip = CreateRectRgnIndirect(&inner);
    SelectClipRgn(dc, clip);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner, kCentred);
    if (filled > 0) {
      SetRectRgn(clip, bar.left, bar.top, bar.right, bar.bottom);
      SelectClipRgn(dc, clip);
      SetTextColor(dc, RGB(255, 255, 255));
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner, kCentred);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
  }
  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(dc);
}

LRESULT CALLBACK GaugeProc(HWND gauge, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      SetPropA(gauge, "ZrGaugeFont", reinterpret_cast<HANDLE>(wParam));
      if (LOWORD(lParam) != 0) InvalidateRect(gauge, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropA(gauge, "ZrGaugeFont"));
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(gauge, &paint);
      Paint(gauge, dc);
      EndPaint(gauge, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(gauge, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SIZE: InvalidateRect(gauge, nullptr, FALSE); return 0;
    case WM_NCDESTROY: RemovePropA(gauge, "ZrGaugeFont"); break;
    default: break;
  }
  return DefWindowProcA(gauge, message, wParam, lParam);
}

}  // namespace

void RegisterGaugeClass(HINSTANCE instance) {
  WNDCLASSEXA type{};
  if (GetClassInfoExA(instance, kGaugeClass, &type)) return;
  type.cbSize = sizeof type;
  type.lpfnWndProc = GaugeProc;
  type.hInstance = instance;
  type.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  type.lpszClassName = kGaugeClass;
  RegisterClassExA(&type);
}

void SetGaugeValue(HWND gauge, int value) {
  const int kept = std::clamp(value, 0, 100);
  if (kept == StoredValue(gauge)) return;
  SetWindowLongPtrA(gauge, GWLP_USERDATA, kept);
  InvalidateRect(gauge, nullptr, FALSE);
  // The window is painted with it, every control that is waiting to be painted included:
  // what a run changed before the gauge shows beside it. Paint messages only: no input is
  // taken.
  HWND window = GetParent(gauge);
  RedrawWindow(window != nullptr ? window : gauge, nullptr, nullptr,
               RDW_UPDATENOW | RDW_ALLCHILDREN);
}

int GaugeValue(HWND gauge) { return StoredValue(gauge); }

}  // namespace zr
