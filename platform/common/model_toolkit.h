// The part of every toolkit that the window model answers alone: the window's place,
// caption, visibility and cursor, the controls' making, naming, lifetime and focus, the
// guard around a click, the end of the program, and the window made again in another
// toolkit. Each toolkit adds the views of its controls, its boxes and prompts, and its event
// loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/window_model.h"
#include "platform/toolkit.h"

namespace zr {

class ModelToolkit : public Toolkit {
 public:
  // A new control of [kind] in the model, shown through the view that MakeView gives it.
  Control& CreateControl(ControlKind kind) final;
  // Every control of a model toolkit is one of its model's.
  void SetControlName(Control& control, const std::string& name) final;
  void DestroyControl(Control& control) final { model_->Destroy(control); }
  void FocusControl(Control& control) final { model_->Focus(control); }
  std::vector<Control*> Controls() const final { return model_->Controls(); }

  WindowState Window() const final { return model_->State(); }
  void SetWindowTop(std::int32_t top) final { model_->SetEdge(&Bounds::top, top); }
  void SetWindowLeft(std::int32_t left) final { model_->SetEdge(&Bounds::left, left); }
  // The script sets the outer size: from then on the window follows it.
  void SetWindowWidth(std::int32_t width) final {
    widthAsked_ = true;
    model_->SetEdge(&Bounds::width, width);
  }
  void SetWindowHeight(std::int32_t height) final {
    heightAsked_ = true;
    model_->SetEdge(&Bounds::height, height);
  }
  void SetWindowCaption(const std::string& caption) final { model_->SetCaption(caption); }
  void SetWindowVisible(bool visible) final { model_->SetVisible(visible); }
  void SetWaitCursor(bool wait) final { model_->SetWaitCursor(wait); }

  void SetClickHandler(std::function<void(Control&)> handler) final { click_ = std::move(handler); }
  // Runs the toolkit's own loop unless the program has ended already; the status that
  // EndProgram asked for, else the loop's own.
  int RunEventLoop() final;
  // The first call counts: it ends the toolkit's loop with [status]; later ones do nothing.
  void EndProgram(int status) final;
  // Handles the pending events; a program that ended meanwhile (the user closed the
  // window) ends the waiting run with ProgramEnd.
  void ProcessPendingEvents() final;

  // A click on [button]: its run, unless the program is ending or a run is going on (a
  // click during a run does nothing). Nothing thrown leaves it: a ProgramEnd ends the
  // program with its status, anything else with status 1.
  void Click(Control& button);
  // The button whose click is running, if any.
  const Control* Clicking() const { return clicking_; }
  // Whether a click's run is going on.
  bool Running() const { return running_; }
  // The status asked for by EndProgram, once it has been called.
  std::optional<int> EndStatus() const {
    return ended_ ? std::optional<int>(endStatus_) : std::nullopt;
  }
  // The window and its controls.
  WindowModel& Model() { return *model_; }

  // Makes the window as it stands here again in [to], a new window of another toolkit: its
  // caption, place and the outer size the script set, then every control in the order of
  // creation with its line, name, place, texts, items, selection, tick, progress, picture,
  // visibility and enabled state, and the focus. What [to] refuses (a picture it cannot
  // draw) is left out and told in the messages returned.
  std::vector<std::string> MirrorInto(Toolkit& to) const;

 protected:
  // The view that shows [model] as a real widget, or nothing for a toolkit without a display.
  virtual std::unique_ptr<ControlView> MakeView(ControlModel& model) = 0;
  // Handles events until EndEvents is called; the status the loop itself ended with.
  virtual int RunEvents() = 0;
  // Hides the window and ends every event loop that is running, the outer one with [status].
  virtual void EndEvents(int status) = 0;
  // Handles the events that are pending, then returns.
  virtual void HandlePendingEvents() = 0;

  // The window and its controls; a toolkit makes it once it can show them, and may end it
  // before its own widgets go.
  std::unique_ptr<WindowModel> model_;
  // Whether the script has set the outer width and height; until then the client area keeps
  // its initial size.
  bool widthAsked_ = false;
  bool heightAsked_ = false;

 private:
  // What a click on a button runs.
  std::function<void(Control&)> click_;
  bool running_ = false;
  const Control* clicking_ = nullptr;
  bool ended_ = false;
  int endStatus_ = 0;
};

}  // namespace zr
