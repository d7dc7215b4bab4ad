// The Win32 toolkit: the window model mirrored in the system's own windows (one view per
// control, the toolkit itself as the window's view), the system's boxes and dialogs, and the
// message loop. Texts go to the screen through the ANSI functions as their bytes.
#include "platform/win32/win32_toolkit.h"

#include <commctrl.h>
#include <objbase.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/desktop_toolkit.h"
#include "platform/common/flag_scope.h"
#include "platform/common/png_image.h"
#include "platform/common/window_model.h"
#include "platform/platform_error.h"
#include "platform/win32/resources.h"
#include "platform/win32/win32_accessible.h"
#include "platform/win32/win32_boxes.h"
#include "platform/win32/win32_gauge.h"
#include "platform/win32/win32_picture.h"
#include "platform/win32/win32_screenshot.h"

namespace zr {

namespace {

// The window's font, as its stored description gives it.
constexpr int kFontHeight = -11;
constexpr char kFontName[] = "MS Sans Serif";
// The dialog frame: a caption bar with a close box; the user cannot resize the window.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// Places and sizes stay within the system's 16-bit coordinates.
constexpr std::int64_t kCoordinateLimit = 32767;
// The window's own messages: a control's window to destroy, and the window shown.
constexpr UINT kDestroyControl = WM_APP + 1;
constexpr UINT kWindowShown = WM_APP + 2;
// Control identifiers start above those of the dialog keyboard (IDOK, IDCANCEL ...).
constexpr int kFirstControlId = 1000;
constexpr int kLastControlId = 0xFFFF;
// A one-line edit field is as high as its font's line with room for its sunken border.
constexpr int kEditFrameHeight = 8;

int Coordinate(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}
int Extent(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, kCoordinateLimit));
}

// The pixels an inch that a script's coordinates, sizes and font are given for.
constexpr int kDesignDpi = 96;
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// The pixels an inch of the monitor that [window] stands on, as the system of Windows 10
// and later tells it for each window, else the screen's.
int DpiOf(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = reinterpret_cast<DpiForWindow>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  if (forWindow != nullptr && window != nullptr) {
    if (const UINT dpi = forWindow(window); dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != text.npos; }

// Whether the keyboard focus is on [window] or on a window inside it (a combo box's field).
bool HoldsFocus(HWND window) {
  HWND focus = GetFocus();
  return focus != nullptr && (focus == window || IsChild(window, focus));
}

class Win32Toolkit;

// One control as a system window. It shows what the model holds and hands what the user
// changes back to the model.
class Win32ControlView : public ControlView {
 public:
  Win32ControlView(Win32Toolkit& toolkit, ControlModel& model);
  ~Win32ControlView() override;

  void Refresh(const ControlModel& model, Change change) override;
  void RefreshItems(const ControlModel& model, ItemChange change, std::int32_t index) override;
  std::string ShowPicture(const std::string& path, PictureFormat format,
                          const std::string& bytes) override;
  Bounds LabelSize(const std::string& caption) override;

  // A notification [code] of the control to its window: what the user did.
  void Command(WORD code);
  // Paints a bitmap control.
  void Draw(const DRAWITEMSTRUCT& item) const;
  HWND Handle() const { return handle_; }
  ControlKind Kind() const { return kind_; }
  // Takes the window's font and place again, after a change of the pixels an inch.
  void Relayout();

 private:
  void ShowBounds(const ControlModel& model);
  void ShowCaption(const ControlModel& model);
  void ShowSelection(const ControlModel& model);
  void ShowName(const ControlModel& model);
  // Item edits on the list box or combo box window.
  void InsertShownItem(std::int32_t index, const std::string& text);
  void RemoveShownItem(std::int32_t index);
  void ClearShownItems();

  Win32Toolkit& toolkit_;
  ControlModel& model_;
  ControlKind kind_;
  HWND handle_ = nullptr;
  Win32Picture picture_;
  // Whether the accessibility service holds a name for the control's window.
  bool annotated_ = false;
  // Set while the view changes its window, so that the window's notifications are not
  // taken for the user's doing.
  bool refreshing_ = false;
};

class Win32Toolkit final : public DesktopToolkit, public WindowView {
 public:
  explicit Win32Toolkit(Files& files);
  ~Win32Toolkit() override;

  void Refresh(const WindowModel& model, Change change) override;

  // --- for the views ---
  HWND Handle() const { return window_; }
  HFONT Font() const { return font_; }
  int EditHeight() const { return editHeight_; }
  // [value], given for 96 pixels an inch, in the pixels of the window's monitor.
  std::int64_t Scaled(std::int32_t value) const {
    return (std::int64_t{value} * dpi_ + (value < 0 ? -kDesignDpi / 2 : kDesignDpi / 2)) /
           kDesignDpi;
  }
  // [pixels] of the window's monitor as a size for 96 pixels an inch, rounded up so that
  // the size scaled again holds them all.
  std::int32_t Unscaled(std::int32_t pixels) const {
    return static_cast<std::int32_t>((std::int64_t{pixels} * kDesignDpi + dpi_ - 1) / dpi_);
  }
  AccessibleNames& Accessible() { return *accessible_; }
  // A control identifier that no control of the window bears.
  int NewControlId();
  void Attach(HWND handle, Win32ControlView* view) { views_[handle] = view; }
  // Takes [handle] off the window now and destroys it once the current message is handled:
  // a control may be destroyed from inside its own click.
  void Detach(HWND handle);
  // Gives [handle] the keyboard focus now if the window is active, else once it is.
  void FocusLater(HWND handle);
  // Moves the focus on from [handle], which is being hidden or disabled while it has it.
  void FocusAwayFrom(HWND handle);
  // Gives the Tab stop of the window's radio group to its checked radio button, or to its
  // first one when none is checked, among those that are shown and enabled.
  void UpdateRadioTabStops();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  std::unique_ptr<ControlView> MakeView(ControlModel& model) override;
  int RunEvents() override;
  void EndEvents(int status) override;
  void HandlePendingEvents() override;

  BoxResult RunBox(BoxKind icon, const std::string& title, const std::string& text,
                   BoxButtons buttons) override;
  std::optional<std::string> RunInputBox(const std::string& caption, const std::string& prompt,
                                         const std::string& fallback) override;
  std::optional<std::string> RunFileDialog(FileDialogKind kind, const std::string& filter,
                                           const std::string& title,
                                           const std::string& fileName) override;
  void BringToFront() override;
  void AwaitFirstPaint() override;
  std::string CaptureClientArea(std::int32_t& width, std::int32_t& height) override;
  std::string ExecutablePath() const override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void ShowBounds();
  // The window's font and everything measured with it, for the window's pixels an inch.
  void MakeFont();
  // Everything again for the monitor's new pixels an inch [dpi]; the window goes to
  // [suggested], the place the system suggests.
  void ChangeDpi(int dpi, const RECT& suggested);
  void ShowCursor();
  void RestoreFocus();
  void Dispatch(MSG& message);
  // An arrow key on a radio button moves to and checks the next or previous radio of the
  // window's one group; whether [message] was such a key.
  bool MoveInRadioGroup(const MSG& message);
  // The radio buttons of the window that the user can reach, in creation order.
  std::vector<std::pair<ControlModel*, HWND>> ReachableRadios() const;
  // Boxes stand over the window while it is shown, else in the middle of the screen.
  HWND BoxOwner() const { return IsWindowVisible(window_) ? window_ : nullptr; }

  HINSTANCE instance_ = nullptr;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int editHeight_ = 21;
  // The pixels an inch of the monitor the window stands on.
  int dpi_ = kDesignDpi;
  bool comStarted_ = false;
  std::unique_ptr<AccessibleNames> accessible_ = std::make_unique<AccessibleNames>();
  std::map<HWND, Win32ControlView*> views_;
  int nextId_ = kFirstControlId;
  // The control that takes the focus when the window is next activated.
  HWND focusTarget_ = nullptr;
  bool closing_ = false;
};

Win32Toolkit* ToolkitOf(HWND window) {
  return reinterpret_cast<Win32Toolkit*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// --- the views of the controls ---

struct KindClass {
  const char* name;
  DWORD style;
  DWORD exStyle;
};

// Each kind as a system control: its class and styles. Every control is a group of its own,
// so that the dialog keyboard's arrow keys stay within it; those the user works with are Tab
// stops. The radio buttons form the window's one group through the toolkit itself, which
// moves among them with the arrow keys and keeps one of them a Tab stop.
KindClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Bitmap: return {"STATIC", SS_OWNERDRAW, 0};
    case ControlKind::Button: return {"BUTTON", BS_PUSHBUTTON | BS_NOTIFY | WS_TABSTOP, 0};
    case ControlKind::Check: return {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0};
    case ControlKind::Combo:
      return {"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::Edit: return {"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::ListBox:
      return {"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE};
    case ControlKind::Progress: return {kGaugeClass, 0, 0};
    case ControlKind::Radio: return {"BUTTON", BS_RADIOBUTTON | WS_TABSTOP, 0};
    case ControlKind::Text: return {"STATIC", SS_LEFTNOWORDWRAP, 0};
  }
  return {"STATIC", 0, 0};
}

Win32ControlView::Win32ControlView(Win32Toolkit& toolkit, ControlModel& model)
    : toolkit_(toolkit), model_(model), kind_(model.Kind()) {
  const KindClass type = ClassOf(kind_);
  const int id = toolkit_.NewControlId();
  DWORD style = WS_CHILD | WS_GROUP | type.style;
  if (model.Visible()) style |= WS_VISIBLE;
  if (!model.Enabled()) style |= WS_DISABLED;
  handle_ = CreateWindowExA(type.exStyle, type.name, "", style, 0, 0, 0, 0, toolkit_.Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleA(nullptr), nullptr);
  if (handle_ == nullptr) throw PlatformError("Error creating window");
  // The Tab order is the order of creation.
  SetWindowPos(handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(toolkit_.Font()), FALSE);
  if (kind_ == ControlKind::Edit || kind_ == ControlKind::Combo)
    SendMessageA(handle_, kind_ == ControlKind::Edit ? EM_SETLIMITTEXT : CB_LIMITTEXT, 0, 0);
  toolkit_.Attach(handle_, this);
  FlagScope scope(refreshing_);
  ShowBounds(model);
}

Win32ControlView::~Win32ControlView() {
  if (annotated_ || kind_ == ControlKind::Edit || kind_ == ControlKind::Combo ||
      kind_ == ControlKind::ListBox)
    toolkit_.Accessible().Clear(handle_);
  toolkit_.Detach(handle_);
}

// The script's place and size, given for 96 pixels an inch, scaled to the window's.
void Win32ControlView::ShowBounds(const ControlModel& model) {
  const Bounds b = model.GetBounds();
  // A one-line edit field keeps the height its style fixes; a combo box's height is that of
  // its drop-down list, the field above it keeps its own.
  const int height =
      kind_ == ControlKind::Edit ? toolkit_.EditHeight() : Extent(toolkit_.Scaled(b.height));
  SetWindowPos(handle_, nullptr, Coordinate(toolkit_.Scaled(b.left)),
               Coordinate(toolkit_.Scaled(b.top)), Extent(toolkit_.Scaled(b.width)), height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32ControlView::Relayout() {
  FlagScope scope(refreshing_);
  SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(toolkit_.Font()), FALSE);
  ShowBounds(model_);
  InvalidateRect(handle_, nullptr, TRUE);
}

void Win32ControlView::Refresh(const ControlModel& model, Change change) {
  FlagScope scope(refreshing_);
  switch (change) {
    case Change::Name: ShowName(model); break;
    case Change::Bounds: ShowBounds(model); break;
    case Change::Visible:
      if (!model.Visible() && HoldsFocus(handle_)) toolkit_.FocusAwayFrom(handle_);
      ShowWindow(handle_, model.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case Change::Enabled:
      if (!model.Enabled() && HoldsFocus(handle_)) toolkit_.FocusAwayFrom(handle_);
      EnableWindow(handle_, model.Enabled());
      break;
    case Change::Caption:
      ShowCaption(model);
      // A caption that becomes empty or stops being empty changes the accessible name.
      if (kind_ == ControlKind::Button || kind_ == ControlKind::Check ||
          kind_ == ControlKind::Radio || kind_ == ControlKind::Text)
        ShowName(model);
      break;
    case Change::Checked:
      SendMessageA(handle_, BM_SETCHECK, model.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case Change::Progress: SetGaugeValue(handle_, model.Progress()); break;
    case Change::Picture:
      if (model.PictureFile().empty()) picture_.Clear();
      InvalidateRect(handle_, nullptr, TRUE);
      break;
    case Change::Selection: ShowSelection(model); break;
    case Change::Focus: toolkit_.FocusLater(handle_); break;
    case Change::Cursor: break;
  }
  if (kind_ == ControlKind::Radio &&
      (change == Change::Checked || change == Change::Visible || change == Change::Enabled))
    toolkit_.UpdateRadioTabStops();
}

// Captions show "&" as the mnemonic of the letter after it, "&&" as one "&"; a caption with
// a line break is shown on several lines.
void Win32ControlView::ShowCaption(const ControlModel& model) {
  const std::string& caption = model.Caption();
  switch (kind_) {
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio: {
      const LONG_PTR style = GetWindowLongPtrA(handle_, GWL_STYLE);
      const LONG_PTR wanted = HasLineBreak(caption) ? style | BS_MULTILINE : style & ~BS_MULTILINE;
      if (wanted != style) SetWindowLongPtrA(handle_, GWL_STYLE, wanted);
      SetWindowTextA(handle_, caption.c_str());
      break;
    }
    case ControlKind::Text:
    case ControlKind::Edit:
    case ControlKind::Combo: SetWindowTextA(handle_, caption.c_str()); break;
    case ControlKind::Bitmap:
    case ControlKind::ListBox:
    case ControlKind::Progress: break;
  }
}

// A control's accessible name for screen readers is its caption as shown, which the system
// takes from the window text; a control whose own text is no name, or whose caption is
// empty, is named by its component name: a bitmap's and a gauge's window text is theirs to
// hold, the others are annotated.
void Win32ControlView::ShowName(const ControlModel& model) {
  switch (kind_) {
    case ControlKind::Bitmap:
    case ControlKind::Progress: SetWindowTextA(handle_, model.Name().c_str()); break;
    case ControlKind::Edit:
    case ControlKind::Combo:
    case ControlKind::ListBox: toolkit_.Accessible().Set(handle_, model.Name()); break;
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Text:
      if (model.Caption().empty()) {
        annotated_ = toolkit_.Accessible().Set(handle_, model.Name());
      } else if (annotated_) {
        toolkit_.Accessible().Clear(handle_);
        annotated_ = false;
      }
      break;
  }
}

// The selection, and for a combo box its text, which choosing an item would overwrite.
void Win32ControlView::ShowSelection(const ControlModel& model) {
  const std::int32_t index = model.SelectedIndex();
  if (kind_ == ControlKind::ListBox) {
    if (SendMessageA(handle_, LB_GETCURSEL, 0, 0) != index)
      SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  } else if (kind_ == ControlKind::Combo) {
    if (SendMessageA(handle_, CB_GETCURSEL, 0, 0) != index) {
      SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      SetWindowTextA(handle_, model.Caption().c_str());
    }
  }
}

void Win32ControlView::InsertShownItem(std::int32_t index, const std::string& text) {
  const UINT message = kind_ == ControlKind::ListBox ? LB_INSERTSTRING : CB_INSERTSTRING;
  SendMessageA(handle_, message, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.c_str()));
}

void Win32ControlView::RemoveShownItem(std::int32_t index) {
  const UINT message = kind_ == ControlKind::ListBox ? LB_DELETESTRING : CB_DELETESTRING;
  SendMessageA(handle_, message, static_cast<WPARAM>(index), 0);
}

// Emptying a combo box's list empties its field too: the field gets its text back.
void Win32ControlView::ClearShownItems() {
  SendMessageA(handle_, kind_ == ControlKind::ListBox ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
  if (kind_ == ControlKind::Combo) SetWindowTextA(handle_, model_.Caption().c_str());
}

void Win32ControlView::RefreshItems(const ControlModel& model, ItemChange change,
                                    std::int32_t index) {
  if (kind_ != ControlKind::ListBox && kind_ != ControlKind::Combo) return;
  FlagScope scope(refreshing_);
  switch (change) {
    case ItemChange::Inserted: InsertShownItem(index, model.Item(index)); break;
    case ItemChange::Removed: RemoveShownItem(index); break;
    case ItemChange::Replaced:
      RemoveShownItem(index);
      InsertShownItem(index, model.Item(index));
      break;
    case ItemChange::Cleared: ClearShownItems(); break;
    case ItemChange::AllReplaced: {
      SendMessageA(handle_, WM_SETREDRAW, FALSE, 0);
      ClearShownItems();
      const std::int32_t count = model.ItemCount();
      if (kind_ == ControlKind::ListBox)
        SendMessageA(handle_, LB_INITSTORAGE, static_cast<WPARAM>(count), 0);
      for (std::int32_t i = 0; i < count; ++i) InsertShownItem(i, model.Item(i));
      SendMessageA(handle_, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(handle_, nullptr, TRUE);
      break;
    }
  }
  ShowSelection(model);
}

std::string Win32ControlView::ShowPicture(const std::string& path, PictureFormat format,
                                          const std::string& bytes) {
  if (kind_ != ControlKind::Bitmap) return {};
  std::string problem = picture_.Load(path, format, bytes);
  InvalidateRect(handle_, nullptr, TRUE);
  return problem;
}

// A picture stands at its own size in the top-left corner; a part that does not fit the
// control is cut off.
void Win32ControlView::Draw(const DRAWITEMSTRUCT& item) const {
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  picture_.Draw(item.hDC, item.rcItem.left, item.rcItem.top);
}

// A text label measures its caption with its own font as the label draws it: mnemonics
// taken out, the longest line wide, every line high, one line for an empty caption.
Bounds Win32ControlView::LabelSize(const std::string& caption) {
  HDC dc = GetDC(handle_);
  HGDIOBJ old = SelectObject(dc, toolkit_.Font());
  RECT measured{0, 0, 0, 0};
  if (!caption.empty())
    DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &measured,
              DT_CALCRECT | DT_LEFT | DT_EXPANDTABS);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(handle_, dc);
  Bounds size;
  size.width = toolkit_.Unscaled(measured.right - measured.left);
  size.height =
      toolkit_.Unscaled(std::max<std::int32_t>(measured.bottom - measured.top, metrics.tmHeight));
  return size;
}

void Win32ControlView::Command(WORD code) {
  if (refreshing_) return;
  switch (kind_) {
    case ControlKind::Button:
      // The button with the focus is the one that Enter presses, and looks it.
      if (code == BN_SETFOCUS) SendMessageA(handle_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      if (code == BN_KILLFOCUS) SendMessageA(handle_, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (code == BN_CLICKED) toolkit_.Click(model_);
      break;
    case ControlKind::Check:
      if (code == BN_CLICKED)
        model_.SetChecked(SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED, Origin::User);
      break;
    case ControlKind::Radio:
      // A click checks a radio button and never unchecks it; the model unchecks the others.
      if (code == BN_CLICKED) {
        SendMessageA(handle_, BM_SETCHECK, BST_CHECKED, 0);
        model_.SetChecked(true, Origin::User);
        toolkit_.UpdateRadioTabStops();
      }
      break;
    case ControlKind::Edit:
      if (code == EN_CHANGE) model_.SetCaption(WindowText(handle_), Origin::User);
      break;
    case ControlKind::Combo:
      if (code == CBN_EDITCHANGE) {
        model_.SetCaption(WindowText(handle_), Origin::User);
      } else if (code == CBN_SELCHANGE) {
        const auto index = static_cast<std::int32_t>(SendMessageA(handle_, CB_GETCURSEL, 0, 0));
        model_.SetSelectedIndex(index, Origin::User);
        // The field takes the chosen item's text, the script's own bytes.
        if (index >= 0 && index < model_.ItemCount())
          model_.SetCaption(model_.Item(index), Origin::User);
      }
      break;
    case ControlKind::ListBox:
      if (code == LBN_SELCHANGE)
        model_.SetSelectedIndex(
            static_cast<std::int32_t>(SendMessageA(handle_, LB_GETCURSEL, 0, 0)), Origin::User);
      break;
    case ControlKind::Bitmap:
    case ControlKind::Progress:
    case ControlKind::Text: break;
  }
}

// --- the toolkit ---

Win32Toolkit::Win32Toolkit(Files& files)
    : DesktopToolkit(files), instance_(GetModuleHandleA(nullptr)) {
  // The file dialogs and the accessibility service want the thread in an apartment.
  comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterGaugeClass(instance_);

  WNDCLASSEXA type{};
  if (!GetClassInfoExA(instance_, kWindowClass, &type)) {
    type = WNDCLASSEXA{};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = WindowProc;
    type.hInstance = instance_;
    type.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // The program's own icon, where its resources hold one.
    type.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(ZR_ICON_RESOURCE));
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = kWindowClass;
    RegisterClassExA(&type);
  }
  model_ = std::make_unique<WindowModel>(files_);
  const WindowState& state = model_->State();
  RECT outer{0, 0, kInitialClientWidth, kInitialClientHeight};
  AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
  window_ = CreateWindowExA(kWindowExStyle, kWindowClass, state.caption.c_str(), kWindowStyle,
                            Coordinate(state.bounds.left), Coordinate(state.bounds.top),
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            instance_, this);
  if (window_ == nullptr) throw PlatformError("Error creating window");
  // The window is made where the monitor's pixels an inch are known: its place, its size and
  // its font follow them. The system may have made the window larger before it reached this
  // toolkit: its client area now gets its size, with the frame that the system really draws.
  dpi_ = DpiOf(window_);
  MakeFont();
  RECT frame{}, client{};
  GetWindowRect(window_, &frame);
  GetClientRect(window_, &client);
  SetWindowPos(window_, nullptr, Coordinate(Scaled(state.bounds.left)),
               Coordinate(Scaled(state.bounds.top)),
               Extent(Scaled(kInitialClientWidth)) + (frame.right - frame.left) - client.right,
               Extent(Scaled(kInitialClientHeight)) + (frame.bottom - frame.top) - client.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE);
  model_->SetView(this);
}

// The stored font is 11 pixels high at 96 pixels an inch.
void Win32Toolkit::MakeFont() {
  HFONT old = font_;
  font_ = CreateFontA(static_cast<int>(Scaled(kFontHeight)), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                      FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontName);
  HDC dc = GetDC(window_);
  HGDIOBJ before = SelectObject(dc, font_);
  TEXTMETRICA metrics{};
  if (GetTextMetricsA(dc, &metrics))
    editHeight_ = metrics.tmHeight + static_cast<int>(Scaled(kEditFrameHeight));
  SelectObject(dc, before);
  ReleaseDC(window_, dc);
  for (const auto& [handle, view] : views_) view->Relayout();
  if (old != nullptr) DeleteObject(old);
}

// The window keeps its outer size as the script gave it, in the new pixels; its place is
// the one the system suggests on the new monitor.
void Win32Toolkit::ChangeDpi(int dpi, const RECT& suggested) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  MakeFont();
  const Bounds b = model_->State().bounds;
  const int width = widthAsked_ ? Extent(Scaled(b.width)) : suggested.right - suggested.left;
  const int height = heightAsked_ ? Extent(Scaled(b.height)) : suggested.bottom - suggested.top;
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(window_, nullptr, TRUE);
}

// The controls go before the window that holds them, and the window before its font.
Win32Toolkit::~Win32Toolkit() {
  closing_ = true;
  model_->SetView(nullptr);
  model_.reset();
  DestroyWindow(window_);
  if (font_ != nullptr) DeleteObject(font_);
  // An end asked for and never waited for does not end the next loop of this thread.
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  accessible_.reset();
  if (comStarted_) CoUninitialize();
}

int Win32Toolkit::NewControlId() {
  for (int tries = 0; tries <= kLastControlId - kFirstControlId; ++tries) {
    const int id = nextId_;
    nextId_ = nextId_ == kLastControlId ? kFirstControlId : nextId_ + 1;
    if (GetDlgItem(window_, id) == nullptr) return id;
  }
  throw PlatformError("Error creating window");
}

void Win32Toolkit::Detach(HWND handle) {
  views_.erase(handle);
  if (focusTarget_ == handle) focusTarget_ = nullptr;
  if (closing_) {
    DestroyWindow(handle);
    return;
  }
  if (HoldsFocus(handle)) FocusAwayFrom(handle);
  ShowWindow(handle, SW_HIDE);
  SetWindowLongPtrA(handle, GWLP_ID, 0);
  PostMessageA(window_, kDestroyControl, reinterpret_cast<WPARAM>(handle), 0);
}

std::unique_ptr<ControlView> Win32Toolkit::MakeView(ControlModel& model) {
  return std::make_unique<Win32ControlView>(*this, model);
}

void Win32Toolkit::Refresh(const WindowModel& model, Change change) {
  const WindowState& state = model.State();
  switch (change) {
    case Change::Caption: SetWindowTextA(window_, state.caption.c_str()); break;
    case Change::Visible: ShowWindow(window_, state.visible ? SW_SHOW : SW_HIDE); break;
    case Change::Bounds: ShowBounds(); break;
    case Change::Cursor: ShowCursor(); break;
    default: break;
  }
}

// The outer frame goes where the script says. Until the script sets a width or a height,
// the window keeps that of its initial client area.
void Win32Toolkit::ShowBounds() {
  const Bounds b = model_->State().bounds;
  RECT now{};
  GetWindowRect(window_, &now);
  const int width = widthAsked_ ? Extent(Scaled(b.width)) : now.right - now.left;
  const int height = heightAsked_ ? Extent(Scaled(b.height)) : now.bottom - now.top;
  SetWindowPos(window_, nullptr, Coordinate(Scaled(b.left)), Coordinate(Scaled(b.top)), width,
               height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The wait cursor shows at once while the mouse is over the window's own client area.
void Win32Toolkit::ShowCursor() {
  POINT at{};
  if (!GetCursorPos(&at) || WindowFromPoint(at) != window_) return;
  SendMessageA(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void Win32Toolkit::BringToFront() {
  SetForegroundWindow(window_);
  BringWindowToTop(window_);
  UpdateWindow(window_);
}

// Once the window has been shown, everything pending is painted first.
void Win32Toolkit::AwaitFirstPaint() { PostMessageA(window_, kWindowShown, 0, 0); }

std::string Win32Toolkit::CaptureClientArea(std::int32_t& width, std::int32_t& height) {
  return zr::CaptureClientArea(window_, width, height);
}

// --- the keyboard focus ---

void Win32Toolkit::FocusLater(HWND handle) {
  focusTarget_ = handle;
  if (IsWindowVisible(window_) && GetActiveWindow() == window_) SetFocus(handle);
}

void Win32Toolkit::FocusAwayFrom(HWND handle) {
  if (focusTarget_ == handle) focusTarget_ = nullptr;
  HWND next = GetNextDlgTabItem(window_, handle, FALSE);
  SetFocus(next != nullptr && next != handle ? next : window_);
}

// The window being activated gives the focus back to the control that had it, or that a
// script focused meanwhile, or else to the first control of the Tab order.
void Win32Toolkit::RestoreFocus() {
  HWND target = focusTarget_;
  if (target == nullptr || !IsWindow(target) || !IsChild(window_, target) ||
      !IsWindowVisible(target) || !IsWindowEnabled(target))
    target = GetNextDlgTabItem(window_, nullptr, FALSE);
  SetFocus(target != nullptr ? target : window_);
}

// --- the radio group ---

std::vector<std::pair<ControlModel*, HWND>> Win32Toolkit::ReachableRadios() const {
  std::vector<std::pair<ControlModel*, HWND>> radios;
  for (Control* control : model_->Controls()) {
    if (control->Kind() != ControlKind::Radio || !control->Visible() || !control->Enabled())
      continue;
    auto* model = static_cast<ControlModel*>(control);
    const auto* view = static_cast<const Win32ControlView*>(model->View());
    if (view != nullptr && views_.count(view->Handle()) != 0)
      radios.emplace_back(model, view->Handle());
  }
  return radios;
}

void Win32Toolkit::UpdateRadioTabStops() {
  if (closing_) return;
  const std::vector<std::pair<ControlModel*, HWND>> radios = ReachableRadios();
  HWND stop = radios.empty() ? nullptr : radios.front().second;
  for (const auto& [model, handle] : radios) {
    if (model->Checked()) {
      stop = handle;
      break;
    }
  }
  for (const auto& [handle, view] : views_) {
    if (view->Kind() != ControlKind::Radio) continue;
    const LONG_PTR style = GetWindowLongPtrA(handle, GWL_STYLE);
    const LONG_PTR wanted = handle == stop ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (wanted != style) SetWindowLongPtrA(handle, GWL_STYLE, wanted);
  }
}

// Right and Down go to the next radio, Left and Up to the previous one, round the group.
bool Win32Toolkit::MoveInRadioGroup(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  const bool forward = message.wParam == VK_RIGHT || message.wParam == VK_DOWN;
  if (!forward && message.wParam != VK_LEFT && message.wParam != VK_UP) return false;
  const auto at = views_.find(GetFocus());
  if (at == views_.end() || at->second->Kind() != ControlKind::Radio) return false;
  const std::vector<std::pair<ControlModel*, HWND>> radios = ReachableRadios();
  const auto here = std::find_if(radios.begin(), radios.end(),
                                 [&](const auto& radio) { return radio.second == at->first; });
  if (here == radios.end() || radios.size() < 2) return true;
  const auto index = static_cast<size_t>(here - radios.begin());
  const size_t next = (index + (forward ? 1 : radios.size() - 1)) % radios.size();
  const auto& [model, handle] = radios[next];
  SetFocus(handle);
  SendMessageA(handle, BM_SETCHECK, BST_CHECKED, 0);
  model->SetChecked(true, Origin::User);
  UpdateRadioTabStops();
  return true;
}

// --- the window's messages ---

LRESULT CALLBACK Win32Toolkit::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  Win32Toolkit* toolkit = ToolkitOf(window);
  if (toolkit == nullptr || toolkit->window_ == nullptr || window != toolkit->window_)
    return DefWindowProcA(window, message, wParam, lParam);
  return toolkit->OnMessage(message, wParam, lParam);
}

LRESULT Win32Toolkit::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto it = views_.find(reinterpret_cast<HWND>(lParam));
      if (lParam != 0 && it != views_.end()) it->second->Command(HIWORD(wParam));
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const auto it = views_.find(item->hwndItem);
      if (it == views_.end()) break;
      it->second->Draw(*item);
      return TRUE;
    }
    // The dialog keyboard: Enter presses the push button that has the focus.
    case DM_GETDEFID: {
      const auto it = views_.find(GetFocus());
      if (it != views_.end() && it->second->Kind() == ControlKind::Button)
        return MAKELRESULT(GetDlgCtrlID(it->first), DC_HASDEFID);
      return 0;
    }
    // Tab and Shift+Tab, and a mnemonic, move the focus to a control.
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                        : GetNextDlgTabItem(window_, GetFocus(), wParam != 0);
      if (target == nullptr) return 0;
      SetFocus(target);
      if ((SendMessageA(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
        SendMessageA(target, EM_SETSEL, 0, -1);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        if (HoldsFocus(window_)) focusTarget_ = GetFocus();
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      if (focusTarget_ != nullptr && IsWindow(focusTarget_) && IsWindowVisible(focusTarget_) &&
          IsWindowEnabled(focusTarget_))
        SetFocus(focusTarget_);
      return 0;
    // The wait cursor belongs to the window itself: a control shows its own cursor.
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) != window_) return FALSE;
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorA(nullptr, model_->State().waitCursor ? IDC_WAIT : IDC_ARROW));
        return TRUE;
      }
      break;
    // The script's outer size stands as it is, however small.
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = POINT{0, 0};
      return 0;
    }
    // The window's font is the one that its controls take.
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_DPICHANGED: ChangeDpi(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_SETFONT: return 0;
    case WM_CLOSE: EndProgram(0); return 0;
    case kDestroyControl: {
      HWND control = reinterpret_cast<HWND>(wParam);
      if (IsWindow(control) && GetParent(control) == window_ && views_.count(control) == 0)
        DestroyWindow(control);
      UpdateRadioTabStops();
      return 0;
    }
    case kWindowShown:
      if (IsWindowVisible(window_)) WindowShown();
      return 0;
    default: break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

// --- boxes and prompts ---

UINT IconOf(BoxKind kind) {
  switch (kind) {
    case BoxKind::Error: return MB_ICONERROR;
    case BoxKind::Confirm: return MB_ICONQUESTION;
    case BoxKind::Warning: return MB_ICONWARNING;
    case BoxKind::Information: break;
  }
  return MB_ICONINFORMATION;
}

std::string Win32Toolkit::ExecutablePath() const {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD got = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

BoxResult Win32Toolkit::RunBox(BoxKind icon, const std::string& title, const std::string& text,
                               BoxButtons buttons) {
  return RunMessageBox(BoxOwner(), title, text, IconOf(icon), buttons);
}

std::optional<std::string> Win32Toolkit::RunInputBox(const std::string& caption,
                                                     const std::string& prompt,
                                                     const std::string& fallback) {
  return zr::RunInputBox(BoxOwner(), caption, prompt, fallback);
}

std::optional<std::string> Win32Toolkit::RunFileDialog(FileDialogKind kind,
                                                       const std::string& filter,
                                                       const std::string& title,
                                                       const std::string& fileName) {
  return zr::RunFileDialog(BoxOwner(), kind, filter, title, fileName);
}

// --- events ---

// The dialog keyboard comes first: Tab, mnemonics, Enter and Escape are the window's.
void Win32Toolkit::Dispatch(MSG& message) {
  if (MoveInRadioGroup(message)) return;
  if (IsDialogMessageA(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

int Win32Toolkit::RunEvents() {
  MSG message;
  while (!EndStatus()) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    Dispatch(message);
  }
  return 0;
}

// Every loop ends, the outer one with [status].
void Win32Toolkit::EndEvents(int status) {
  ShowWindow(window_, SW_HIDE);
  PostQuitMessage(status);
}

// A quit that the program did not ask for ends it too.
void Win32Toolkit::HandlePendingEvents() {
  MSG message;
  while (!EndStatus() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      EndProgram(static_cast<int>(message.wParam));
      break;
    }
    Dispatch(message);
  }
}

}  // namespace

std::unique_ptr<Toolkit> CreateWin32Toolkit(Files& files) {
  return std::make_unique<Win32Toolkit>(files);
}

HWND Win32DialogWindow(const Toolkit& toolkit) {
  const auto* win32 = dynamic_cast<const Win32Toolkit*>(&toolkit);
  return win32 != nullptr ? win32->Handle() : nullptr;
}

HWND Win32ControlWindow(const Control& control) {
  const auto* model = dynamic_cast<const ControlModel*>(&control);
  const auto* view =
      model != nullptr ? dynamic_cast<const Win32ControlView*>(model->View()) : nullptr;
  return view != nullptr ? view->Handle() : nullptr;
}

}  // namespace zr
