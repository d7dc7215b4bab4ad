// The Qt 6 Widgets toolkit of the runtime.
#pragma once

#include <memory>

#include "platform/toolkit.h"

namespace zr {

// Initialises Qt with the program's arguments and creates the hidden dialog window.
std::unique_ptr<Toolkit> CreateQtToolkit(int& argc, char** argv);

}  // namespace zr
