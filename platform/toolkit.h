// The windowing toolkit as the system sees it: the one dialog window, its controls, the
// modal boxes and prompts, and the event loop. The rules the language states about the
// toolkit (names, focus, gauge range, radio group, item insertion, pictures) hold for every
// body of this interface alike.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zr {

// The nine kinds of control, in the order of the control tables.
enum class ControlKind { Bitmap, Button, Check, Combo, Edit, ListBox, Progress, Radio, Text };
inline constexpr int kControlKindCount = 9;

// A rectangle in pixels: a control's place in the client area, or the window's outer frame.
struct Bounds {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
};

// One control on the dialog window. The window owns it; the system only refers to it.
class Control {
 public:
  virtual ~Control() = default;
  virtual ControlKind Kind() const = 0;
  // The component name, set once at creation (empty until then).
  virtual std::string Name() const = 0;
  // The line of the script (from 1) whose control line made the control; 0 when no line did.
  virtual std::int32_t CreationLine() const = 0;
  virtual void SetCreationLine(std::int32_t line) = 0;

  virtual Bounds GetBounds() const = 0;
  virtual void SetTop(std::int32_t top) = 0;
  virtual void SetLeft(std::int32_t left) = 0;
  virtual void SetWidth(std::int32_t width) = 0;
  virtual void SetHeight(std::int32_t height) = 0;

  virtual bool Visible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;

  // The caption, or for an edit field and a combo box the editable text.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The checked state of a check box or radio button; checking a radio button unchecks
  // every other radio button of the window.
  virtual bool Checked() const = 0;
  virtual void SetChecked(bool checked) = 0;
  // The progress of a gauge, kept within 0 to 100.
  virtual std::int32_t Progress() const = 0;
  virtual void SetProgress(std::int32_t progress) = 0;
  // The picture of a bitmap, loaded from [path] by its extension.
  virtual std::string PictureFile() const = 0;
  virtual void LoadPicture(const std::string& path) = 0;

  // The items of a list box or combo box.
  virtual std::int32_t ItemCount() const = 0;
  // The item at [index]; "List index out of bounds" outside 0 to count-1.
  virtual std::string Item(std::int32_t index) const = 0;
  // Inserts [text] before [index]; -1 or the count appends; "Unable to insert a line" else.
  virtual void InsertItem(std::int32_t index, const std::string& text) = 0;
  virtual void AddItem(const std::string& text) = 0;
  // Deletes the item at [index]; an index with no item does nothing.
  virtual void DeleteItem(std::int32_t index) = 0;
  // The item at [index] becomes [text], as if it were deleted and [text] inserted in its
  // place; "List index out of bounds" outside 0 to count-1.
  virtual void ReplaceItem(std::int32_t index, const std::string& text) = 0;
  // Removes all items (a combo box keeps its editable text).
  virtual void ClearItems() = 0;
  // Replaces all items by [items], as ClearItems and then AddItem for each would.
  virtual void SetItems(std::vector<std::string> items) = 0;
  virtual std::vector<std::string> Items() const = 0;
  // The selected item's index, -1 when none.
  virtual std::int32_t SelectedIndex() const = 0;
  virtual void SetSelectedIndex(std::int32_t index) = 0;
};

// What the window shows of itself.
struct WindowState {
  std::string caption;
  bool visible = false;
  Bounds bounds;  // the outer frame, caption bar included
  bool waitCursor = false;
};

enum class BoxKind { Error, Confirm, Warning, Information };
enum class BoxButtons { Ok, OkCancel, YesNoCancel, YesNo };
// The button that closed a message box; a box closed through its frame gives Cancel.
enum class BoxResult { Ok = 1, Cancel = 2, Yes = 3, No = 4 };
enum class FileDialogKind { Open, Save };

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // --- the window and its controls ---
  // Creates a control of [kind] on the window, unnamed, not yet in any table.
  virtual Control& CreateControl(ControlKind kind) = 0;
  // Names [control]: "''{name}'' is not a valid component name" for a non-identifier,
  // "A component named {name} already exists" for a name taken on the window in any case.
  virtual void SetControlName(Control& control, const std::string& name) = 0;
  // Destroys [control]: it leaves the window and its name becomes free.
  virtual void DestroyControl(Control& control) = 0;
  // Makes [control] the window's active control; "Cannot focus a disabled or invisible
  // window" when it is hidden or disabled.
  virtual void FocusControl(Control& control) = 0;
  // Every control created and not destroyed, in creation order.
  virtual std::vector<Control*> Controls() const = 0;

  virtual WindowState Window() const = 0;
  virtual void SetWindowTop(std::int32_t top) = 0;
  virtual void SetWindowLeft(std::int32_t left) = 0;
  virtual void SetWindowWidth(std::int32_t width) = 0;
  virtual void SetWindowHeight(std::int32_t height) = 0;
  virtual void SetWindowCaption(const std::string& caption) = 0;
  virtual void SetWindowVisible(bool visible) = 0;
  // Shows the window and brings it to the front.
  virtual void ShowWindowInFront() = 0;
  virtual void SetWaitCursor(bool wait) = 0;

  // --- modal boxes and prompts ---
  // A box of [kind] with [text] and one OK button ("Error", "Warning", "Information").
  virtual void ShowMessage(BoxKind kind, const std::string& text) = 0;
  // A message box of [kind] with [buttons]; returns the button pressed.
  virtual BoxResult MessageBox(BoxKind kind, BoxButtons buttons, const std::string& text) = 0;
  // A yes-or-no question; true for Yes.
  virtual bool Ask(const std::string& question) = 0;
  // The input box captioned [caption]: the edited text on OK, [fallback] on Cancel.
  virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                               const std::string& fallback) = 0;
  // An open or save dialog owned by the window; the chosen full path, or nothing.
  virtual std::optional<std::string> FileDialog(FileDialogKind kind, const std::string& filter,
                                                const std::string& title,
                                                const std::string& fileName) = 0;
  // The toolkit's own error box for a platform error in a button's run: [message] then ".".
  virtual void ShowPlatformError(const std::string& message) = 0;
  // The "Application Error" box for a platform error at start-up or in the first run.
  virtual void ShowApplicationError(const std::string& message) = 0;

  // --- events ---
  // [handler] runs, inside the event handler, for every click on a button.
  virtual void SetClickHandler(std::function<void(Control&)> handler) = 0;
  // Handles events until the window is closed or EndProgram is called; returns the status.
  virtual int RunEventLoop() = 0;
  // Asks the event loop to end with [status]; nothing of the script runs after it.
  virtual void EndProgram(int status) = 0;
  // Handles the window events that are pending, then returns.
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace zr
