// The headless runner: start-up, the first run, then the actions in order.
#include "tools/zrtool/runner.h"

#include <cstdlib>
#include <optional>

#include "dialogs/dialog.h"
#include "interpreter/text.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/host.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "run/program.h"
#include "run/run.h"

namespace zr {

namespace {

enum class ActionKind { Click, Type, Select, Check, Answer, Dump };

struct Action {
  ActionKind kind;
  std::string name;
  std::string value;
};

// Reads the actions; a message for the first one that is not well formed.
std::optional<std::string> ParseActions(const std::vector<std::string>& words,
                                        std::vector<Action>& actions) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--dump") {
      actions.push_back({ActionKind::Dump, {}, {}});
      continue;
    }
    const bool takesValue = word == "--click" || word == "--type" || word == "--select" ||
                            word == "--check" || word == "--answer";
    if (!takesValue) return "unknown action: " + word;
    if (i + 1 == words.size()) return word + " needs an argument";
    const std::string& arg = words[++i];
    if (word == "--click") {
      actions.push_back({ActionKind::Click, arg, {}});
    } else if (word == "--answer") {
      if (arg != "ok" && arg != "cancel" && arg != "yes" && arg != "no" && !arg.starts_with("="))
        return "bad answer: " + arg + " (ok, cancel, yes, no or =TEXT)";
      actions.push_back({ActionKind::Answer, {}, arg});
    } else {
      const size_t eq = arg.find('=');
      if (eq == std::string::npos) return word + " takes NAME=VALUE: " + arg;
      const std::string value = arg.substr(eq + 1);
      if (word == "--select") {
        try {
          ToInteger(value);
        } catch (const PlatformError&) {
          return "--select takes NAME=INDEX: " + arg;
        }
      }
      if (word == "--check" && value != "0" && value != "1")
        return "--check takes NAME=0 or NAME=1: " + arg;
      const ActionKind kind = word == "--type"     ? ActionKind::Type
                              : word == "--select" ? ActionKind::Select
                                                   : ActionKind::Check;
      actions.push_back({kind, arg.substr(0, eq), value});
    }
  }
  return std::nullopt;
}

constexpr const char* kKindWords[] = {"bitmap",  "button",   "check", "combo", "edit",
                                      "listbox", "progress", "radio", "text"};

// The control on the window of one of [kinds] whose name matches [name], as FindControl
// matches names (trimmed, without regard to case; an empty name matches nothing).
ControlModel* FindOnWindow(HeadlessToolkit& toolkit, const std::string& name,
                           std::initializer_list<ControlKind> kinds) {
  // An empty name finds the first control without a name, which a user can click too.
  const std::string key = LowerAscii(TrimSpaces(name));
  for (Control* control : toolkit.Controls()) {
    for (ControlKind kind : kinds)
      if (control->Kind() == kind && LowerAscii(control->Name()) == key)
        return toolkit.Model().ModelOf(*control);
  }
  return nullptr;
}

std::string Bracket(const std::string& text) {
  return std::string("[").append(EscapeTranscript(text)).append("]");
}

}  // namespace

std::vector<std::string> DumpLines(Interpreter& in) {
  std::vector<std::string> lines;
  const WindowState w = in.platform.toolkit.Window();
  lines.push_back(
      "window: caption=" + Bracket(w.caption) + " visible=" + (w.visible ? "1" : "0") +
      " left=" + std::to_string(w.bounds.left) + " top=" + std::to_string(w.bounds.top) +
      " width=" + std::to_string(w.bounds.width) + " height=" + std::to_string(w.bounds.height) +
      " cursor=" + (w.waitCursor ? "wait" : "default"));
  for (int k = 0; k < kControlKindCount; ++k) {
    for (int i = 0; i < in.state.controls.counts[k]; ++i) {
      const Control& c = *in.state.controls.entries[k][i];
      const Bounds b = c.GetBounds();
      std::string line =
          std::string(kKindWords[k]) + " " + c.Name() + ": visible=" + (c.Visible() ? "1" : "0") +
          " enabled=" + (c.Enabled() ? "1" : "0") + " left=" + std::to_string(b.left) +
          " top=" + std::to_string(b.top) + " width=" + std::to_string(b.width) +
          " height=" + std::to_string(b.height);
      switch (static_cast<ControlKind>(k)) {
        case ControlKind::Button:
        case ControlKind::Text: line += " caption=" + Bracket(c.Caption()); break;
        case ControlKind::Check:
        case ControlKind::Radio:
          line += " caption=" + Bracket(c.Caption()) + " checked=" + (c.Checked() ? "1" : "0");
          break;
        case ControlKind::Edit: line += " text=" + Bracket(c.Caption()); break;
        case ControlKind::Progress: line += " progress=" + std::to_string(c.Progress()); break;
        case ControlKind::Bitmap: line += " picture=" + Bracket(c.PictureFile()); break;
        case ControlKind::Combo: line += " text=" + Bracket(c.Caption()); [[fallthrough]];
        case ControlKind::ListBox: {
          std::string items;
          for (const std::string& item : c.Items()) {
            if (!items.empty()) items += '|';
            items += EscapeTranscript(item);
          }
          line += " items=[" + items + "] selected=" + std::to_string(c.SelectedIndex());
          break;
        }
      }
      lines.push_back(line);
    }
  }
  return lines;
}

int RunTest(const std::string& script, const std::vector<std::string>& words, std::ostream& out,
            std::ostream& err) {
  std::vector<Action> actions;
  if (const auto problem = ParseActions(words, actions)) {
    err << "zrtool test: " << *problem << "\n";
    return 2;
  }
  // The script is found by its full path, fixed once, as the runtime finds its own.
  const std::optional<std::string> resolved = FullPath(script);
  if (!resolved) {
    err << "zrtool test: cannot read script " << script << "\n";
    return 2;
  }
  NativeFiles files;
  try {
    files.ReadFile(*resolved);
  } catch (const PlatformError&) {
    err << "zrtool test: cannot read script " << script << "\n";
    return 2;
  }

  NativeIniFiles ini(files);
  HeadlessToolkit toolkit(out, err, files);
  HeadlessShell shell(toolkit);
  NativeProcess process(0, nullptr);
  NativeClock systemClock;
  std::optional<FixedClock> fixedClock;
  if (const char* fixed = std::getenv("ZR_TEST_TIME")) {
    if (const auto time = ParseLocalTime(fixed)) fixedClock.emplace(*time);
  }
  Clock& clock = fixedClock ? static_cast<Clock&>(*fixedClock) : systemClock;
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{*resolved, false, false});

  const auto finish = [&](int status) {
    toolkit.WriteLine("exit: " + std::to_string(status));
    return status;
  };

  // Answers given before the first other action serve the prompts of the first run.
  size_t next = 0;
  while (next < actions.size() && actions[next].kind == ActionKind::Answer)
    toolkit.QueueAnswer(actions[next++].value);

  if (const std::optional<int> status = StartProgram(in, StartupKind::Runner))
    return finish(*status);

  for (; next < actions.size(); ++next) {
    const Action& action = actions[next];
    switch (action.kind) {
      case ActionKind::Answer: toolkit.QueueAnswer(action.value); break;
      case ActionKind::Dump:
        for (const std::string& line : DumpLines(in)) toolkit.WriteLine(line);
        break;
      case ActionKind::Click: {
        // The button is found in ControlTable, as the script's commands find it: one whose
        // creation failed is out of reach. A button the user cannot reach (hidden, disabled,
        // or on a hidden window) cannot be clicked either. A button without a name is found
        // by the empty name.
        const std::optional<FoundControl> found =
            FindControl(in, TrimSpaces(action.name), {ControlKind::Button});
        Control* button = found ? found->control : nullptr;
        if (button == nullptr || !button->Visible() || !button->Enabled() ||
            !toolkit.Window().visible) {
          toolkit.WriteLine("no-button: " + EscapeTranscript(action.name));
          break;
        }
        toolkit.Click(*button);
        if (const std::optional<int> status = toolkit.EndStatus()) return finish(*status);
        break;
      }
      case ActionKind::Type: {
        ControlModel* field =
            FindOnWindow(toolkit, action.name, {ControlKind::Edit, ControlKind::Combo});
        if (field == nullptr) {
          toolkit.WriteLine("no-control: " + EscapeTranscript(action.name));
          break;
        }
        field->SetCaption(action.value, Origin::User);
        break;
      }
      case ActionKind::Select: {
        ControlModel* list =
            FindOnWindow(toolkit, action.name, {ControlKind::ListBox, ControlKind::Combo});
        if (list == nullptr) {
          toolkit.WriteLine("no-control: " + EscapeTranscript(action.name));
          break;
        }
        // An index with no item clears the selection, as -1 does; a combo box keeps its text.
        // Picking an item from a combo box's drop-down makes it the box's text.
        list->SetSelectedIndex(ToInteger(action.value), Origin::User);
        if (list->Kind() == ControlKind::Combo && list->SelectedIndex() >= 0)
          list->SetCaption(list->Item(list->SelectedIndex()), Origin::User);
        break;
      }
      case ActionKind::Check: {
        ControlModel* box =
            FindOnWindow(toolkit, action.name, {ControlKind::Check, ControlKind::Radio});
        if (box == nullptr) {
          toolkit.WriteLine("no-control: " + EscapeTranscript(action.name));
          break;
        }
        box->SetChecked(action.value == "1", Origin::User);
        break;
      }
    }
  }
  return finish(0);
}

}  // namespace zr
