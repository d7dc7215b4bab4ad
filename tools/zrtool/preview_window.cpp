// The preview's window program: the runtime's start on the Qt toolkit (the script's
// directory made current, the first run, the window shown), watched by the preview. The
// script's controls are told by the keyword of their control lines, from the table of
// command words.
#include "tools/zrtool/preview_window.h"

#include <iostream>
#include <string_view>

#include "platform/host.h"
#include "platform/qt/qt_toolkit.h"
#include "run/commands.h"
#include "run/program.h"

namespace zr {

namespace {

char kProgramName[] = "zrtool";
char* kArguments[] = {kProgramName, nullptr};
int kArgumentCount = 1;

std::string WhereMade(const Control& control, const std::string& script) {
  return script + ":" + std::to_string(control.CreationLine());
}

}  // namespace

std::string DescribeControl(const Control& control, const std::string& script) {
  std::string text(KindWord(control.Kind()));
  text += ' ';
  text += control.Name().empty() ? "(no name)" : control.Name();
  if (control.CreationLine() > 0) text += "   " + WhereMade(control, script);
  return text;
}

PreviewWindow::PreviewWindow(const std::string& script, const std::string& placeFile,
                             std::ostream& jumps)
    : script_(script),
      jumps_(jumps),
      ini_(files_),
      process_(kArgumentCount, kArguments),
      toolkit_(CreateQtToolkit(kArgumentCount, kArguments, files_)),
      preview_(std::make_unique<QtPreview>(
          "zr preview: " + script, placeFile,
          PreviewHooks{[this](const Control& control) { return DescribeControl(control, script_); },
                       [this](const Control& control) {
                         if (control.CreationLine() <= 0) return;
                         jumps_ << WhereMade(control, script_) << std::endl;
                       }})),
      platform_(
          std::make_unique<Platform>(Platform{files_, ini_, shell_, process_, clock_, *toolkit_})) {
  preview_->Watch(*toolkit_);
}

// The interpreter goes before the toolkit whose controls it refers to, the preview before
// the toolkit whose window it watches and whose Qt it uses.
PreviewWindow::~PreviewWindow() {
  interpreter_.reset();
  platform_.reset();
  preview_.reset();
  toolkit_.reset();
}

// The script is found by its full path, as the runtime finds its own; a script that is gone
// fails to load as the runtime's would, with its box.
std::optional<int> PreviewWindow::Start() {
  preview_->Begin();
  const std::string full = FullPath(script_).value_or(script_);
  interpreter_ = std::make_unique<Interpreter>(*platform_, ScriptSource{full, false, false});
  const std::optional<int> ended = StartProgram(*interpreter_, StartupKind::Runner);
  if (!ended) preview_->Shown();
  return ended;
}

int PreviewWindow::Run() {
  std::optional<int> status = Start();
  if (!status) status = toolkit_->RunEventLoop();
  if (preview_->Closed()) return 0;
  return preview_->WaitAfterEnd(*status);
}

int RunPreviewWindow(const std::string& script, const std::string& placeFile) {
  QuietPlatformNotes();
  PreviewWindow window(script, placeFile, std::cout);
  std::string line;
  while (line != "begin")
    if (!std::getline(std::cin, line)) return 0;
  return window.Run();
}

}  // namespace zr
