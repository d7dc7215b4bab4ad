// One body of each platform service, bundled for the system above.
#pragma once

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/inifiles.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/toolkit.h"

namespace zr {

struct Platform {
  Files& files;
  IniFiles& ini;
  Shell& shell;
  Process& process;
  Clock& clock;
  Toolkit& toolkit;
};

}  // namespace zr
