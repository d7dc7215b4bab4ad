// The dialog command (the window's own subcommands and those that act on one control by
// name), the control tables, and the control creation lines.
#include "dialogs/dialog.h"

#include <algorithm>
#include <span>

#include "expressions/evaluate.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "interpreter/words.h"

namespace zr {

namespace {

constexpr int Index(ControlKind kind) { return static_cast<int>(kind); }

// --- the subcommands that act on the window ---

// "create", first argument, top, left, width, height: the window's outer frame. Every
// argument must be there, though the first has no effect; each number must pass the
// numeric test and then the integer conversion, in the order top, left, width, height.
void CreateWindow(Interpreter& in, const std::array<std::string, 7>& fields) {
  std::array<std::string_view, 5> args;
  for (int i = 0; i < 5; ++i) args[i] = TrimSpaces(fields[i + 2]);
  for (std::string_view arg : args)
    if (arg.empty()) ReportError(in, "ERROR - Dialog creation parameters missing");
  static constexpr std::string_view kNotNumeric[] = {
      "ERROR - Dialog top not numeric", "ERROR - Dialog left not numeric",
      "ERROR - Dialog width not numeric", "ERROR - Dialog height not numeric"};
  std::array<std::int32_t, 4> value{};
  for (int i = 0; i < 4; ++i) {
    if (!IsNumericText(args[i + 1])) ReportError(in, kNotNumeric[i]);
    value[i] = ToInteger(args[i + 1]);
  }
  Toolkit& toolkit = in.platform.toolkit;
  toolkit.SetWindowTop(value[0]);
  toolkit.SetWindowLeft(value[1]);
  toolkit.SetWindowWidth(value[2]);
  toolkit.SetWindowHeight(value[3]);
}

// "close" hides the window; the program goes on and every control stays.
void CloseWindow(Interpreter& in, const std::array<std::string, 7>&) {
  in.platform.toolkit.SetWindowVisible(false);
}

// "title", text: the caption, taken as written (not evaluated); it must not be empty.
void TitleWindow(Interpreter& in, const std::array<std::string, 7>& fields) {
  const std::string& text = fields[2];
  if (text.empty()) ReportError(in, "ERROR - Title requires parameter");
  in.platform.toolkit.SetWindowCaption(text);
}

// "cursor", word: exactly "wait", in lower case, gives the busy cursor; any other word
// gives the default cursor back.
void SetCursor(Interpreter& in, const std::array<std::string, 7>& fields) {
  in.platform.toolkit.SetWaitCursor(TrimSpaces(fields[2]) == "wait");
}

// --- the subcommands that act on one control ---

void ShowControl(Interpreter&, const FoundControl& found, const std::string&) {
  found.control->SetVisible(true);
}
void HideControl(Interpreter&, const FoundControl& found, const std::string&) {
  found.control->SetVisible(false);
}
void EnableControl(Interpreter&, const FoundControl& found, const std::string&) {
  found.control->SetEnabled(true);
}
void DisableControl(Interpreter&, const FoundControl& found, const std::string&) {
  found.control->SetEnabled(false);
}
void FocusControl(Interpreter& in, const FoundControl& found, const std::string&) {
  in.platform.toolkit.FocusControl(*found.control);
}

// "set": the value is evaluated only now, once the control is found. A list box or combo
// box has its selected item replaced (as if deleted, then the value inserted at the same
// index, so that nothing stays selected), or the value added at the end when nothing is
// selected; a gauge takes the value as an integer; every other kind takes it as its caption
// or text.
void SetControl(Interpreter& in, const FoundControl& found, const std::string& value) {
  const std::string text = EvaluateExpression(in, value);
  Control& control = *found.control;
  switch (found.kind) {
    case ControlKind::ListBox:
    case ControlKind::Combo: {
      const std::int32_t selected = control.SelectedIndex();
      if (selected >= 0) {
        control.ReplaceItem(selected, text);
      } else {
        control.AddItem(text);
      }
      break;
    }
    case ControlKind::Progress: control.SetProgress(ToInteger(text)); break;
    default: control.SetCaption(text); break;
  }
}

// "clear": the control leaves the table (the later ones of its kind move down) and is
// destroyed, which frees its name.
void ClearControl(Interpreter& in, const FoundControl& found, const std::string&) {
  RemoveControl(in.state.controls, found.kind, found.index);
  in.platform.toolkit.DestroyControl(*found.control);
}

// "clearsel": the list box's selected item is deleted; with nothing selected nothing happens.
void ClearSelection(Interpreter&, const FoundControl& found, const std::string&) {
  const std::int32_t selected = found.control->SelectedIndex();
  if (selected >= 0) found.control->DeleteItem(selected);
}

using K = ControlKind;
constexpr ControlKind kAllKinds[] = {K::Bitmap,  K::Button,   K::Check, K::Combo, K::Edit,
                                     K::ListBox, K::Progress, K::Radio, K::Text};
constexpr ControlKind kEnableKinds[] = {K::Button,  K::Check,    K::Combo, K::Edit,
                                        K::ListBox, K::Progress, K::Radio};
constexpr ControlKind kFocusKinds[] = {K::Button, K::Check,   K::Combo,
                                       K::Edit,   K::ListBox, K::Radio};
constexpr ControlKind kSetKinds[] = {K::Button, K::Check, K::Edit, K::ListBox,
                                     K::Combo,  K::Radio, K::Text, K::Progress};
constexpr ControlKind kListBoxKinds[] = {K::ListBox};

constexpr DialogSubcommand WindowRow(std::string_view word, int fields,
                                     void (*window)(Interpreter&,
                                                    const std::array<std::string, 7>&)) {
  return {word, {}, {}, false, {}, fields, window, nullptr};
}
constexpr DialogSubcommand ControlRow(std::string_view word, std::span<const ControlKind> kinds,
                                      std::string_view missing, bool needsValue,
                                      std::string_view notFound,
                                      void (*effect)(Interpreter&, const FoundControl&,
                                                     const std::string&)) {
  return {word, kinds, missing, needsValue, notFound, needsValue ? 3 : 2, nullptr, effect};
}

constexpr DialogSubcommand kSubcommands[] = {
    WindowRow("create", 6, CreateWindow),
    WindowRow("close", 1, CloseWindow),
    WindowRow("title", 2, TitleWindow),
    WindowRow("cursor", 2, SetCursor),
    ControlRow("show", kAllKinds, "ERROR - Show requires control parameter", false,
               "ERROR - Control", ShowControl),
    ControlRow("hide", kAllKinds, "ERROR - Hide requires control parameter", false,
               "ERROR - Control", HideControl),
    ControlRow("enable", kEnableKinds, "ERROR - Enable requires control parameter", false,
               "ERROR - Control", EnableControl),
    ControlRow("disable", kEnableKinds, "ERROR - Disable requires control parameter", false,
               "ERROR - Control", DisableControl),
    ControlRow("focus", kFocusKinds, "ERROR - Focus requires control parameter", false,
               "ERROR - Control", FocusControl),
    ControlRow("set", kSetKinds, "ERROR - Set requires two parameters", true, "ERROR - Control",
               SetControl),
    ControlRow("clear", kAllKinds, "ERROR - Clear requires control parameter", false,
               "ERROR - Control", ClearControl),
    ControlRow("clearsel", kListBoxKinds, "ERROR - Clearsel requires listbox parameter", false,
               "ERROR - Listbox", ClearSelection),
};

// The name is trimmed once more; it (and for "set" the value) must not be empty; the
// control is found among the subcommand's kinds, or the name as written is reported.
void RunControlSubcommand(Interpreter& in, const DialogSubcommand& sub,
                          const std::array<std::string, 7>& fields) {
  const std::string name(TrimSpaces(fields[2]));
  const std::string& value = fields[3];
  if (name.empty() || (sub.needsValue && value.empty())) ReportError(in, sub.missing);
  const std::optional<FoundControl> found = FindControlOf(in, name, sub.kinds);
  if (!found) ReportError(in, std::string(sub.notFound) + " \"" + name + "\" not found");
  sub.effect(in, *found, value);
}

// Reads field [n] of a control line as a number: blanks removed, then the integer conversion.
std::int32_t NumberField(std::string_view text, int n) {
  return ToInteger(TrimSpaces(FieldAt(text, ';', n)));
}

// Fields 6 and 7 of each kind, in the order of ControlKind.
constexpr ControlLineLayout kLayouts[] = {
    {SixthField::Picture, false, 6},  {SixthField::Caption, false, 6},
    {SixthField::Caption, true, 7},   {SixthField::Caption, false, 6},
    {SixthField::Caption, false, 6},  {SixthField::None, false, 5},
    {SixthField::Progress, false, 6}, {SixthField::Caption, true, 7},
    {SixthField::Caption, false, 6},
};
static_assert(std::size(kLayouts) == kControlKindCount, "one layout per control kind");

}  // namespace

ControlLineLayout LayoutOf(ControlKind kind) { return kLayouts[Index(kind)]; }

std::span<const DialogSubcommand> DialogSubcommands() { return kSubcommands; }

std::span<const std::string_view> DialogSubcommandWords() {
  static constexpr auto kWords = WordsOf(kSubcommands);
  return kWords;
}

void DialogCommand(Interpreter& in, const std::array<std::string, 7>& fields) {
  const std::string sub = LowerAscii(fields[1]);
  for (const DialogSubcommand& row : kSubcommands) {
    if (row.word != sub) continue;
    if (row.window != nullptr) return row.window(in, fields);
    return RunControlSubcommand(in, row, fields);
  }
  ReportError(in, "ERROR - Unknown dialog command \"" + sub + "\"");
}

std::string_view ControlLineFields(std::string_view text) {
  text = TrimSpaces(text);
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')')
    text = text.substr(1, text.size() - 2);
  return text;
}

// The argument text loses its blanks and one pair of enclosing parentheses, and is cut at
// ";". The fields are read in a fixed order (a caption, then top, left, width and height,
// then a progress value or a state), so a faulty line reports the first fault in that
// order, before any control exists. A full table of the kind is reported next. The control
// is then made (it keeps the number of this line), placed in the table, named, placed on
// the window and given its own setting; only then does the count rise, so a control whose
// name or picture fails stays on the window but no command reaches it, and the next control
// of its kind takes its entry.
void ControlLine(Interpreter& in, ControlKind kind, std::string_view argument) {
  const std::string_view text = ControlLineFields(argument);

  const ControlLineLayout layout = LayoutOf(kind);
  const std::string name(TrimSpaces(FieldAt(text, ';', 1)));
  std::string caption;
  if (layout.sixth == SixthField::Caption) caption = StripQuotes(in, FieldAt(text, ';', 6));
  const std::int32_t top = NumberField(text, 2);
  const std::int32_t left = NumberField(text, 3);
  const std::int32_t width = NumberField(text, 4);
  const std::int32_t height = NumberField(text, 5);
  std::int32_t progress = 0;
  bool checked = false;
  if (layout.sixth == SixthField::Progress) progress = NumberField(text, 6);
  if (layout.state) checked = NumberField(text, 7) == 1;
  const std::string picture(layout.sixth == SixthField::Picture ? TrimSpaces(FieldAt(text, ';', 6))
                                                                : std::string_view());

  ControlTable& table = in.state.controls;
  if (!HasRoom(table, kind)) ReportError(in, "ERROR - Too many controls of one kind (at most 32)");

  Toolkit& toolkit = in.platform.toolkit;
  Control& control = toolkit.CreateControl(kind);
  control.SetCreationLine(in.state.CurrentLine + 1);
  PlaceControl(table, kind, control);
  toolkit.SetControlName(control, name);
  control.SetTop(top);
  control.SetLeft(left);
  control.SetWidth(width);
  control.SetHeight(height);
  switch (kind) {
    case K::Bitmap: control.LoadPicture(picture); break;
    case K::Progress: control.SetProgress(progress); break;
    case K::ListBox: break;
    case K::Check:
    case K::Radio:
      control.SetCaption(caption);
      control.SetChecked(checked);
      break;
    default: control.SetCaption(caption); break;  // a button's clicks reach ButtonClick
  }
  CommitControl(table, kind);
}

}  // namespace zr
