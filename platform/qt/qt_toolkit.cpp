// Placeholder until the Qt toolkit lands: the runtime runs on the headless toolkit.
#include "platform/qt/qt_toolkit.h"

#include <iostream>

#include "platform/headless/headless_toolkit.h"

namespace zr {

std::unique_ptr<Toolkit> CreateQtToolkit(int&, char**) {
  return std::make_unique<HeadlessToolkit>(std::cout, std::cerr);
}

}  // namespace zr
