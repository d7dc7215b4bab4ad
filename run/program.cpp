// The program entry: the start-up sequence and the first run as one step of RunStep, then
// the window shown and the event loop.
#include "run/program.h"

#include <string>

#include "interpreter/errors.h"
#include "run/run.h"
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
  bool handedOver = false;
  const std::optional<int> ended = RunStep(in, RunPlace::StartUp, [&] {
    if (kind == StartupKind::Runtime) {
      handedOver = StartupSequence(in);
      if (handedOver) return;
    } else {
      MakeScriptDirectoryCurrent(in);
    }
    toolkit.SetClickHandler([&in](Control& button) { ButtonClick(in, button); });
    Start(in, "");
  });
  if (handedOver) return 0;
  if (ended) return ended;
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
