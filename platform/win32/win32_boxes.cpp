// The message box, the input box and the file dialogs through the system's ANSI functions:
// every text goes to the screen as its bytes, in the system's code page.
#include "platform/win32/win32_boxes.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zr {

namespace {

// Where a box stands: over its owner while the owner is shown, else in the middle of the
// screen's work area.
void CentreOver(HWND box, HWND owner) {
  RECT area{};
  if (owner != nullptr && IsWindowVisible(owner)) {
    GetWindowRect(owner, &area);
  } else {
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  RECT own{};
  GetWindowRect(box, &own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  x = std::max<int>(work.left, std::min<int>(x, work.right - width));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
  SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- the input box ---

constexpr WORD kPromptId = 100;
constexpr WORD kFieldId = 101;
// The classes of the dialog items, by their atoms.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
// The box's layout in pixels.
constexpr int kMargin = 8;
constexpr int kLeastClientWidth = 270;
constexpr int kFieldHeight = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kGap = 6;

struct InputState {
  const std::string* caption;
  const std::string* prompt;
  const std::string* fallback;
  std::string typed;
  bool edited = false;
};

// A dialog template built word by word: the header, then each item on a 4-byte boundary.
// Texts are left empty here and set through the ANSI functions when the box opens.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, WORD items) {
    PutLong(style);
    PutLong(0);  // extended style
    words_.push_back(items);
    for (int i = 0; i < 4; ++i) words_.push_back(0);  // x, y, cx, cy: laid out later
    words_.push_back(0);                              // no menu
    words_.push_back(0);                              // the standard dialog class
    words_.push_back(0);                              // an empty title
    words_.push_back(8);                              // the font's point size, then its name
    for (const char* c = "MS Sans Serif"; *c != 0; ++c) words_.push_back(static_cast<WORD>(*c));
    words_.push_back(0);
  }

  void Item(DWORD style, WORD id, WORD classAtom) {
    if (words_.size() % 2 != 0) words_.push_back(0);
    PutLong(style | WS_CHILD | WS_VISIBLE);
    PutLong(0);
    for (int i = 0; i < 4; ++i) words_.push_back(0);
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(classAtom);
    words_.push_back(0);  // an empty title
    words_.push_back(0);  // no creation data
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void PutLong(DWORD value) {
    words_.push_back(static_cast<WORD>(value & 0xFFFF));
    words_.push_back(static_cast<WORD>(value >> 16));
  }
  std::vector<WORD> words_;
};

// Places the prompt, the field and the two buttons by the prompt's size, and the box over
// its owner.
void LayOut(HWND box) {
  HWND prompt = GetDlgItem(box, kPromptId);
  HDC dc = GetDC(box);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(box, WM_GETFONT, 0, 0)));
  const std::string text = WindowText(prompt);
  RECT measured{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &measured,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box, dc);

  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const int widest = std::max<int>(kLeastClientWidth, (work.right - work.left) * 3 / 4);
  const int promptWidth = std::min<int>(measured.right - measured.left, widest - 2 * kMargin);
  const int promptHeight = std::max<int>(measured.bottom - measured.top, metrics.tmHeight);
  const int width = std::max(kLeastClientWidth, promptWidth + 2 * kMargin);
  const int fieldTop = kMargin + promptHeight + kGap;
  const int buttonTop = fieldTop + kFieldHeight + 2 * kGap;
  const int height = buttonTop + kButtonHeight + kMargin;

  MoveWindow(prompt, kMargin, kMargin, promptWidth, promptHeight, FALSE);
  MoveWindow(GetDlgItem(box, kFieldId), kMargin, fieldTop, width - 2 * kMargin, kFieldHeight,
             FALSE);
  MoveWindow(GetDlgItem(box, IDOK), width / 2 - kButtonWidth - kGap / 2, buttonTop, kButtonWidth,
             kButtonHeight, FALSE);
  MoveWindow(GetDlgItem(box, IDCANCEL), width / 2 + kGap / 2, buttonTop, kButtonWidth,
             kButtonHeight, FALSE);
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrA(box, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(box, GWL_EXSTYLE)));
  SetWindowPos(box, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOver(box, GetWindow(box, GW_OWNER));
}

INT_PTR CALLBACK InputBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(box, DWLP_USER, lParam);
      const auto* state = reinterpret_cast<const InputState*>(lParam);
      SetWindowTextA(box, state->caption->c_str());
      SetDlgItemTextA(box, kPromptId, state->prompt->c_str());
      HWND field = GetDlgItem(box, kFieldId);
      SendMessageA(field, EM_SETLIMITTEXT, 0, 0);
      SetWindowTextA(field, state->fallback->c_str());
      LayOut(box);
      SendMessageA(field, EM_SETSEL, 0, -1);
      SetFocus(field);
      return FALSE;
    }
    case WM_COMMAND: {
      auto* state = reinterpret_cast<InputState*>(GetWindowLongPtrA(box, DWLP_USER));
      if (LOWORD(wParam) == IDOK && state != nullptr) {
        HWND field = GetDlgItem(box, kFieldId);
        state->edited = SendMessageA(field, EM_GETMODIFY, 0, 0) != 0;
        state->typed = WindowText(field);
        EndDialog(box, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

// --- file dialogs ---

// The longest path a file dialog gives back, with room for what the user types.
constexpr size_t kFileNameCapacity = 32768;

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t cut = text.find(separator, start);
    parts.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return parts;
    start = cut + 1;
  }
}

// One pattern list ("*.txt; *.log") without blanks and empty patterns ("*.txt;*.log").
std::string CleanPatterns(const std::string& patterns) {
  std::string out;
  for (const std::string& part : Split(patterns, ';')) {
    const std::string pattern = TrimBlanks(part);
    if (pattern.empty()) continue;
    if (!out.empty()) out += ';';
    out += pattern;
  }
  return out;
}

}  // namespace

BoxResult RunMessageBox(HWND owner, const std::string& title, const std::string& text, UINT icon,
                        BoxButtons buttons) {
  UINT type = icon | MB_SETFOREGROUND;
  if (owner == nullptr) type |= MB_TASKMODAL;
  switch (buttons) {
    case BoxButtons::Ok: type |= MB_OK; break;
    case BoxButtons::OkCancel: type |= MB_OKCANCEL; break;
    case BoxButtons::YesNoCancel: type |= MB_YESNOCANCEL; break;
    case BoxButtons::YesNo: type |= MB_YESNO; break;
  }
  switch (MessageBoxA(owner, text.c_str(), title.c_str(), type)) {
    case IDOK: return BoxResult::Ok;
    case IDYES: return BoxResult::Yes;
    case IDNO: return BoxResult::No;
    default: return BoxResult::Cancel;
  }
}

std::optional<std::string> RunInputBox(HWND owner, const std::string& caption,
                                       const std::string& prompt, const std::string& fallback) {
  DialogTemplate layout(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 4);
  layout.Item(SS_LEFT | SS_NOPREFIX, kPromptId, kStaticAtom);
  layout.Item(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kFieldId, kEditAtom);
  layout.Item(WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, kButtonAtom);
  layout.Item(WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, kButtonAtom);
  InputState state{&caption, &prompt, &fallback, {}, false};
  const INT_PTR pressed = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), layout.Get(), owner,
                                                  InputBoxProc, reinterpret_cast<LPARAM>(&state));
  if (pressed != IDOK) return std::nullopt;
  return state.edited ? state.typed : fallback;
}

std::string SystemFileFilter(const std::string& filter) {
  std::string plain = filter;
  plain.erase(std::remove(plain.begin(), plain.end(), '\0'), plain.end());
  const std::vector<std::string> parts = Split(plain, '|');
  std::string out;
  for (size_t i = 0; i < parts.size(); i += 2) {
    std::string description = TrimBlanks(parts[i]);
    std::string patterns = CleanPatterns(i + 1 < parts.size() ? parts[i + 1] : std::string());
    if (patterns.empty()) patterns = CleanPatterns(description);
    if (patterns.empty()) continue;
    if (description.empty()) description = patterns;
    out += description;
    out += '\0';
    out += patterns;
    out += '\0';
  }
  if (out.empty()) out.append("*.*\0*.*\0", 8);
  out += '\0';
  return out;
}

std::optional<std::string> RunFileDialog(HWND owner, FileDialogKind kind, const std::string& filter,
                                         const std::string& title, const std::string& fileName) {
  const std::string systemFilter = SystemFileFilter(filter);
  std::vector<char> file(kFileNameCapacity, '\0');
  std::copy_n(fileName.begin(), std::min(fileName.size(), file.size() - 1), file.begin());
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = systemFilter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title.c_str();
  // The script's current directory is not the dialog's to change.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  const BOOL chosen =
      kind == FileDialogKind::Open ? GetOpenFileNameA(&dialog) : GetSaveFileNameA(&dialog);
  if (!chosen) return std::nullopt;
  return std::string(file.data());
}

}  // namespace zr
