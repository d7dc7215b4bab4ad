// The program entry. Errors at start-up and in the first run end the program here: a
// platform error with the "Application Error" box and status 1.
#include "startup/program.h"

#include <new>
#include <string>

#include "interpreter/run.h"
#include "platform/errors.h"
#include "startup/startup.h"

namespace zr {

namespace {

void MakeScriptDirectoryCurrent(Interpreter& in) {
  const std::string& script = in.source.scriptFile;
  const size_t cut = script.find_last_of(in.platform.files.PathDelimiters());
  if (cut != std::string::npos) in.platform.files.ChangeDirectory(script.substr(0, cut + 1));
}

}  // namespace

std::optional<int> StartProgram(Interpreter& in, StartupKind kind) {
  Toolkit& toolkit = in.platform.toolkit;
  try {
    if (kind == StartupKind::Runtime) {
      if (StartupSequence(in)) return 0;
    } else {
      MakeScriptDirectoryCurrent(in);
    }
    toolkit.SetClickHandler([&in](Control& button) { ButtonClick(in, button); });
    Start(in, "");
  } catch (const PlatformError& error) {
    toolkit.ShowApplicationError(error.Message());
    return 1;
  } catch (const std::bad_alloc&) {
    toolkit.ShowApplicationError("Out of memory");
    return 1;
  } catch (const std::exception& error) {
    toolkit.ShowApplicationError(error.what());
    return 1;
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  // After the first run the window is always visible, whatever the run did with it.
  toolkit.SetWindowVisible(false);
  toolkit.ShowWindowInFront();
  return std::nullopt;
}

int RunProgram(Interpreter& in) {
  if (const std::optional<int> status = StartProgram(in, StartupKind::Runtime)) return *status;
  return in.platform.toolkit.RunEventLoop();
}

}  // namespace zr
