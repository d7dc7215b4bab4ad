// The progress gauge as a window class of its own: a horizontal black bar on white inside a
// single black border, with the percentage written in it as a whole number followed by "%".
#pragma once

#include "platform/win32/windows_api.h"

namespace zr {

// The name of the gauge's window class.
inline constexpr char kGaugeClass[] = "ZrGauge";

// Registers the gauge's class for [instance] once; later calls do nothing.
void RegisterGaugeClass(HINSTANCE instance);
// Sets the percentage that the gauge [gauge] shows (kept within 0 to 100) and repaints it at
// once, with every control of its window that waits to be painted, without handling any
// other event.
void SetGaugeValue(HWND gauge, int value);
// The percentage that [gauge] shows.
int GaugeValue(HWND gauge);

}  // namespace zr
