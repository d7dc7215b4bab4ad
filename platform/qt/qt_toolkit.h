// The Qt 6 Widgets toolkit of the runtime: the dialog window "zr" of class Tzr with real
// widgets for its controls, the modal boxes and prompts, and Qt's event loop.
#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/toolkit.h"

class QWidget;

namespace zr {

// Starts Qt with the program's arguments unless a QApplication already exists (which then
// stays its creator's), and creates the hidden dialog window. Pictures are read through
// [files].
std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv, Files& files);

// From now on Qt's notes that say nothing to a script's author (the offscreen platform's
// window-manager requests that it cannot carry out, the runtime directory it makes up) stay
// off the standard error; every other message still reaches it.
void QuietPlatformNotes();

// The dialog window of [toolkit] when it is a Qt toolkit, else nullptr.
QWidget* QtDialogWindow(const Toolkit& toolkit);
// The widget of [control] when it stands on a Qt toolkit's window, else nullptr.
QWidget* QtControlWidget(const Control& control);

}  // namespace zr
