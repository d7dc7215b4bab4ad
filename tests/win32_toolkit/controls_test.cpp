// The controls on Windows: each kind as the system's own control, texts as their bytes,
// what the user does (messages sent to the controls, keys) read back from the window model,
// what scripts do shown in the controls, the gauge's look, pictures, labels and heights.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "platform/platform_error.h"
#include "platform/win32/win32_accessible.h"
#include "platform/win32/win32_gauge.h"
#include "tests/win32_toolkit/harness.h"

namespace zr::win32test {
namespace {

// Starts small scripts in a Runtime, takes the real windows of their controls and compares two
// sides: what the system reports for a window and what the window model holds. User actions go in
// as messages and are read back from the model, while changes made through Control methods are
// read back from the window. Sent messages have been handled when the call returns, but posted
// ones need a Pump before their effect can be checked. The helpers read texts, places and styles,
// and build the picture files that the tests load.
bool SameClass(HWND window, const char* name) {
  return lstrcmpiA(ClassOf(window).c_str(), name) == 0;
}

// The whole style word, read afresh from the window, so callers mask the bits they compare.
LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrA(window, GWL_STYLE); }

// Where [control] stands in its window's client area.
RECT PlaceOf(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  // The rectangle is mapped as two points, its top left and bottom right corners; the null source
  // window means screen coordinates, which is what GetWindowRect gives.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// A notification [code] of [control] to its window, as the control itself sends it.
void Notify(HWND control, WORD code) {
  // Setting a selection with LB_SETCURSEL or CB_SETCURSEL raises no notification, so the tests
  // send it themselves. The low word carries the control's id and the high word the code.
  SendMessageA(GetParent(control), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
               reinterpret_cast<LPARAM>(control));
}

std::string ListItem(HWND list, int index) {
  // The length leaves out the closing null that LB_GETTEXT writes, so the buffer is one byte
  // longer and is cut back afterwards. The index must be that of an existing row: LB_ERR is -1,
  // which as a size would be huge.
  const auto length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

std::string ComboItem(HWND combo, int index) {
  // Reads a row of the list, not the combo box's field, which TextOf gives. The buffer has room
  // for the closing null, and the index must exist, as for ListItem.
  const auto length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Posts the key [key] down and up to [window], as the keyboard would, and handles it.
void PressKey(Runtime& runtime, HWND window, WPARAM key) {
  // The keys are posted so that they pass through the message loop run by Pump; a sent message
  // would go straight to the window's procedure and skip what a loop does with Tab, Enter or the
  // arrows.
  PostMessageA(window, WM_KEYDOWN, key, 1);
  // The two top bits say that the key was down before and is now being released; the low 1 is the
  // repeat count.
  PostMessageA(window, WM_KEYUP, key, 1 | 0xC0000000);
  runtime.Pump();
}

TEST(Win32Controls, EveryKindIsTheSystemsOwnControl) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("button ok;10;20;75;25;OK\n"
                          "check box;40;20;100;20;Check;1\n"
                          "combo co;70;20;100;120;typed\n"
                          "edit ed;100;20;100;21;text\n"
                          "listbox li;130;20;100;60\n"
                          "progress pr;200;20;100;20;30\n"
                          "radio ra;230;20;100;20;Radio;0\n"
                          "text la;260;20;0;0;Label\n"),
            std::nullopt);
  // One row for each control of the script: mask picks the style bits under test and style is the
  // value they must have. The button's mask leaves out the BS_DEFPUSHBUTTON bit, since a button
  // may become the default one when it gets the focus. The combo box's mask holds both drop-down
  // styles, so a list without an edit field would not pass.
  struct Case {
    const char* name;
    const char* className;
    LONG_PTR mask, style;
    const char* text;
  } cases[] = {
      {"ok", "Button", BS_TYPEMASK & ~BS_DEFPUSHBUTTON, BS_PUSHBUTTON, "OK"},
      {"box", "Button", BS_TYPEMASK, BS_AUTOCHECKBOX, "Check"},
      {"co", "ComboBox", CBS_DROPDOWN | CBS_DROPDOWNLIST | CBS_SORT, CBS_DROPDOWN, "typed"},
      {"ed", "Edit", ES_MULTILINE | ES_AUTOHSCROLL, ES_AUTOHSCROLL, "text"},
      {"li", "ListBox", LBS_NOTIFY | LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL, LBS_NOTIFY, ""},
      {"pr", kGaugeClass, 0, 0, "pr"},
      {"ra", "Button", BS_TYPEMASK, BS_RADIOBUTTON, "Radio"},
      {"la", "Static", SS_TYPEMASK, SS_LEFTNOWORDWRAP, "Label"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND control = runtime.ControlWindow(c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(SameClass(control, c.className)) << ClassOf(control);
    EXPECT_EQ(StyleOf(control) & c.mask, c.style);
    EXPECT_EQ(GetParent(control), runtime.Window());
    EXPECT_TRUE(IsWindowVisible(control));
    // The list box is left out here, so the empty text in its row is not compared.
    if (std::strcmp(c.name, "li") != 0) {
      EXPECT_EQ(TextOf(control), c.text);
    }
    const RECT place = PlaceOf(control);
    // Only the corner is compared; sizes are left to the tests of labels and one-line fields,
    // which need not take the size that the script gives.
    const Bounds b = runtime.ControlNamed(c.name)->GetBounds();
    EXPECT_EQ(place.left, b.left);
    EXPECT_EQ(place.top, b.top);
  }
  EXPECT_EQ(SendMessageA(runtime.ControlWindow("box"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageA(runtime.ControlWindow("ra"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_NE(GetWindowLongPtrA(runtime.ControlWindow("ed"), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(GaugeValue(runtime.ControlWindow("pr")), 30);
  // The windows stand in the order of creation, which is the Tab order.
  std::vector<std::string> order;
  // Walks the child windows from the top of the Z order down, the order in which dialog keyboard
  // handling steps through them. A child that belongs to no control adds nothing to the list.
  for (HWND child = GetWindow(runtime.Window(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    for (Control* control : runtime.toolkit().Controls())
      if (runtime.ControlWindow(control->Name()) == child) order.push_back(control->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"ok", "box", "co", "ed", "li", "pr", "ra", "la"}));
}

TEST(Win32Controls, TextsAreShownAsTheirBytes) {
  Runtime runtime;
  // None of the three bytes above 0x7f is valid UTF-8 where it stands, so a text taken for UTF-8
  // on the way would come back changed.
  const std::string bytes = "caf\xe9 \x80 \xff";
  ASSERT_EQ(runtime.Start("button b;1;1;75;25;x\nedit e;30;1;100;21;\nlistbox l;60;1;100;60\n"),
            std::nullopt);
  runtime.ControlNamed("b")->SetCaption(bytes);
  runtime.ControlNamed("e")->SetCaption(bytes);
  runtime.ControlNamed("l")->AddItem(bytes);
  EXPECT_EQ(TextOf(runtime.ControlWindow("b")), bytes);
  EXPECT_EQ(TextOf(runtime.ControlWindow("e")), bytes);
  EXPECT_EQ(ListItem(runtime.ControlWindow("l"), 0), bytes);
  // An edit field reports a change of its text even when a program made it, so the model is read
  // again to see that nothing different was written back.
  EXPECT_EQ(runtime.ControlNamed("e")->Caption(), bytes) << "showing a text changes nothing";
}

TEST(Win32Controls, AClickRunsTheButtonsLabel) {
  Runtime runtime;
  // The label go has the button's name, which ties it to the click. BM_CLICK is sent, so the label
  // has run to its end when the call returns and no Pump is needed.
  ASSERT_EQ(runtime.Start("button go;1;1;75;25;Go\n:go\ndialog set, go, Done\n"), std::nullopt);
  HWND button = runtime.ControlWindow("go");
  SendMessageA(button, BM_CLICK, 0, 0);
  EXPECT_EQ(TextOf(button), "Done");
  EXPECT_EQ(runtime.ControlNamed("go")->Caption(), "Done");
}

TEST(Win32Controls, WhatTheUserDoesReachesTheModel) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("check c;1;1;100;20;C;0\n"
                          "radio r1;30;1;100;20;R1;1\nradio r2;60;1;100;20;R2;0\n"
                          "edit e;90;1;100;21;\n"
                          "listbox l;120;1;100;60\nlist l, add, zero\nlist l, add, one\n"
                          "combo co;190;1;100;100;start\nlist co, add, red\nlist co, add, blue\n"),
            std::nullopt);
  HWND check = runtime.ControlWindow("c");
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_TRUE(runtime.ControlNamed("c")->Checked());
  SendMessageA(check, BM_CLICK, 0, 0);
  EXPECT_FALSE(runtime.ControlNamed("c")->Checked());

  // A click checks a radio button and unchecks the others; a second click keeps it checked.
  HWND r2 = runtime.ControlWindow("r2");
  // The style BS_RADIOBUTTON does not check itself on a click, so the answer to the click has to
  // set both the model and the windows. Both are compared in each round.
  for (int click = 0; click < 2; ++click) {
    SendMessageA(r2, BM_CLICK, 0, 0);
    EXPECT_TRUE(runtime.ControlNamed("r2")->Checked());
    EXPECT_FALSE(runtime.ControlNamed("r1")->Checked());
    EXPECT_EQ(SendMessageA(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(runtime.ControlWindow("r1"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  }

  // Typing into the edit field.
  HWND edit = runtime.ControlWindow("e");
  // Where char is signed, \xe9 would widen to a negative number; going through unsigned char keeps
  // the character code at 0xe9.
  for (char c : std::string("Hi\xe9"))
    PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
  runtime.Pump();
  EXPECT_EQ(runtime.ControlNamed("e")->Caption(), "Hi\xe9");

  HWND list = runtime.ControlWindow("l");
  SendMessageA(list, LB_SETCURSEL, 1, 0);
  Notify(list, LBN_SELCHANGE);
  EXPECT_EQ(runtime.ControlNamed("l")->SelectedIndex(), 1);

  // Choosing an item of the combo box gives its field the item's text; typing changes it.
  HWND combo = runtime.ControlWindow("co");
  // The rows are red at 0 and blue at 1, so choosing row 1 must replace the text start with blue
  // in the model.
  SendMessageA(combo, CB_SETCURSEL, 1, 0);
  Notify(combo, CBN_SELCHANGE);
  EXPECT_EQ(runtime.ControlNamed("co")->SelectedIndex(), 1);
  EXPECT_EQ(runtime.ControlNamed("co")->Caption(), "blue");
  // The edit field is the child window of a drop-down combo box; its list is not a child of it, so
  // the first child is the field.
  HWND field = GetWindow(combo, GW_CHILD);
  ASSERT_NE(field, nullptr);
  SetWindowTextA(field, "green");
  Notify(combo, CBN_EDITCHANGE);
  EXPECT_EQ(runtime.ControlNamed("co")->Caption(), "green");
}

TEST(Win32Controls, WhatScriptsDoIsShown) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("listbox l;1;1;100;80\n"
                          "list l, add, a\nlist l, add, b\nlist l, add, c\n"
                          "combo co;100;1;100;100;text\nlist co, add, x\nlist co, add, y\n"
                          "button b;1;120;75;25;B\n"),
            std::nullopt);
  HWND list = runtime.ControlWindow("l");
  Control& l = *runtime.ControlNamed("l");
  ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  // Replacing the selected item, inserting before it, deleting and clearing, one row each.
  l.SetSelectedIndex(1);
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
  // The rows go from a, b, c to a, B, c, then to first, a, B, c, and deleting row 3 leaves first,
  // a, B. The window's rows and selection are then compared with the model's own, so a step missed
  // on either side shows.
  l.ReplaceItem(1, "B");
  l.InsertItem(0, "first");
  l.DeleteItem(3);
  std::vector<std::string> shown;
  for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
    shown.push_back(ListItem(list, i));
  EXPECT_EQ(shown, l.Items());
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), l.SelectedIndex());
  l.SetItems({"p", "q"});
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ListItem(list, 1), "q");
  l.ClearItems();
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);

  // A combo box keeps its text when its items change or go.
  HWND combo = runtime.ControlWindow("co");
  Control& co = *runtime.ControlNamed("co");
  // Unlike a choice made by the user, a selection set through the model leaves the field's text
  // alone: it stays text and does not become y.
  co.SetSelectedIndex(1);
  EXPECT_EQ(TextOf(combo), "text");
  co.ReplaceItem(0, "X");
  EXPECT_EQ(ComboItem(combo, 0), "X");
  co.ClearItems();
  EXPECT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(TextOf(combo), "text");

  HWND button = runtime.ControlWindow("b");
  // IsWindowVisible also needs the parent to be visible, so the later check for true holds only
  // because Start has shown the window.
  runtime.ControlNamed("b")->SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(button));
  runtime.ControlNamed("b")->SetVisible(true);
  EXPECT_TRUE(IsWindowVisible(button));
  runtime.ControlNamed("b")->SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(button));
  runtime.ControlNamed("b")->SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(button));
}

TEST(Win32Controls, TheKeyboardMovesAndPresses) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("text la;4;1;0;0;&Name:\n"
                          "edit name;1;60;100;21;\n"
                          "button ok;30;1;75;25;OK\n"
                          "button other;30;90;75;25;Other\n"
                          ":ok\ndialog set, ok, Pressed\n"),
            std::nullopt);
  HWND edit = runtime.ControlWindow("name");
  HWND ok = runtime.ControlWindow("ok");
  // Handles what showing the window left in the queue, so that activation and focus have settled.
  // Without the foreground window the focus checks below would mean nothing, which is why the next
  // check ends the test when it fails.
  runtime.Pump();
  ASSERT_EQ(GetForegroundWindow(), runtime.Window()) << "the shown window is active";
  EXPECT_EQ(GetFocus(), edit) << "the first control of the Tab order has the focus";
  // The focused window is asked for again before each key, because the key before it may have
  // moved the focus. The label comes first in creation order but takes no focus, so the Tab order
  // is name, ok, other.
  PressKey(runtime, GetFocus(), VK_TAB);
  EXPECT_EQ(GetFocus(), ok);
  EXPECT_EQ(StyleOf(ok) & BS_TYPEMASK, BS_DEFPUSHBUTTON) << "the focused button is the default";
  PressKey(runtime, GetFocus(), VK_RETURN);
  EXPECT_EQ(TextOf(ok), "Pressed") << "Enter pressed the focused button";
  PressKey(runtime, GetFocus(), VK_TAB);
  EXPECT_EQ(GetFocus(), runtime.ControlWindow("other"));
  // The default style follows the focus: ok had it while focused and must give it up when other
  // takes over.
  EXPECT_EQ(StyleOf(ok) & BS_TYPEMASK, BS_PUSHBUTTON);
  // Alt+N, the label's mnemonic, moves the focus to the control after the label.
  PostMessageA(GetFocus(), WM_SYSCHAR, 'n', 1 | 1 << 29);
  runtime.Pump();
  EXPECT_EQ(GetFocus(), edit);
}

// All radio buttons of the window are one group, wherever they stand in creation order:
// Tab enters it once, at the checked radio (or the first), the arrow keys move to and check
// the next or previous radio, round the group, and Space keeps the checked one checked.
TEST(Win32Controls, TheKeyboardReachesAndChoosesTheRadioButtons) {
  Runtime runtime;
  // The check box stands between r2 and r3, so the group is not a run of neighbours and the arrow
  // keys have to pass over c.
  ASSERT_EQ(runtime.Start("edit e;1;1;100;21;\n"
                          "radio r1;30;1;100;20;R1;1\n"
                          "radio r2;50;1;100;20;R2;0\n"
                          "check c;70;1;100;20;C;0\n"
                          "radio r3;90;1;100;20;R3;0\n"
                          "button go;120;1;75;25;&Go\n"
                          ":go\n"
                          "info [@value(r1)] [@value(r2)] [@value(r3)]\n"),
            std::nullopt);
  runtime.Pump();
  ASSERT_EQ(GetForegroundWindow(), runtime.Window());
  // One digit each for r1, r2 and r3, so 010 means that r2 alone is checked and any second checked
  // radio would show.
  const auto checked = [&] {
    std::string states;
    for (const char* name : {"r1", "r2", "r3"})
      states += runtime.ControlNamed(name)->Checked() ? '1' : '0';
    return states;
  };
  const auto focused = [&]() -> std::string {
    for (const char* name : {"e", "r1", "r2", "c", "r3", "go"})
      if (GetFocus() == runtime.ControlWindow(name)) return name;
    return "(other)";
  };
  SetFocus(runtime.ControlWindow("e"));
  // The keys: Tab, Right, Down, Space, Tab, Tab.
  struct Step {
    WPARAM key;
    bool shift;
    // The control expected to have the focus after the key, by name, and below it the expected
    // digits of checked().
    const char* focus;
    const char* states;
  } steps[] = {
      {VK_TAB, false, "r1", "100"},   {VK_RIGHT, false, "r2", "010"}, {VK_DOWN, false, "r3", "001"},
      {VK_SPACE, false, "r3", "001"}, {VK_TAB, false, "go", "001"},   {VK_TAB, true, "r3", "001"},
      {VK_DOWN, false, "r1", "100"},  {VK_UP, false, "r3", "001"},    {VK_LEFT, false, "r2", "010"},
      {VK_TAB, true, "e", "010"},     {VK_TAB, false, "r2", "010"},   {VK_TAB, false, "c", "010"},
  };
  // Each step starts where the last one ended. Down on r3 wraps to r1, and Up on r1 wraps back to
  // r3. Near the end Shift+Tab leaves the group from r2 to e, Tab comes back to r2 because it is
  // the checked one, and the next Tab goes on to c.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(focused()) + " then key " + std::to_string(step.key));
    if (step.shift) {
      // A posted Tab says nothing about Shift, which is looked up in the thread's key state, so
      // the state is changed there: the top bit, 0x80, means that the key is down.
      BYTE keys[256] = {};
      GetKeyboardState(keys);
      keys[VK_SHIFT] = 0x80;
      SetKeyboardState(keys);
    }
    PressKey(runtime, GetFocus(), step.key);
    if (step.shift) {
      // Shift is released again once the key has been handled, or the following steps would run
      // with it held.
      BYTE keys[256] = {};
      GetKeyboardState(keys);
      keys[VK_SHIFT] = 0;
      SetKeyboardState(keys);
    }
    EXPECT_EQ(focused(), step.focus);
    EXPECT_EQ(checked(), step.states);
  }
  // A radio that is disabled is passed over.
  runtime.ControlNamed("r3")->SetEnabled(false);
  SetFocus(runtime.ControlWindow("r2"));
  // From r2 the next radio would be r3; with that one disabled the move goes round to r1 and
  // checks it.
  PressKey(runtime, GetFocus(), VK_DOWN);
  EXPECT_EQ(focused(), "r1");
  EXPECT_EQ(checked(), "100");
}

TEST(Win32Controls, AScriptsFocusHoldsOnceTheWindowIsShown) {
  Runtime runtime;
  // Without the focus command the first field, a, would have the focus, so finding it on b shows
  // that the script's wish outlived the showing of the window.
  ASSERT_EQ(runtime.Start("edit a;1;1;100;21;\nedit b;30;1;100;21;\ndialog focus, b\n"),
            std::nullopt);
  runtime.Pump();
  EXPECT_EQ(GetFocus(), runtime.ControlWindow("b"));
  // Hiding the control with the focus moves the focus on.
  runtime.ControlNamed("b")->SetVisible(false);
  EXPECT_NE(GetFocus(), runtime.ControlWindow("b"));
  // A hidden control cannot take the focus, and asking for it is answered with an exception rather
  // than passed over.
  EXPECT_THROW(runtime.toolkit().FocusControl(*runtime.ControlNamed("b")), PlatformError);
}

TEST(Win32Controls, AButtonMayClearItselfInItsOwnClick) {
  Runtime runtime;
  // The label clears the very button whose click runs it, then makes a new one of the same name.
  // The old window's handle is taken before the click, since a lookup by name finds the new button
  // afterwards.
  ASSERT_EQ(runtime.Start("button b;1;1;75;25;B\n:b\ndialog clear, b\nbutton b;1;100;75;25;New\n"),
            std::nullopt);
  HWND old = runtime.ControlWindow("b");
  SendMessageA(old, BM_CLICK, 0, 0);
  // When the click returns the old window must be hidden, but its end is only asked for after the
  // Pump: the button's own procedure is still at work on the click while the label runs.
  EXPECT_FALSE(IsWindowVisible(old));
  runtime.Pump();
  EXPECT_FALSE(IsWindow(old));
  HWND now = runtime.ControlWindow("b");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(TextOf(now), "New");
}

// Whether [colour] is black, or white, within a little.
bool Dark(COLORREF colour) {
  return GetRValue(colour) < 60 && GetGValue(colour) < 60 && GetBValue(colour) < 60;
}
// Dark and Light leave a gap between them, so a middle grey such as 128, 128, 128 counts as
// neither and fails both checks.
bool Light(COLORREF colour) {
  return GetRValue(colour) > 200 && GetGValue(colour) > 200 && GetBValue(colour) > 200;
}

TEST(Win32Controls, TheGaugeIsABlackBarOnWhiteRepaintedAtOnce) {
  Runtime runtime;
  // A width of 202 leaves 200 pixels inside a border of one pixel on each side, so one percent is
  // 2 pixels and the bottom right corner is pixel 201, 19.
  ASSERT_EQ(runtime.Start("dialog create,x,10,10,300,200\nprogress p;10;10;202;20;0\n"),
            std::nullopt);
  runtime.Pump();
  HWND gauge = runtime.ControlWindow("p");
  // shown is value held to the range 0 to 100: 150 becomes 100 and -5 becomes 0. The last case
  // grows the bar again after it was empty.
  struct Case {
    int value;
    int shown;
  } cases[] = {{50, 50}, {150, 100}, {-5, 0}, {25, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // No message is handled between the change and the look: the gauge has painted itself.
    runtime.ControlNamed("p")->SetProgress(c.value);
    EXPECT_EQ(GaugeValue(gauge), c.shown);
    EXPECT_TRUE(Dark(PixelOf(gauge, 0, 0))) << "a single black border";
    EXPECT_TRUE(Dark(PixelOf(gauge, 201, 19)));
    // The bar fills the inside from the left to the value; the text stands in the middle.
    const int inside = 200;
    for (int percent : {5, 20, 80, 95}) {
      // The 1 steps over the border, so 5, 20, 80 and 95 percent look at x = 11, 41, 161 and 191.
      // Row 3 lies above the text in the middle, and none of these percentages equals a shown
      // value, so the exact edge of the bar does not matter.
      const COLORREF pixel = PixelOf(gauge, 1 + inside * percent / 100, 3);
      if (percent < c.shown) {
        EXPECT_TRUE(Dark(pixel)) << percent << "%";
      } else {
        EXPECT_TRUE(Light(pixel)) << percent << "%";
      }
    }
  }
}

// A 24-bit bitmap of [width] by [height] pixels, all of [colour].
std::string BitmapFile(int width, int height, COLORREF colour) {
  // Bitmap rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes and are stored as 8,
  // while 20 pixels take 60 and need no padding.
  const int row = (width * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  // A positive height means that rows are stored from the bottom up, which makes no difference for
  // a single colour.
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  // Stored low byte first, this gives the letters BM that open a bitmap file.
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(row * height);
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  for (int y = 0; y < height; ++y) {
    std::string line(static_cast<size_t>(row), '\0');
    for (int x = 0; x < width; ++x) {
      // Pixels are stored as blue, green, red, the reverse of the order in a COLORREF.
      line[static_cast<size_t>(x) * 3] = static_cast<char>(GetBValue(colour));
      line[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(GetGValue(colour));
      line[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(GetRValue(colour));
    }
    bytes += line;
  }
  return bytes;
}

// An icon file with one 32-bit image of [side] pixels, all of [colour].
std::string IconFile(int side, COLORREF colour) {
  const std::string bitmap = BitmapFile(side, side, colour);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = side;
  // An icon image counts its colour rows and its mask rows together, so a side of 16 is given as
  // 32.
  info.biHeight = side * 2;
  info.biPlanes = 1;
  info.biBitCount = 32;
  std::string image(reinterpret_cast<const char*>(&info), sizeof info);
  for (int i = 0; i < side * side; ++i) {
    image += static_cast<char>(GetBValue(colour));
    image += static_cast<char>(GetGValue(colour));
    image += static_cast<char>(GetRValue(colour));
    image += '\xff';
  }
  // The mask has one bit a pixel in rows padded to 4 bytes, which is 64 bytes for a side of 16.
  // Zero bits mean that the picture covers the background.
  image += std::string(static_cast<size_t>((side + 31) / 32 * 4 * side), '\0');  // the mask
  // The length is passed because the text holds null bytes. The words are a reserved zero, type 1
  // for an icon, and a count of one image.
  std::string file("\0\0\1\0\1\0", 6);
  // Width and height have one byte each in the directory entry, so side must stay below 256.
  file += static_cast<char>(side);
  file += static_cast<char>(side);
  file += std::string("\0\0\1\0\x20\0", 6);
  const auto size = static_cast<std::uint32_t>(image.size());
  file.append(reinterpret_cast<const char*>(&size), 4);
  // The image follows the 6 bytes of the header and the 16 of the single directory entry.
  const std::uint32_t offset = 22;
  file.append(reinterpret_cast<const char*>(&offset), 4);
  return file + image;
}

// Draws a rectangle of [colour] over the whole of a [side]-pixel picture on [dc].
void FillPicture(HDC dc, int side, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // With the null pen a rectangle comes out one pixel smaller at the right and bottom, so one is
  // added to cover the whole picture.
  Rectangle(dc, 0, 0, side + 1, side + 1);
  // The old objects go back first, because a brush must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void WriteEnhancedMetafile(const std::string& path, int side, COLORREF colour) {
  // The frame is measured in hundredths of a millimetre, 2540 to the inch, so 20 pixels at 96 an
  // inch become 529.
  const RECT frame{0, 0, side * 2540 / 96, side * 2540 / 96};
  HDC dc = CreateEnhMetaFileA(nullptr, path.c_str(), &frame, nullptr);
  FillPicture(dc, side, colour);
  // Closing finishes the file and returns a handle; deleting the handle frees it and leaves the
  // file on disk.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

// A placeable Windows metafile of [side] logical units at 96 an inch.
void WriteWindowsMetafile(const std::string& path, int side, COLORREF colour) {
  HDC dc = CreateMetaFileA(nullptr);
  SetWindowExtEx(dc, side, side, nullptr);
  FillPicture(dc, side, colour);
  HMETAFILE metafile = CloseMetaFile(dc);
  // The first call, without a buffer, only asks for the size; the second fetches the bytes.
  std::string bits(GetMetaFileBitsEx(metafile, 0, nullptr), '\0');
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
  DeleteMetaFile(metafile);
  std::uint16_t header[11] = {
      0xCDD7, 0x9AC6, 0, 0, 0, static_cast<std::uint16_t>(side), static_cast<std::uint16_t>(side),
      96,     0,      0, 0};
  // The last word is the checksum, the exclusive or of the ten words before it. It starts at zero,
  // so the header must be complete before this loop.
  for (int i = 0; i < 10; ++i) header[10] ^= header[i];
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out << bits;
}

// When the gauge is drawn in the middle of a run, so is every other control that the run
// changed before it: nothing is left for the next paint of the message loop. No input is
// taken meanwhile: a key waiting for the edit field stays waiting.
TEST(Win32Controls, WhatTheRunChangedIsDrawnWithTheGauge) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("dialog create,x,10,10,300,200\n"
                          "progress g;10;10;202;20;0\n"
                          "text t;40;10;0;0;Copied part 0 of 10\n"
                          "check c;70;10;150;20;Done;0\n"
                          "edit e;100;10;100;21;\n"
                          "button go;130;10;60;25;Go\n"
                          ":go\n"
                          "dialog set,t,Copied part 4 of 10\n"
                          "dialog set,c,All done\n"
                          "dialog set,g,40\n"),
            std::nullopt);
  runtime.Pump();
  HWND edit = runtime.ControlWindow("e");
  // The key is posted before the click is sent, so it lies in the queue during the whole run. It
  // must be neither taken then nor lost: the Pump at the end delivers it.
  PostMessageA(edit, WM_CHAR, 'a', 1);
  SendMessageA(runtime.ControlWindow("go"), BM_CLICK, 0, 0);
  // Without a rectangle to fill, GetUpdateRect only tells whether some part still waits to be
  // painted. This has to be asked before the next Pump, which would paint it anyway.
  for (const char* name : {"t", "c", "g"})
    EXPECT_FALSE(GetUpdateRect(runtime.ControlWindow(name), nullptr, FALSE))
        << name << " has been drawn as it is now";
  EXPECT_EQ(TextOf(edit), "") << "no key was taken in the middle of the run";
  runtime.Pump();
  EXPECT_EQ(TextOf(edit), "a");
}

TEST(Win32Controls, PicturesStandAtTheirOwnSizeInTheTopLeftCorner) {
  Runtime runtime;
  const COLORREF red = RGB(255, 0, 0);
  // The script names the pictures without a path, so they are put into its directory before Start
  // runs it.
  runtime.dir().Write("red.bmp", BitmapFile(20, 20, red));
  runtime.dir().Write("red.ico", IconFile(16, red));
  WriteEnhancedMetafile(runtime.dir().File("red.emf"), 20, red);
  WriteWindowsMetafile(runtime.dir().File("red.wmf"), 20, red);
  ASSERT_EQ(runtime.Start("dialog create,x,10,10,300,300\n"
                          "bitmap b;0;0;60;60;red.bmp\nbitmap i;0;70;60;60;red.ico\n"
                          "bitmap e;70;0;60;60;red.emf\nbitmap w;70;70;60;60;red.wmf\n"),
            std::nullopt);
  runtime.Pump();
  for (const char* name : {"b", "i", "e", "w"}) {
    SCOPED_TRACE(name);
    HWND picture = runtime.ControlWindow(name);
    // Both points lie inside the smallest picture, 16 pixels wide, while 40, 40 lies outside the
    // largest, 20 wide, but inside the control. A stretched picture would cover 40, 40, and a
    // centred one would miss 2, 2.
    EXPECT_EQ(PixelOf(picture, 2, 2), red);
    EXPECT_EQ(PixelOf(picture, 12, 12), red);
    // Neither stretched nor centred: the rest of the control shows the window.
    EXPECT_EQ(PixelOf(picture, 40, 40), GetSysColor(COLOR_BTNFACE));
  }
  runtime.dir().Write("bad.bmp", "not a picture");
  EXPECT_THROW(runtime.ControlNamed("b")->LoadPicture("bad.bmp"), PlatformError);
}

TEST(Win32Controls, LabelsShowMnemonicsAndSizeThemselves) {
  Runtime runtime;
  // The sizes given, 500 by 500 and 1 by 1, must make no difference. The caption of c is changed
  // after the start to see that a label measures itself again.
  ASSERT_EQ(runtime.Start("text a;1;1;500;500;A&B\ntext b;20;1;1;1;A&&B\n"
                          "text c;40;1;0;0;one\ntext d;80;1;0;0;\n"),
            std::nullopt);
  runtime.ControlNamed("c")->SetCaption("two\r\nlines");
  HWND window = runtime.Window();
  HDC dc = GetDC(window);
  // A fresh device context has the system's default font, so the window's own font is selected
  // before measuring.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE plain{}, ampersand{};
  // This function counts & as an ordinary character, so the texts are measured as they should
  // appear: AB for A&B, and A&B for A&&B.
  GetTextExtentPoint32A(dc, "AB", 2, &plain);
  GetTextExtentPoint32A(dc, "A&B", 3, &ampersand);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  EXPECT_EQ(TextOf(runtime.ControlWindow("a")), "A&B");
  EXPECT_EQ(runtime.ControlNamed("a")->GetBounds().width, plain.cx) << "& marks the B";
  EXPECT_EQ(runtime.ControlNamed("b")->GetBounds().width, ampersand.cx) << "&& is one &";
  EXPECT_EQ(runtime.ControlNamed("a")->GetBounds().height, metrics.tmHeight);
  EXPECT_EQ(runtime.ControlNamed("c")->GetBounds().height, 2 * metrics.tmHeight);
  // An empty label keeps the height of one line although its width is 0.
  EXPECT_EQ(runtime.ControlNamed("d")->GetBounds().height, metrics.tmHeight);
  EXPECT_EQ(runtime.ControlNamed("d")->GetBounds().width, 0);
  const RECT place = PlaceOf(runtime.ControlWindow("a"));
  EXPECT_EQ(place.right - place.left, plain.cx);
}

TEST(Win32Controls, OneLineFieldsKeepTheHeightOfTheirStyle) {
  Runtime runtime;
  ASSERT_EQ(runtime.Start("edit e;1;1;100;80;x\nedit f;1;120;100;10;y\ncombo c;100;1;100;120;z\n"),
            std::nullopt);
  const RECT tall = PlaceOf(runtime.ControlWindow("e"));
  const RECT low = PlaceOf(runtime.ControlWindow("f"));
  // Heights of 80 and 10 were asked for, and both fields must end up equally high.
  EXPECT_EQ(tall.bottom - tall.top, low.bottom - low.top);
  EXPECT_LT(tall.bottom - tall.top, 30);
  EXPECT_GT(tall.bottom - tall.top, 15);
  // A combo box shows its field alone until it drops its list.
  const RECT combo = PlaceOf(runtime.ControlWindow("c"));
  EXPECT_LT(combo.bottom - combo.top, 30);
}

TEST(Win32Controls, ControlsWithoutANameOfTheirOwnTextAreNamed) {
  Runtime runtime;
  runtime.dir().Write("pic.bmp", BitmapFile(2, 2, RGB(0, 0, 0)));
  ASSERT_EQ(runtime.Start("progress gauge;1;1;100;20;5\nbitmap pic;30;1;10;10;pic.bmp\n"
                          "edit field;60;1;100;21;typed\n"),
            std::nullopt);
  // Gauges and pictures have no caption to show, so their window text is the control's name.
  EXPECT_EQ(TextOf(runtime.ControlWindow("gauge")), "gauge");
  EXPECT_EQ(TextOf(runtime.ControlWindow("pic")), "pic");
  AccessibleNames probe;
  HWND other = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  // Tries a name on a throwaway edit window first. Where the system refuses it the rest is
  // skipped, and the window is destroyed before that decision so that it goes in either case.
  const bool served = probe.Set(other, "probe");
  DestroyWindow(other);
  if (!served) GTEST_SKIP() << "the system's accessibility service takes no names here";
  IAccessible* accessible = nullptr;
  ASSERT_TRUE(SUCCEEDED(
      AccessibleObjectFromWindow(runtime.ControlWindow("field"), static_cast<DWORD>(OBJID_CLIENT),
                                 IID_IAccessible, reinterpret_cast<void**>(&accessible))));
  VARIANT self{};
  self.vt = VT_I4;
  // Asks for the name of the object itself, not of one of its children.
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  EXPECT_TRUE(SUCCEEDED(accessible->get_accName(self, &name)));
  accessible->Release();
  // The call may succeed and still give no name, so the pointer is checked by itself. The object
  // is released before this line, because a failed assertion leaves the test at once.
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, L"field");
  SysFreeString(name);
}

}  // namespace
}  // namespace zr::win32test
