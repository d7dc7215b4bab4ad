// The Qt 6 Widgets toolkit of the runtime: the dialog window "zr" of class Tzr with real
// widgets for its controls, the modal boxes and prompts, and Qt's event loop.
#pragma once

#include <memory>

#include "platform/files.h"
#include "platform/toolkit.h"

namespace zr {

// Starts Qt with the program's arguments unless a QApplication already exists (which then
// stays its creator's), and creates the hidden dialog window. Pictures are read through
// [files].
std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv, Files& files);

}  // namespace zr
