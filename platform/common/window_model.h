// The state of the dialog window and of its controls, with every rule that the toolkits
// share: component names, focus refusal, the gauge range, the radio group, item
// insertion, picture loading by extension, mnemonics. The headless toolkit is this model
// alone; a toolkit with a display mirrors it in real widgets through views, which the model
// tells exactly what changed, and feeds the user's changes back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/toolkit.h"

namespace zr {

// Whether [name] may name a control: the empty name, or a letter or "_" followed by
// letters, digits and "_".
bool IsComponentName(std::string_view name);

class ControlModel;
class WindowModel;

// The client area of the window as it is created, in pixels.
inline constexpr std::int32_t kInitialClientWidth = 104;
inline constexpr std::int32_t kInitialClientHeight = 1;
// The window keeps its outer size, because "dialog create" sets the outer frame. The
// initial client size is turned into an outer size with a nominal dialog frame: 3 pixels on
// every side and a caption bar of 19 pixels.
inline constexpr std::int32_t kNominalFrame = 3;
inline constexpr std::int32_t kNominalCaptionBar = 19;

// What changed in a control or in the window, so that a view can redraw just that. A change
// of the items has its own report (ItemChange), which names the item.
enum class Change {
  Name,
  Bounds,
  Visible,
  Enabled,
  Caption,
  Checked,
  Progress,
  Picture,
  Selection,
  Focus,
  Cursor
};

// How the items of a list box or combo box changed: one item inserted, removed or replaced
// at an index, or every item removed (Cleared) or replaced by new ones (AllReplaced).
enum class ItemChange { Inserted, Removed, Replaced, Cleared, AllReplaced };

// Who makes a change: the system (a script's command), which the view is told of, or the
// user through the view, which shows it already.
enum class Origin { System, User };

// The picture formats, chosen by a file name's extension: bmp, ico, wmf and emf.
enum class PictureFormat { Bitmap, Icon, WindowsMetafile, EnhancedMetafile };
// The format that [path]'s extension names: the part after the last point of the last path
// component (cut at any of [delimiters]), compared in lower case; [extension] receives it.
std::optional<PictureFormat> PictureFormatOf(const std::string& path, std::string_view delimiters,
                                             std::string& extension);

// A toolkit's view of one control (a real widget). The model tells it every change that
// the system makes; a view hands what the user does to the model with Origin::User, and is
// not told of that again.
class ControlView {
 public:
  virtual ~ControlView() = default;
  // Redraws what [change] names from [model]'s state.
  virtual void Refresh(const ControlModel& model, Change change) = 0;
  // Shows that [model]'s items changed: for Inserted, Removed and Replaced the item at
  // [index] (the model's items are already the new ones); for Cleared and AllReplaced every
  // item ([index] -1). The selection is reported on its own when it moves.
  virtual void RefreshItems(const ControlModel& model, ItemChange change, std::int32_t index) = 0;
  // Decodes and shows the picture [bytes] of [format], read from [path]; returns an error
  // message when the picture cannot be drawn, or the empty text.
  virtual std::string ShowPicture(const std::string& path, PictureFormat format,
                                  const std::string& bytes) = 0;
  // The size the label needs for its caption (a text label sizes itself).
  virtual Bounds LabelSize(const std::string& caption) = 0;
};

// The view of the window.
class WindowView {
 public:
  virtual ~WindowView() = default;
  virtual void Refresh(const WindowModel& model, Change change) = 0;
};

class ControlModel : public Control {
 public:
  ControlModel(WindowModel& window, ControlKind kind);
  ~ControlModel() override;

  ControlKind Kind() const override { return kind_; }
  std::string Name() const override { return name_; }
  std::int32_t CreationLine() const override { return creationLine_; }
  void SetCreationLine(std::int32_t line) override { creationLine_ = line; }
  Bounds GetBounds() const override { return bounds_; }
  void SetTop(std::int32_t top) override { SetEdge(&Bounds::top, top); }
  void SetLeft(std::int32_t left) override { SetEdge(&Bounds::left, left); }
  void SetWidth(std::int32_t width) override { SetEdge(&Bounds::width, width); }
  void SetHeight(std::int32_t height) override { SetEdge(&Bounds::height, height); }
  // One edge of the control's place: [edge] is &Bounds::left, top, width or height.
  void SetEdge(std::int32_t Bounds::*edge, std::int32_t value, Origin origin = Origin::System);
  bool Visible() const override { return visible_; }
  void SetVisible(bool visible) override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override;
  std::string Caption() const override { return caption_; }
  void SetCaption(const std::string& caption) override { SetCaption(caption, Origin::System); }
  // A text label takes the size its caption needs.
  void SetCaption(const std::string& caption, Origin origin);
  bool Checked() const override { return checked_; }
  void SetChecked(bool checked) override { SetChecked(checked, Origin::System); }
  // Checking a radio button unchecks every other radio button of the window.
  void SetChecked(bool checked, Origin origin);
  std::int32_t Progress() const override { return progress_; }
  // Values below 0 become 0, values above 100 become 100.
  void SetProgress(std::int32_t progress) override;
  std::string PictureFile() const override { return picture_; }
  // "Unknown picture file extension (.{ext})" for an extension other than bmp, ico, wmf and
  // emf (compared in lower case); "Cannot open file {name}" for a file that cannot be read.
  void LoadPicture(const std::string& path) override;

  std::int32_t ItemCount() const override { return static_cast<std::int32_t>(items_.size()); }
  // "List index out of bounds" outside 0 to count-1.
  std::string Item(std::int32_t index) const override;
  // -1 or the count appends; "Unable to insert a line" below -1 or beyond the count.
  void InsertItem(std::int32_t index, const std::string& text) override;
  void AddItem(const std::string& text) override;
  // An index with no item does nothing; the selection follows the items.
  void DeleteItem(std::int32_t index) override;
  // "List index out of bounds" outside 0 to count-1; a selected item there loses the
  // selection, as when it is deleted and the text inserted in its place.
  void ReplaceItem(std::int32_t index, const std::string& text) override;
  void ClearItems() override;
  // Nothing stays selected.
  void SetItems(std::vector<std::string> items) override;
  std::vector<std::string> Items() const override { return items_; }
  std::int32_t SelectedIndex() const override { return selected_; }
  void SetSelectedIndex(std::int32_t index) override { SetSelectedIndex(index, Origin::System); }
  // An index outside the items clears the selection.
  void SetSelectedIndex(std::int32_t index, Origin origin);

  void SetView(std::unique_ptr<ControlView> view);
  ControlView* View() const { return view_.get(); }

 private:
  friend class WindowModel;
  // Tells the view of [change] unless the user made it.
  void Notify(Change change, Origin origin = Origin::System);
  void NotifyItems(ItemChange change, std::int32_t index);

  WindowModel& window_;
  ControlKind kind_;
  std::string name_;
  std::int32_t creationLine_ = 0;
  Bounds bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  bool checked_ = false;
  std::int32_t progress_ = 0;
  std::string picture_;
  std::vector<std::string> items_;
  std::int32_t selected_ = -1;
  std::unique_ptr<ControlView> view_;
};

class WindowModel {
 public:
  // Picture files are read through [files].
  explicit WindowModel(Files& files);
  ~WindowModel();

  // A new unnamed control of [kind], owned by the window, in creation order.
  ControlModel& Create(ControlKind kind);
  // "''{name}'' is not a valid component name" unless [name] is empty or an identifier (a
  // letter or "_", then letters, digits or "_"); "A component named {name} already exists"
  // when another control bears it in any case. Empty names are allowed, several times.
  void SetName(ControlModel& control, const std::string& name);
  // Takes [control] off the window; its name becomes free; the window may lose its focus.
  void Destroy(Control& control);
  // "Cannot focus a disabled or invisible window" for a hidden or disabled control.
  void Focus(Control& control);
  // The focused control, or nullptr. A control that is hidden, disabled or destroyed while
  // it has the focus leaves the window without a focused control.
  ControlModel* Focused() const { return focused_; }
  std::vector<Control*> Controls() const;
  // The model of [control] when it stands on this window, else nullptr.
  ControlModel* ModelOf(const Control& control) const;

  const WindowState& State() const { return state_; }
  // One edge of the window's outer frame: [edge] is &Bounds::left, top, width or height.
  void SetEdge(std::int32_t Bounds::*edge, std::int32_t value, Origin origin = Origin::System);
  void SetCaption(const std::string& caption);
  void SetVisible(bool visible);
  void SetWaitCursor(bool wait);

  void SetView(WindowView* view) { view_ = view; }
  Files& files() { return files_; }

 private:
  friend class ControlModel;
  void UncheckOtherRadios(const ControlModel& checked);
  // The focus leaves [control] when it has it (it was hidden, disabled or destroyed).
  void Defocus(const ControlModel& control);
  void Notify(Change change);

  Files& files_;
  WindowState state_;
  std::vector<std::unique_ptr<ControlModel>> controls_;
  ControlModel* focused_ = nullptr;
  WindowView* view_ = nullptr;
};

// [caption] as a button, check box, radio button or text label shows it: an "&" marks the
// character after it as the mnemonic (shown underlined) and is not shown itself, so "&&"
// shows one "&"; an "&" at the end is not shown.
std::string WithoutMnemonicMarks(const std::string& caption);
// The size in pixels that a text label of [caption] takes without a display: 6 pixels a
// character of its longest line as shown, 13 pixels a line.
Bounds HeadlessLabelSize(const std::string& caption);

}  // namespace zr
