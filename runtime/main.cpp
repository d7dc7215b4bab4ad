// zr: the runtime that end users start. It finds its script beside itself.
#include <iostream>
#include <memory>

#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "run/program.h"
#include "startup/script.h"
#ifdef ZR_HEADLESS_RUNTIME
#include "platform/headless/headless_toolkit.h"
#include "platform/host.h"
#elif defined(_WIN32)
#include "platform/win32/win32_toolkit.h"
#else
#include "platform/qt/qt_toolkit.h"
#endif

// The runtime's mark (RuntimeMark()), by which zrtool pack knows a runtime it may copy.
extern const volatile char kZrRuntimeMark[];
[[gnu::used]] const volatile char kZrRuntimeMark[] = "\xA7ZR RUNTIME\xA7";

int main(int argc, char** argv) {
  zr::NativeFiles files;
  zr::NativeIniFiles ini(files);
  zr::NativeProcess process(argc, argv);
  zr::NativeClock clock;
  std::unique_ptr<zr::Toolkit> toolkit;
  // A toolkit that cannot make its window (a Windows session without a desktop) leaves no
  // box to show the reason in: the reason goes to standard error, and the program ends.
  try {
#ifdef ZR_HEADLESS_RUNTIME
    zr::UseBinaryStandardStreams();
    toolkit = std::make_unique<zr::HeadlessToolkit>(std::cout, std::cerr, files);
#elif defined(_WIN32)
    toolkit = zr::CreateWin32Toolkit(files);
#else
    toolkit = zr::CreateQtToolkit(argc, argv, files);
#endif
  } catch (const zr::PlatformError& error) {
    std::cerr << "zr: cannot make the window: " << error.Message() << "\n";
    return 1;
  }
  // Even without a display the runtime really starts programs: its start-up sequence hands
  // over to the copies it writes.
  zr::NativeShell shell;
  zr::Platform platform{files, ini, shell, process, clock, *toolkit};
  zr::Interpreter in(platform, zr::ScriptSource{zr::ScriptFileFor(process.ExecutablePath(),
                                                                  files.PathDelimiters()),
                                                true, true});
  return zr::RunProgram(in);
}
