// What every toolkit does alike around its model: making and naming controls, the guard
// around a click, and the end of the program.
#include "platform/common/model_toolkit.h"

#include "platform/common/flag_scope.h"
#include "platform/platform_error.h"

namespace zr {

Control& ModelToolkit::CreateControl(ControlKind kind) {
  ControlModel& model = model_->Create(kind);
  if (std::unique_ptr<ControlView> view = MakeView(model)) model.SetView(std::move(view));
  return model;
}

void ModelToolkit::SetControlName(Control& control, const std::string& name) {
  if (ControlModel* model = model_->ModelOf(control)) model_->SetName(*model, name);
}

int ModelToolkit::RunEventLoop() {
  if (ended_) return endStatus_;
  const int status = RunEvents();
  return ended_ ? endStatus_ : status;
}

// A click that is still queued finds the program ending and runs nothing.
void ModelToolkit::EndProgram(int status) {
  if (ended_) return;
  ended_ = true;
  endStatus_ = status;
  EndEvents(status);
}

void ModelToolkit::ProcessPendingEvents() {
  HandlePendingEvents();
  if (ended_) throw ProgramEnd{endStatus_};
}

// The run's own errors are shown by the run; what still comes out of it must not pass
// through the toolkit's event handling, which calls the click.
void ModelToolkit::Click(Control& button) {
  if (ended_ || running_ || !click_) return;
  FlagScope running(running_);
  struct Clicking {
    const Control*& at;
    ~Clicking() { at = nullptr; }
  } clicking{clicking_};
  clicking_ = &button;
  try {
    click_(button);
  } catch (const ProgramEnd& end) {
    EndProgram(end.status);
  } catch (...) {
    EndProgram(1);
  }
}

}  // namespace zr
