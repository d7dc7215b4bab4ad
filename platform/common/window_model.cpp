// The dialog window and its controls as plain state, with the toolkit rules that every
// toolkit shares. A view, when there is one, is told of every change the system makes;
// without a view (the headless toolkit) the state is all there is.
#include "platform/common/window_model.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/ascii.h"
#include "platform/common/display_text.h"
#include "platform/platform_error.h"

namespace zr {

namespace {

// Where the window stands when it is created.
constexpr std::int32_t kInitialLeft = 207;
constexpr std::int32_t kInitialTop = 152;

// A text label without a display: each character 6 pixels wide, each line 13 pixels high.
constexpr std::int64_t kHeadlessCharWidth = 6;
constexpr std::int64_t kHeadlessLineHeight = 13;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The number of characters of a UTF-8 text: every byte that does not continue a sequence.
std::int64_t CharacterCount(const std::string& utf8) {
  return std::count_if(utf8.begin(), utf8.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// A component name is empty, or a letter or "_" followed by letters, digits and "_".
bool IsComponentName(std::string_view name) {
  if (name.empty()) return true;
  if (!IsAsciiLetter(name[0]) && name[0] != '_') return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_'; });
}

std::string WithoutMnemonicMarks(const std::string& caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      shown += caption[i];
    } else if (i + 1 < caption.size()) {
      shown += caption[++i];
    }
  }
  return shown;
}

Bounds HeadlessLabelSize(const std::string& text) {
  // The marks of mnemonics take no room; a line ends at CR LF, CR or LF; a label always has
  // at least one line, even when empty.
  const std::string caption = WithoutMnemonicMarks(text);
  std::int64_t lines = 1;
  std::int64_t longest = 0;
  size_t start = 0;
  const auto measure = [&](size_t end) {
    longest = std::max(longest, CharacterCount(DisplayText(caption.substr(start, end - start))));
  };
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '\r' && caption[i] != '\n') continue;
    measure(i);
    if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n') ++i;
    start = i + 1;
    ++lines;
  }
  measure(caption.size());
  Bounds size;
  size.width = ClampToInt32(longest * kHeadlessCharWidth);
  size.height = ClampToInt32(lines * kHeadlessLineHeight);
  return size;
}

// --- one control ---

ControlModel::ControlModel(WindowModel& window, ControlKind kind) : window_(window), kind_(kind) {}

ControlModel::~ControlModel() = default;

void ControlModel::Notify(Change change, Origin origin) {
  if (view_ && origin == Origin::System) view_->Refresh(*this, change);
}

void ControlModel::NotifyItems(ItemChange change, std::int32_t index) {
  if (view_) view_->RefreshItems(*this, change, index);
}

void ControlModel::SetEdge(std::int32_t Bounds::*edge, std::int32_t value, Origin origin) {
  bounds_.*edge = value;
  Notify(Change::Bounds, origin);
}

// A control that is hidden loses the focus.
void ControlModel::SetVisible(bool visible) {
  visible_ = visible;
  Notify(Change::Visible);
  if (!visible) window_.Defocus(*this);
}

// A control that is disabled loses the focus.
void ControlModel::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Notify(Change::Enabled);
  if (!enabled) window_.Defocus(*this);
}

// A text label sizes itself to its caption: its width and height become the caption's size,
// as the view measures it, or without a view as HeadlessLabelSize gives it.
void ControlModel::SetCaption(const std::string& caption, Origin origin) {
  caption_ = caption;
  Notify(Change::Caption, origin);
  if (kind_ != ControlKind::Text) return;
  const Bounds size = view_ ? view_->LabelSize(caption_) : HeadlessLabelSize(caption_);
  bounds_.width = size.width;
  bounds_.height = size.height;
  Notify(Change::Bounds, origin);
}

// The radio buttons that checking one unchecks are told in every case: their widgets still
// show the tick.
void ControlModel::SetChecked(bool checked, Origin origin) {
  checked_ = checked;
  Notify(Change::Checked, origin);
  if (checked && kind_ == ControlKind::Radio) window_.UncheckOtherRadios(*this);
}

void ControlModel::SetProgress(std::int32_t progress) {
  progress_ = std::clamp<std::int32_t>(progress, 0, 100);
  Notify(Change::Progress);
}

std::optional<PictureFormat> PictureFormatOf(const std::string& path, std::string_view delimiters,
                                             std::string& extension) {
  const size_t dir = path.find_last_of(delimiters);
  const size_t dot = path.rfind('.');
  extension.clear();
  if (dot != std::string::npos && (dir == std::string::npos || dot > dir))
    extension = LowerAscii(path.substr(dot + 1));
  if (extension == "bmp") return PictureFormat::Bitmap;
  if (extension == "ico") return PictureFormat::Icon;
  if (extension == "wmf") return PictureFormat::WindowsMetafile;
  if (extension == "emf") return PictureFormat::EnhancedMetafile;
  return std::nullopt;
}

// The format follows the extension. The file is read first; a view then decodes it.
void ControlModel::LoadPicture(const std::string& path) {
  std::string extension;
  const std::optional<PictureFormat> format =
      PictureFormatOf(path, window_.files().PathDelimiters(), extension);
  if (!format) throw PlatformError("Unknown picture file extension (." + extension + ")");
  const std::string bytes = window_.files().ReadFile(path);
  if (view_) {
    const std::string problem = view_->ShowPicture(path, *format, bytes);
    if (!problem.empty()) throw PlatformError(problem);
  }
  picture_ = path;
  Notify(Change::Picture);
}

std::string ControlModel::Item(std::int32_t index) const {
  if (index < 0 || index >= ItemCount()) throw PlatformError("List index out of bounds");
  return items_[static_cast<size_t>(index)];
}

// An item inserted at or before the selected one moves the selection with its item.
void ControlModel::InsertItem(std::int32_t index, const std::string& text) {
  const std::int32_t count = ItemCount();
  if (index == -1) index = count;
  if (index < 0 || index > count || count == std::numeric_limits<std::int32_t>::max())
    throw PlatformError("Unable to insert a line");
  items_.insert(items_.begin() + index, text);
  NotifyItems(ItemChange::Inserted, index);
  if (selected_ >= index) {
    ++selected_;
    Notify(Change::Selection);
  }
}

void ControlModel::AddItem(const std::string& text) { InsertItem(-1, text); }

// Deleting the selected item leaves nothing selected; deleting an item before it moves the
// selection with its item.
void ControlModel::DeleteItem(std::int32_t index) {
  if (index < 0 || index >= ItemCount()) return;
  items_.erase(items_.begin() + index);
  NotifyItems(ItemChange::Removed, index);
  if (selected_ >= index) {
    selected_ = selected_ == index ? -1 : selected_ - 1;
    Notify(Change::Selection);
  }
}

void ControlModel::ReplaceItem(std::int32_t index, const std::string& text) {
  if (index < 0 || index >= ItemCount()) throw PlatformError("List index out of bounds");
  items_[static_cast<size_t>(index)] = text;
  NotifyItems(ItemChange::Replaced, index);
  if (selected_ == index) {
    selected_ = -1;
    Notify(Change::Selection);
  }
}

void ControlModel::ClearItems() {
  items_.clear();
  NotifyItems(ItemChange::Cleared, -1);
  if (selected_ != -1) {
    selected_ = -1;
    Notify(Change::Selection);
  }
}

void ControlModel::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  NotifyItems(ItemChange::AllReplaced, -1);
  if (selected_ != -1) {
    selected_ = -1;
    Notify(Change::Selection);
  }
}

void ControlModel::SetSelectedIndex(std::int32_t index, Origin origin) {
  selected_ = index >= 0 && index < ItemCount() ? index : -1;
  Notify(Change::Selection, origin);
}

void ControlModel::SetView(std::unique_ptr<ControlView> view) { view_ = std::move(view); }

// --- the window ---

WindowModel::WindowModel(Files& files) : files_(files) {
  state_.caption.assign(1, ' ');
  state_.visible = false;
  state_.bounds = Bounds{kInitialLeft, kInitialTop, kInitialClientWidth + 2 * kNominalFrame,
                         kInitialClientHeight + kNominalCaptionBar + 2 * kNominalFrame};
}

WindowModel::~WindowModel() {
  // The controls go first: a view may still refer to the window's view while it is destroyed.
  focused_ = nullptr;
  controls_.clear();
}

void WindowModel::Notify(Change change) {
  if (view_) view_->Refresh(*this, change);
}

ControlModel& WindowModel::Create(ControlKind kind) {
  controls_.push_back(std::make_unique<ControlModel>(*this, kind));
  return *controls_.back();
}

ControlModel* WindowModel::ModelOf(const Control& control) const {
  for (const auto& owned : controls_)
    if (owned.get() == &control) return owned.get();
  return nullptr;
}

void WindowModel::SetName(ControlModel& control, const std::string& name) {
  if (!IsComponentName(name)) throw PlatformError("''" + name + "'' is not a valid component name");
  if (!name.empty()) {
    const std::string key = LowerAscii(name);
    for (const auto& other : controls_) {
      if (other.get() != &control && !other->name_.empty() && LowerAscii(other->name_) == key)
        throw PlatformError("A component named " + name + " already exists");
    }
  }
  control.name_ = name;
  control.Notify(Change::Name);
}

void WindowModel::Destroy(Control& control) {
  const auto it = std::find_if(controls_.begin(), controls_.end(),
                               [&](const auto& owned) { return owned.get() == &control; });
  if (it == controls_.end()) return;
  const bool hadFocus = focused_ == it->get();
  if (hadFocus) focused_ = nullptr;
  controls_.erase(it);
  if (hadFocus) Notify(Change::Focus);
}

// The window's visibility does not matter: a control of a hidden window can take the focus
// and holds it once the window is shown.
void WindowModel::Focus(Control& control) {
  ControlModel* model = ModelOf(control);
  if (model == nullptr) return;
  if (!model->visible_ || !model->enabled_)
    throw PlatformError("Cannot focus a disabled or invisible window");
  focused_ = model;
  model->Notify(Change::Focus);
  Notify(Change::Focus);
}

void WindowModel::Defocus(const ControlModel& control) {
  if (focused_ != &control) return;
  focused_ = nullptr;
  Notify(Change::Focus);
}

std::vector<Control*> WindowModel::Controls() const {
  std::vector<Control*> all;
  all.reserve(controls_.size());
  for (const auto& control : controls_) all.push_back(control.get());
  return all;
}

// Every other radio button of the window is unchecked: all radio buttons form one group.
void WindowModel::UncheckOtherRadios(const ControlModel& checked) {
  for (const auto& control : controls_) {
    if (control.get() == &checked || control->kind_ != ControlKind::Radio || !control->checked_)
      continue;
    control->checked_ = false;
    control->Notify(Change::Checked);
  }
}

void WindowModel::SetEdge(std::int32_t Bounds::*edge, std::int32_t value, Origin origin) {
  state_.bounds.*edge = value;
  if (origin == Origin::System) Notify(Change::Bounds);
}

void WindowModel::SetCaption(const std::string& caption) {
  state_.caption = caption;
  Notify(Change::Caption);
}

void WindowModel::SetVisible(bool visible) {
  state_.visible = visible;
  Notify(Change::Visible);
}

void WindowModel::SetWaitCursor(bool wait) {
  state_.waitCursor = wait;
  Notify(Change::Cursor);
}

}  // namespace zr
