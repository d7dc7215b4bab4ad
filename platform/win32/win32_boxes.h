// The modal boxes and prompts on Windows: the system's message box, the input box (a dialog
// built in memory, no resource file), and the system's open and save dialogs.
#pragma once

#include <optional>
#include <string>

#include "platform/toolkit.h"
#include "platform/win32/windows_api.h"

namespace zr {

// The system's message box over [owner] (none: in the middle of the screen, modal for the
// whole program) with [title], [text], the icon [icon] (an MB_ICON value) and [buttons];
// the button pressed, Cancel when the box was closed without one.
BoxResult RunMessageBox(HWND owner, const std::string& title, const std::string& text, UINT icon,
                        BoxButtons buttons);

// The input box over [owner] (none: in the middle of the screen) captioned [caption], with
// [prompt] above a one-line field holding [fallback]. The field's text when the user
// confirms with OK, nothing on Cancel or the frame. A field left as it was gives
// [fallback]'s own bytes.
std::optional<std::string> RunInputBox(HWND owner, const std::string& caption,
                                       const std::string& prompt, const std::string& fallback);

// The filter notation of the file dialogs, pairs of a description and its patterns, all
// separated by "|" ("Text files|*.txt;*.log|All|*.*"), as the system's filter: each
// description and its patterns ended by a NUL, the whole ended by one more. Blanks around
// each part go; a description without patterns filters by itself; an empty description
// shows its patterns; an empty filter shows every file.
std::string SystemFileFilter(const std::string& filter);

// The system's open or save dialog ([kind]) over [owner] with [filter] in the notation
// above, [title], and [fileName] preset when it is not empty; the chosen file's full path,
// or nothing when the user cancelled. The current directory stays as it was.
std::optional<std::string> RunFileDialog(HWND owner, FileDialogKind kind, const std::string& filter,
                                         const std::string& title, const std::string& fileName);

}  // namespace zr
