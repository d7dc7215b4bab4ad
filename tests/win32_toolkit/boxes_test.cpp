// The boxes and prompts on Windows: the system's message box with each kind's title and
// icon and each set of buttons, the question, the input box built in memory, the open and
// save dialogs with the filter notation, and the error boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win32/win32_boxes.h"
#include "tests/win32_toolkit/harness.h"

namespace zr::win32test {
namespace {

// What a box looked like when it was answered.
struct Seen {
  std::string title;
  std::string text;
  // Stays null when no static control holds an icon, so the comparison with a system icon then
  // fails.
  HICON icon = nullptr;
  // Eight entries let the identifier serve as the index, up to IDNO at 7; entry 0 stays false.
  bool buttons[8] = {};  // by identifier: IDOK 1 ... IDNO 7
};

// Reads [box] into [seen], then presses its button [press] (0: closes it through its frame).
void Answer(HWND box, Seen& seen, int press) {
  // Everything is read before the press, because the press ends the box and its windows go with
  // it.
  seen.title = TextOf(box);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    // The bounds keep the identifier inside the array; a button numbered outside 1 to 7 is
    // ignored.
    if (ClassOf(child) == "Button" && id > 0 && id < 8) seen.buttons[id] = true;
    if (ClassOf(child) == "Static") {
      // A static control that shows text answers STM_GETICON with null, so the icon and the text
      // are told apart without knowing the controls' identifiers.
      const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
      if (icon != nullptr) seen.icon = icon;
      if (!TextOf(child).empty()) seen.text = TextOf(child);
    }
  }
  if (press == 0) {
    SendMessageA(box, WM_CLOSE, 0, 0);
  } else {
    // BM_CLICK makes the button notify its box as a mouse click would. The box must have a button
    // with this identifier, or nothing is pressed.
    SendMessageA(GetDlgItem(box, press), BM_CLICK, 0, 0);
  }
}

// With a null instance LoadIconA gives the system's shared icon, so handles can be compared for
// equality and must not be destroyed.
HICON SystemIcon(LPCSTR which) { return LoadIconA(nullptr, which); }

TEST(Win32Boxes, EachKindHasItsTitleAndIcon) {
  Runtime runtime;
  struct Case {
    BoxKind kind;
    const char* title;
    LPCSTR icon;
  } cases[] = {
      {BoxKind::Error, "Error", IDI_HAND},
      {BoxKind::Confirm, "Confirm", IDI_QUESTION},
      {BoxKind::Warning, "Warning", IDI_EXCLAMATION},
      {BoxKind::Information, "Information", IDI_ASTERISK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Seen seen;
    // The answer is arranged before the call that opens the box, since that call returns only once
    // the box has been answered.
    WhenModal([&seen](HWND box) { Answer(box, seen, IDOK); });
    runtime.toolkit().ShowMessage(c.kind, "caf\xe9 & more");
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.text, "caf\xe9 & more");
    EXPECT_EQ(seen.icon, SystemIcon(c.icon));
    EXPECT_TRUE(seen.buttons[IDOK]);
  }
}

// The frame is used for closing only with YesNoCancel, where it counts as Cancel; the system
// disables the close button of a box with just Yes and No.
TEST(Win32Boxes, EachButtonSetAndTheButtonPressed) {
  Runtime runtime;
  struct Case {
    BoxButtons buttons;
    std::vector<int> shown;
    int press;
    BoxResult result;
  } cases[] = {
      {BoxButtons::Ok, {IDOK}, IDOK, BoxResult::Ok},
      {BoxButtons::OkCancel, {IDOK, IDCANCEL}, IDCANCEL, BoxResult::Cancel},
      {BoxButtons::OkCancel, {IDOK, IDCANCEL}, IDOK, BoxResult::Ok},
      {BoxButtons::YesNoCancel, {IDYES, IDNO, IDCANCEL}, IDYES, BoxResult::Yes},
      {BoxButtons::YesNoCancel, {IDYES, IDNO, IDCANCEL}, IDNO, BoxResult::No},
      {BoxButtons::YesNoCancel, {IDYES, IDNO, IDCANCEL}, 0, BoxResult::Cancel},
      {BoxButtons::YesNo, {IDYES, IDNO}, IDNO, BoxResult::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    Seen seen;
    WhenModal([&seen, &c](HWND box) { Answer(box, seen, c.press); });
    EXPECT_EQ(runtime.toolkit().MessageBox(BoxKind::Confirm, c.buttons, "?"), c.result);
    // Checks the absent buttons as well as the present ones: for YesNo, identifiers 6 and 7 must
    // be seen and 1 to 5 must not.
    for (int id = IDOK; id <= IDNO; ++id)
      EXPECT_EQ(seen.buttons[id], std::count(c.shown.begin(), c.shown.end(), id) == 1) << id;
  }
}

TEST(Win32Boxes, AQuestionIsAnInformationBoxWithYesAndNo) {
  Runtime runtime;
  for (const auto& [press, yes] : {std::pair{IDYES, true}, std::pair{IDNO, false}}) {
    Seen seen;
    WhenModal([&seen, press = press](HWND box) { Answer(box, seen, press); });
    EXPECT_EQ(runtime.toolkit().Ask("Continue?"), yes);
    EXPECT_EQ(seen.title, "Information");
    EXPECT_EQ(seen.icon, SystemIcon(IDI_ASTERISK));
    EXPECT_TRUE(seen.buttons[IDYES] && seen.buttons[IDNO] && !seen.buttons[IDCANCEL]);
  }
}

TEST(Win32Boxes, ErrorBoxesOfThePlatform) {
  Runtime runtime;
  Seen seen;
  WhenModal([&seen](HWND box) { Answer(box, seen, IDOK); });
  runtime.toolkit().ShowPlatformError("Cannot open file x.bmp");
  EXPECT_EQ(seen.title, "zr_win32_toolkit_tests") << "the application's title";
  // The message is passed without a full stop and expected with one.
  EXPECT_EQ(seen.text, "Cannot open file x.bmp.");
  EXPECT_EQ(seen.icon, SystemIcon(IDI_HAND));
  Seen start;
  WhenModal([&start](HWND box) { Answer(box, start, IDOK); });
  runtime.toolkit().ShowApplicationError("Stream read error");
  EXPECT_EQ(start.title, "Application Error");
  // Only the message with its added full stop is looked for, so the test leaves the rest of the
  // text open.
  EXPECT_NE(start.text.find("Stream read error."), std::string::npos) << start.text;
}

// Types [text] into the field of the input box [box], as the keyboard would.
void TypeInto(HWND box, const std::string& text) {
  HWND field = FindWindowExA(box, nullptr, "Edit", nullptr);
  // Selects the whole default, so that the first character typed replaces it: "B\xf6" becomes
  // "Alice" and not a mixture of both.
  SendMessageA(field, EM_SETSEL, 0, -1);
  // The cast keeps a byte above 0x7F from being sign-extended into a wrong character code.
  for (char c : text) SendMessageA(field, WM_CHAR, static_cast<unsigned char>(c), 1);
}

TEST(Win32Boxes, TheInputBoxGivesTheTypedTextOrItsDefault) {
  Runtime runtime;
  struct Case {
    const char* typed;  // nullptr: the field is left as it is
    int press;
    std::string result;
  } cases[] = {
      {nullptr, IDOK, "B\xf6"},
      {"Alice", IDOK, "Alice"},
      {"Alice", IDCANCEL, "B\xf6"},
      {"Alice", 0, "B\xf6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    std::string title, prompt, field;
    // The strings are captured by reference, filled while the box is open and checked after
    // InputBox returns. The field is read before anything is typed, so it shows the default.
    WhenModal([&, c](HWND box) {
      title = TextOf(box);
      prompt = TextOf(FindWindowExA(box, nullptr, "Static", nullptr));
      field = TextOf(FindWindowExA(box, nullptr, "Edit", nullptr));
      if (c.typed != nullptr) TypeInto(box, c.typed);
      if (c.press == 0) {
        SendMessageA(box, WM_CLOSE, 0, 0);
      } else {
        SendMessageA(GetDlgItem(box, c.press), BM_CLICK, 0, 0);
      }
    });
    EXPECT_EQ(runtime.toolkit().InputBox("Input", "Your name? & more", "B\xf6"), c.result);
    EXPECT_EQ(title, "Input");
    EXPECT_EQ(prompt, "Your name? & more");
    EXPECT_EQ(field, "B\xf6");
  }
}

TEST(Win32Boxes, FilterNotationAsTheSystemsFilter) {
  using namespace std::string_literals;
  // The system's filter is a run of name and pattern pairs, each string ended by a null, with one
  // more null at the end. The s suffix keeps these inner nulls in the expected string. Blanks and
  // empty patterns are dropped, so " *.txt ; ; *.log " gives "*.txt;*.log"; a missing name or
  // pattern is taken from its partner, so "Docs" stands for both; an empty filter becomes "*.*".
  struct Case {
    std::string filter, system;
  } cases[] = {
      {"Text files|*.txt;*.log|All|*.*", "Text files\0*.txt;*.log\0All\0*.*\0\0"s},
      {" Text | *.txt ; ; *.log ", "Text\0*.txt;*.log\0\0"s},
      {"*.txt", "*.txt\0*.txt\0\0"s},
      {"|*.bmp", "*.bmp\0*.bmp\0\0"s},
      {"Pictures|*.bmp|Docs", "Pictures\0*.bmp\0Docs\0Docs\0\0"s},
      {"", "*.*\0*.*\0\0"s},
      {"|", "*.*\0*.*\0\0"s},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemFileFilter(c.filter), c.system) << c.filter;
}

// The identifiers of the system's file dialog: its filter list and its file name field.
constexpr int kFilterList = 0x470;
constexpr int kNameCombo = 0x47C;
constexpr int kNameField = 0x480;

// The name is held by a combo box in some dialogs and by a plain edit field in others, so the
// second is tried when the first is absent.
void SetFileName(HWND dialog, const std::string& name) {
  HWND field = GetDlgItem(dialog, kNameCombo);
  if (field == nullptr) field = GetDlgItem(dialog, kNameField);
  SetWindowTextA(field, name.c_str());
}

// Looks the control up in the same order as SetFileName, so both work on the same one.
std::string FileName(HWND dialog) {
  HWND field = GetDlgItem(dialog, kNameCombo);
  if (field == nullptr) field = GetDlgItem(dialog, kNameField);
  return TextOf(field);
}

TEST(Win32Boxes, FileDialogsGiveTheChosenPathAndKeepTheCurrentDirectory) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog title, x\n"), std::nullopt);
  const std::string chosen = runtime.dir().Write("chosen.txt", "x");
  std::filesystem::create_directory(runtime.dir().File("elsewhere"));
  // The system's file dialogs can change the process's current directory. The Save case picks a
  // path in another directory, so such a change would show in the comparison after the call.
  const std::string before = std::filesystem::current_path().string();
  struct Case {
    FileDialogKind kind;
    std::string preset, typed;
    bool choose;
    std::optional<std::string> result;
  } cases[] = {
      {FileDialogKind::Open, "", chosen, true, chosen},
      {FileDialogKind::Open, "preset.txt", "", false, std::nullopt},
      {FileDialogKind::Save, "", runtime.dir().File("elsewhere\\new.txt"), true,
       runtime.dir().File("elsewhere\\new.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string title, shownName;
    std::vector<std::string> filters;
    WhenModal([&, c](HWND dialog) {
      title = TextOf(dialog);
      shownName = FileName(dialog);
      HWND list = GetDlgItem(dialog, kFilterList);
      for (int i = 0; i < SendMessageA(list, CB_GETCOUNT, 0, 0); ++i) {
        // CB_GETLBTEXT copies without being told the buffer's size, so the filter names used here
        // must stay shorter than 256 bytes.
        char item[256] = {};
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        filters.push_back(item);
      }
      if (!c.choose) {
        // Sends the command that the Cancel button would send, and returns before any name is set.
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      SetFileName(dialog, c.typed);
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(
        runtime.toolkit().FileDialog(c.kind, "Text files|*.txt|All|*.*", "Choose one", c.preset),
        c.result);
    EXPECT_EQ(title, "Choose one");
    EXPECT_EQ(shownName, c.preset);
    // The list shows the names alone; the patterns are not part of its entries here.
    EXPECT_EQ(filters, (std::vector<std::string>{"Text files", "All"}));
    EXPECT_EQ(std::filesystem::current_path().string(), before);
  }
}

}  // namespace
}  // namespace zr::win32test

namespace zr::win32test {
namespace {

// Whether a modal dialog of this thread was shown; the timer below closes any it finds.
bool dialogSeen = false;
// Matches the window class that the system gives its dialogs and message boxes. The cancel is
// posted, not sent, so the enumeration does not wait for the dialog to handle it; TRUE lets the
// enumeration go on to the next window.
BOOL CALLBACK CloseDialog(HWND window, LPARAM) {
  if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
    dialogSeen = true;
    PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  }
  return TRUE;
}
void CALLBACK CloseDialogs(HWND, UINT, UINT_PTR, DWORD) {
  EnumThreadWindows(GetCurrentThreadId(), CloseDialog, 0);
}

TEST(Win32Boxes, UnattendedNoBoxWaitsForAnAnswer) {
  // Set only while the Runtime is constructed and removed before the first box, so the setting
  // must take effect during construction and does not reach later tests.
  _putenv("ZR_EXIT_AFTER_SHOW=1");
  Runtime runtime;
  _putenv("ZR_EXIT_AFTER_SHOW=");
  dialogSeen = false;
  // A timer without a window fires through the thread's message loop, which a modal box keeps
  // running. A box that did open would be cancelled after about 50 ms instead of holding up the
  // test.
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseDialogs);
  Toolkit& toolkit = runtime.toolkit();
  EXPECT_EQ(toolkit.MessageBox(BoxKind::Confirm, BoxButtons::YesNoCancel, "?"), BoxResult::Cancel);
  EXPECT_FALSE(toolkit.Ask("Continue?"));
  EXPECT_EQ(toolkit.InputBox("Input", "Name?", "Bob"), "Bob");
  EXPECT_EQ(toolkit.FileDialog(FileDialogKind::Open, "*.txt", "Choose", ""), std::nullopt);
  toolkit.ShowMessage(BoxKind::Error, "x");
  toolkit.ShowPlatformError("y");
  toolkit.ShowApplicationError("z");
  // The identifier returned by SetTimer is needed here, as the timer belongs to no window.
  KillTimer(nullptr, timer);
  // The results above cannot prove this alone: a box cancelled by the timer could also give
  // Cancel, the default text or no path.
  EXPECT_FALSE(dialogSeen);
}

}  // namespace
}  // namespace zr::win32test
