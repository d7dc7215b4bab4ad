// The native Win32 toolkit of the runtime: the dialog window "zr" of class Tzr with the
// system's own controls for its controls, the system's boxes and dialogs, and the message
// loop with the dialog keyboard (Tab, mnemonics, Enter on the focused button).
#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/toolkit.h"
#include "platform/win32/windows_api.h"

namespace zr {

// The name of the dialog window's class.
inline constexpr char kWindowClass[] = "Tzr";

// Creates the hidden dialog window. Pictures are read through [files].
std::unique_ptr<Toolkit> CreateWin32Toolkit(Files& files);

// The system's window of [toolkit]'s dialog window, or nullptr for another toolkit.
HWND Win32DialogWindow(const Toolkit& toolkit);
// The system's window of [control] when it stands on a Win32 toolkit's window, else nullptr.
HWND Win32ControlWindow(const Control& control);

}  // namespace zr
