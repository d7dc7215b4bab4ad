// The window of one toolkit made again in another: what the headless runner's window holds
// after a run, drawn by a toolkit with a display for a picture of it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/model_toolkit.h"
#include "platform/common/window_model.h"
#include "platform/platform_error.h"

namespace zr {

namespace {

// [copy] takes what [from] shows of its own kind. A combo box's text comes after its items
// and selection, which would otherwise put an item's text in its place.
void MirrorContent(const Control& from, Control& copy) {
  switch (from.Kind()) {
    case ControlKind::Bitmap:
      if (!from.PictureFile().empty()) copy.LoadPicture(from.PictureFile());
      break;
    case ControlKind::Progress: copy.SetProgress(from.Progress()); break;
    case ControlKind::ListBox:
    case ControlKind::Combo:
      copy.SetItems(from.Items());
      copy.SetSelectedIndex(from.SelectedIndex());
      if (from.Kind() == ControlKind::Combo) copy.SetCaption(from.Caption());
      break;
    case ControlKind::Check:
    case ControlKind::Radio:
      copy.SetCaption(from.Caption());
      copy.SetChecked(from.Checked());
      break;
    case ControlKind::Button:
    case ControlKind::Edit:
    case ControlKind::Text: copy.SetCaption(from.Caption()); break;
  }
}

}  // namespace

// The controls are made in the order the script made them, with the steps of a control line
// in their order: name, place, then the kind's own setting. A text label then takes the size
// its caption needs in the other toolkit, as it would there. Radio buttons keep their ticks:
// at most one of them is ticked here, so ticking it again unticks nothing that was ticked.
std::vector<std::string> ModelToolkit::MirrorInto(Toolkit& to) const {
  std::vector<std::string> problems;
  const WindowState& window = model_->State();
  to.SetWindowCaption(window.caption);
  to.SetWindowLeft(window.bounds.left);
  to.SetWindowTop(window.bounds.top);
  if (widthAsked_) to.SetWindowWidth(window.bounds.width);
  if (heightAsked_) to.SetWindowHeight(window.bounds.height);
  to.SetWaitCursor(window.waitCursor);

  Control* focus = nullptr;
  for (const Control* from : model_->Controls()) {
    Control& copy = to.CreateControl(from->Kind());
    copy.SetCreationLine(from->CreationLine());
    try {
      to.SetControlName(copy, from->Name());
      const Bounds place = from->GetBounds();
      copy.SetTop(place.top);
      copy.SetLeft(place.left);
      copy.SetWidth(place.width);
      copy.SetHeight(place.height);
      MirrorContent(*from, copy);
    } catch (const PlatformError& error) {
      problems.push_back(error.Message());
    }
    copy.SetVisible(from->Visible());
    copy.SetEnabled(from->Enabled());
    if (model_->Focused() == from) focus = &copy;
  }
  if (focus != nullptr) {
    try {
      to.FocusControl(*focus);
    } catch (const PlatformError& error) {
      problems.push_back(error.Message());
    }
  }
  return problems;
}

}  // namespace zr
