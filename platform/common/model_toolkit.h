// The part of every toolkit that the window model answers alone: the window's place,
// caption, visibility and cursor, the controls' lifetime and focus, and the click handler.
// Each toolkit adds how controls are made and named, its boxes and prompts, and its events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/window_model.h"
#include "platform/toolkit.h"

namespace zr {

class ModelToolkit : public Toolkit {
 public:
  void DestroyControl(Control& control) override { model_->Destroy(control); }
  void FocusControl(Control& control) override { model_->Focus(control); }
  std::vector<Control*> Controls() const override { return model_->Controls(); }

  WindowState Window() const override { return model_->State(); }
  void SetWindowTop(std::int32_t top) override { model_->SetEdge(&Bounds::top, top); }
  void SetWindowLeft(std::int32_t left) override { model_->SetEdge(&Bounds::left, left); }
  // The script sets the outer size: from then on the window follows it.
  void SetWindowWidth(std::int32_t width) override {
    widthAsked_ = true;
    model_->SetEdge(&Bounds::width, width);
  }
  void SetWindowHeight(std::int32_t height) override {
    heightAsked_ = true;
    model_->SetEdge(&Bounds::height, height);
  }
  void SetWindowCaption(const std::string& caption) override { model_->SetCaption(caption); }
  void SetWindowVisible(bool visible) override { model_->SetVisible(visible); }
  void SetWaitCursor(bool wait) override { model_->SetWaitCursor(wait); }

  void SetClickHandler(std::function<void(Control&)> handler) override {
    click_ = std::move(handler);
  }

 protected:
  // The window and its controls; a toolkit makes it once it can show them, and may end it
  // before its own widgets go.
  std::unique_ptr<WindowModel> model_;
  // What a click on a button runs.
  std::function<void(Control&)> click_;
  // Whether the script has set the outer width and height; until then the client area keeps
  // its initial size.
  bool widthAsked_ = false;
  bool heightAsked_ = false;
};

}  // namespace zr
