// Fuzzer over the whole interpreter with the headless toolkit: the input is a script, and
// after its first zero byte a trailer of what the user then does, one action a line:
//   c N        clicks the N-th button of the control table (from 0, modulo their number)
//   t N TEXT   types TEXT into the N-th edit field or combo box
//   s N I      selects item I of the N-th list box or combo box
//   k N 0|1    unticks or ticks the N-th check box or radio button
//   a ANSWER   queues an answer for the next prompt (ok, cancel, yes, no or =TEXT)
// Answers before the first other action serve the first run. The run happens in the
// fuzzer's scratch directory, through file services that never reach outside it, and the
// shell of the headless runner, which starts nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/text.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/platform_error.h"
#include "run/program.h"
#include "run/run.h"
#include "tests/fuzz/scratch.h"

namespace zr::fuzz {

namespace {

// A script's endless loop is no fault: the run ends as after "exit" once this many lines
// have been carried out.
constexpr std::uint64_t kLineCap = 5000;

// Ends the program as after "exit" once the script has met kLineCap lines, counted across
// runs, so that no input loops for ever.
class LineCap : public LineWatcher {
 public:
  void Before(Interpreter&, std::int32_t, bool) override {
    if (++lines_ > kLineCap) throw ProgramEnd{0};
  }
  void After(Interpreter&, std::int32_t) override {}

 private:
  std::uint64_t lines_ = 0;
};
// Texts are kept to 4 KB here, so that a loop that grows a text, a list or an ini file
// stays far within the fuzzer's memory limit and time; 4 KB is past every cut the
// language makes (255 characters, 1023 for ini values).
constexpr std::size_t kTextCap = 4096;

struct Action {
  char op = 0;
  std::size_t index = 0;
  std::string rest;
};

std::vector<Action> ParseTrailer(std::string_view trailer) {
  std::vector<Action> actions;
  while (!trailer.empty()) {
    const size_t end = trailer.find('\n');
    std::string_view line = trailer.substr(0, end);
    trailer = end == std::string_view::npos ? std::string_view() : trailer.substr(end + 1);
    if (line.size() < 2 || line[1] != ' ') continue;
    Action action;
    action.op = line[0];
    line.remove_prefix(2);
    if (action.op == 'a') {
      action.rest = std::string(line);
    } else {
      size_t at = 0;
      while (at < line.size() && at < 6 && line[at] >= '0' && line[at] <= '9')
        action.index = action.index * 10 + static_cast<size_t>(line[at++] - '0');
      if (at < line.size() && line[at] == ' ') ++at;
      action.rest = std::string(line.substr(at));
    }
    actions.push_back(std::move(action));
  }
  return actions;
}

// The N-th control on the window of one of [kinds], modulo their number.
ControlModel* Pick(HeadlessToolkit& toolkit, std::size_t index,
                   std::initializer_list<ControlKind> kinds) {
  std::vector<Control*> found;
  for (Control* control : toolkit.Controls())
    for (ControlKind kind : kinds)
      if (control->Kind() == kind) found.push_back(control);
  if (found.empty()) return nullptr;
  return toolkit.Model().ModelOf(*found[index % found.size()]);
}

// The headless toolkit, which ends the process when an error it is to show comes from the
// C++ library rather than from the system's own rules: the run caught a fault as a
// platform error.
class WatchfulToolkit : public HeadlessToolkit {
 public:
  using HeadlessToolkit::HeadlessToolkit;
  void ShowPlatformError(const std::string& message) override {
    Check(message);
    HeadlessToolkit::ShowPlatformError(message);
  }
  void ShowApplicationError(const std::string& message) override {
    Check(message);
    HeadlessToolkit::ShowApplicationError(message);
  }

 private:
  static void Check(const std::string& message) {
    for (const char* library : {"basic_string", "vector::", "map::", "std::", "stoi", "stol",
                                "stod", "bitset", "array::", "deque::"})
      if (message.starts_with(library)) {
        std::fprintf(stderr, "zr fuzzer: a library error reached the user: %s\n", message.c_str());
        std::abort();
      }
  }
};

bool IsAnswer(const std::string& answer) {
  return answer == "ok" || answer == "cancel" || answer == "yes" || answer == "no" ||
         answer.starts_with("=");
}

void RunOne(std::string_view input) {
  EmptyScratch();
  const size_t nul = input.find('\0');
  const std::string script(input.substr(0, nul));
  const std::vector<Action> actions =
      ParseTrailer(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));

  GuardedFiles files;
  const std::string path = Scratch() + "/fuzz.zr";
  files.WriteFile(path, script);
  GuardedIniFiles ini(files);
  std::ostream nowhere(nullptr);
  WatchfulToolkit toolkit(nowhere, nowhere, files);
  HeadlessShell shell(toolkit);
  PosixProcess process(0, nullptr);
  FixedClock clock(LocalTime{2026, 12, 20, 15, 7, 5});
  Platform platform{files, ini, shell, process, clock, toolkit};
  Interpreter in(platform, ScriptSource{path, false, false});
  LineCap cap;
  in.watcher = &cap;
  in.longestText = kTextCap;

  size_t next = 0;
  for (; next < actions.size() && actions[next].op == 'a'; ++next)
    if (IsAnswer(actions[next].rest)) toolkit.QueueAnswer(actions[next].rest);
  if (StartProgram(in, StartupKind::Runner)) return;

  for (; next < actions.size(); ++next) {
    const Action& action = actions[next];
    switch (action.op) {
      case 'a':
        if (IsAnswer(action.rest)) toolkit.QueueAnswer(action.rest);
        break;
      case 'c': {
        // As the user finds it: a button of the control table that is shown and enabled on
        // a shown window.
        const auto kind = static_cast<size_t>(ControlKind::Button);
        const auto count = static_cast<size_t>(in.state.controls.counts[kind]);
        Control* button =
            count == 0 ? nullptr : in.state.controls.entries[kind][action.index % count];
        if (button != nullptr && button->Visible() && button->Enabled() &&
            toolkit.Window().visible) {
          toolkit.Click(*button);
          if (toolkit.EndStatus()) return;
        }
        break;
      }
      case 't':
        if (ControlModel* field =
                Pick(toolkit, action.index, {ControlKind::Edit, ControlKind::Combo}))
          field->SetCaption(action.rest, Origin::User);
        break;
      case 's':
        if (ControlModel* list =
                Pick(toolkit, action.index, {ControlKind::ListBox, ControlKind::Combo})) {
          std::int32_t item = -1;
          try {
            item = ToInteger(action.rest);
          } catch (const PlatformError&) {
          }
          list->SetSelectedIndex(item, Origin::User);
          if (list->Kind() == ControlKind::Combo && list->SelectedIndex() >= 0)
            list->SetCaption(list->Item(list->SelectedIndex()), Origin::User);
        }
        break;
      case 'k':
        if (ControlModel* box =
                Pick(toolkit, action.index, {ControlKind::Check, ControlKind::Radio}))
          box->SetChecked(action.rest == "1", Origin::User);
        break;
      default: break;
    }
  }
}

}  // namespace

}  // namespace zr::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zr::fuzz::Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zr::fuzz::RunOne(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
