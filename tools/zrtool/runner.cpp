// The headless runner: start-up, the first run, then the actions in order; around it the
// options for CI (--strict, --timeout) and the trace.
#include "tools/zrtool/runner.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "dialogs/dialog.h"
#include "interpreter/text.h"
#include "platform/headless/fixed_clock.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/host.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "run/commands.h"
#include "run/program.h"
#include "run/run.h"
#include "tools/zrtool/observed_files.h"
#include "tools/zrtool/trace.h"

namespace zr {

namespace {

// A number of seconds: digits with a decimal point where wanted (1, 2.5, .5), at most a
// thousand million.
bool ParseSeconds(const std::string& text, double& seconds) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seconds, std::chars_format::fixed);
  return error == std::errc() && stop == end && seconds <= 1e9;
}

// Reads the option [words][i] into [options] (moving [i] past its argument); false when it
// is no option, a message when it is one that is not well formed.
std::optional<std::string> ParseOption(const std::vector<std::string>& words, size_t& i,
                                       TestOptions& options, bool& isOption) {
  const std::string& word = words[i];
  isOption = true;
  if (word == "--strict") {
    options.strict = true;
  } else if (word == "--timeout") {
    if (i + 1 == words.size()) return "--timeout needs a number of seconds";
    double seconds = 0;
    if (!ParseSeconds(words[++i], seconds))
      return "--timeout takes a number of seconds (such as 10 or 2.5): " + words[i];
    options.timeout = seconds;
    options.timeoutText = words[i];
  } else if (word == "--trace") {
    options.trace = true;
    options.traceFile.clear();
  } else if (word.starts_with("--trace=")) {
    if (word.size() == 8) return "--trace= needs a file name";
    options.trace = true;
    options.traceFile = word.substr(8);
  } else {
    isOption = false;
  }
  return std::nullopt;
}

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

// The headless toolkit, noting which of the boxes that end a program it has shown.
class RunnerToolkit final : public HeadlessToolkit {
 public:
  using HeadlessToolkit::HeadlessToolkit;
  void ShowMessage(BoxKind kind, const std::string& text) override {
    if (kind == BoxKind::Error) scriptError = true;
    HeadlessToolkit::ShowMessage(kind, text);
  }
  void ShowApplicationError(const std::string& message) override {
    applicationError = true;
    HeadlessToolkit::ShowApplicationError(message);
  }
  bool scriptError = false;
  bool applicationError = false;
};

// A run that is still going when the time is up ends at its next line: the line about to
// run is named, and the program ends with status 124. The clock is read at every line, so
// that a run busy with nothing but script lines is stopped too.
class Deadline {
 public:
  Deadline(double seconds, std::string shown)
      : end_(std::chrono::steady_clock::now() +
             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                 std::chrono::duration<double>(seconds))),
        shown_(std::move(shown)) {}
  void Check(HeadlessSession& session, std::int32_t index) const {
    if (std::chrono::steady_clock::now() < end_) return;
    session.WriteLine("timeout: " + shown_ + " s at " + std::to_string(std::int64_t{index} + 1));
    throw ProgramEnd{124};
  }

 private:
  std::chrono::steady_clock::time_point end_;
  std::string shown_;
};

// What zrtool test's options watch of the runs: the deadline first, so that a line the
// time is up for is neither run nor traced, then the trace.
class TestWatcher final : public RunWatcher {
 public:
  TestWatcher(HeadlessSession& session, const Deadline* deadline, Trace* trace)
      : session_(session), deadline_(deadline), trace_(trace) {}
  void RunStarts(Interpreter& in, std::string_view label) override {
    if (trace_ != nullptr) trace_->RunStarts(in, label);
  }
  void RunEnds(Interpreter& in) override {
    if (trace_ != nullptr) trace_->RunEnds(in);
  }
  void Before(Interpreter& in, std::int32_t index, bool running) override {
    if (deadline_ != nullptr) deadline_->Check(session_, index);
    if (trace_ != nullptr) trace_->Before(in, index, running);
  }
  void After(Interpreter& in, std::int32_t index) override {
    if (trace_ != nullptr) trace_->After(in, index);
  }

 private:
  HeadlessSession& session_;
  const Deadline* deadline_;
  Trace* trace_;
};

// Whether the script file [path] can be read: a regular file, as the runtime reads it.
bool Readable(const std::string& path) {
  NativeFiles files;
  try {
    files.ReadFile(path);
  } catch (const PlatformError&) {
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ParseTestWords(const std::vector<std::string>& words,
                                          std::vector<Action>& actions, TestOptions* options) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options != nullptr) {
      bool isOption = false;
      if (auto problem = ParseOption(words, i, *options, isOption)) return problem;
      if (isOption) continue;
    }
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
          std::string(KindWord(static_cast<ControlKind>(k))) + " " + c.Name() +
          ": visible=" + (c.Visible() ? "1" : "0") + " enabled=" + (c.Enabled() ? "1" : "0") +
          " left=" + std::to_string(b.left) + " top=" + std::to_string(b.top) +
          " width=" + std::to_string(b.width) + " height=" + std::to_string(b.height);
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

// The services of the host (observed when asked), the headless toolkit and shell, the clock
// that ZR_TEST_TIME fixes, and the interpreter over them.
struct HeadlessSession::Parts {
  Parts(const std::string& script, std::ostream& out, std::ostream& err, FileObserver* observed)
      : ini(files),
        observedFiles(observed ? std::optional<ObservedFiles>(std::in_place, files, *observed)
                               : std::nullopt),
        observedIni(observed ? std::optional<ObservedIniFiles>(std::in_place, ini, *observed)
                             : std::nullopt),
        toolkit(out, err, Used<Files>(files, observedFiles)),
        shell(toolkit),
        process(0, nullptr),
        fixedClock(FixedTime()),
        platform{Used<Files>(files, observedFiles),
                 Used<IniFiles>(ini, observedIni),
                 shell,
                 process,
                 fixedClock ? static_cast<Clock&>(*fixedClock) : systemClock,
                 toolkit},
        in(platform, ScriptSource{script, false, false}) {}

  // The observed service where there is one, else the host's own.
  template <typename Service, typename Observed>
  static Service& Used(Service& service, std::optional<Observed>& observed) {
    if (observed) return *observed;
    return service;
  }
  static std::optional<FixedClock> FixedTime() {
    if (const char* fixed = std::getenv("ZR_TEST_TIME")) {
      if (const auto time = ParseLocalTime(fixed)) return FixedClock(*time);
    }
    return std::nullopt;
  }

  NativeFiles files;
  NativeIniFiles ini;
  std::optional<ObservedFiles> observedFiles;
  std::optional<ObservedIniFiles> observedIni;
  RunnerToolkit toolkit;
  HeadlessShell shell;
  NativeProcess process;
  NativeClock systemClock;
  std::optional<FixedClock> fixedClock;
  Platform platform;
  Interpreter in;
  // The actions of the run, and the index of the first one the program has not reached.
  std::vector<Action> actions;
  size_t reached = 0;
};

HeadlessSession::HeadlessSession(const std::string& script, std::ostream& out, std::ostream& err,
                                 FileObserver* observed)
    : parts_(std::make_unique<Parts>(script, out, err, observed)) {}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::WriteLine(std::string_view line) { parts_->toolkit.WriteLine(line); }

bool HeadlessSession::ScriptErrorShown() const { return parts_->toolkit.scriptError; }
bool HeadlessSession::ApplicationErrorShown() const { return parts_->toolkit.applicationError; }
const ModelToolkit& HeadlessSession::Window() const { return parts_->toolkit; }

std::vector<std::string> HeadlessSession::UnusedAnswers() const {
  const std::deque<std::string>& queued = parts_->toolkit.QueuedAnswers();
  std::vector<std::string> unused(queued.begin(), queued.end());
  for (size_t i = parts_->reached; i < parts_->actions.size(); ++i)
    if (parts_->actions[i].kind == ActionKind::Answer) unused.push_back(parts_->actions[i].value);
  return unused;
}

int HeadlessSession::Run(const std::vector<Action>& actions, RunWatcher* watcher) {
  Interpreter& in = parts_->in;
  RunnerToolkit& toolkit = parts_->toolkit;
  parts_->actions = actions;
  size_t& next = parts_->reached;
  next = 0;
  in.watcher = watcher;
  // Answers given before the first other action serve the prompts of the first run.
  while (next < actions.size() && actions[next].kind == ActionKind::Answer)
    toolkit.QueueAnswer(actions[next++].value);

  if (watcher != nullptr) watcher->RunStarts(in, {});
  const std::optional<int> ended = StartProgram(in, StartupKind::Runner);
  if (watcher != nullptr) watcher->RunEnds(in);
  if (ended) return *ended;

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
        if (watcher != nullptr) watcher->RunStarts(in, button->Name());
        toolkit.Click(*button);
        if (watcher != nullptr) watcher->RunEnds(in);
        if (const std::optional<int> status = toolkit.EndStatus()) {
          ++next;
          return *status;
        }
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
  return 0;
}

// A usage error (2) and a timeout (124) stand; then a script error, an application error
// and an answer left over, in this order.
int StrictStatus(const HeadlessSession& session, int status) {
  if (status == 2 || status == 124) return status;
  if (session.ScriptErrorShown()) return 3;
  if (session.ApplicationErrorShown()) return 1;
  if (!session.UnusedAnswers().empty()) return 4;
  return status;
}

int RunTest(const std::string& script, const std::vector<std::string>& words, std::ostream& out,
            std::ostream& err, const AfterRun& afterRun) {
  std::vector<Action> actions;
  TestOptions options;
  if (const auto problem = ParseTestWords(words, actions, &options)) {
    err << "zrtool test: " << *problem << "\n";
    return 2;
  }
  // The script is found by its full path, fixed once, as the runtime finds its own.
  const std::optional<std::string> resolved = FullPath(script);
  if (!resolved || !Readable(*resolved)) {
    err << "zrtool test: cannot read script " << script << "\n";
    return 2;
  }
  // The trace file is named from the directory zrtool was started in, and made before the
  // script's directory becomes the current one.
  std::ofstream traceFile;
  if (options.trace && !options.traceFile.empty()) {
    traceFile.open(options.traceFile, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      err << "zrtool test: cannot write the trace to " << options.traceFile << "\n";
      return 2;
    }
  }
  std::optional<Trace> trace;
  if (options.trace) trace.emplace(options.traceFile.empty() ? err : traceFile, script);
  HeadlessSession session(*resolved, out, err, trace ? &*trace : nullptr);
  std::optional<Deadline> deadline;
  if (options.timeout) deadline.emplace(*options.timeout, options.timeoutText);
  TestWatcher watcher(session, deadline ? &*deadline : nullptr, trace ? &*trace : nullptr);

  int status = session.Run(actions, deadline || trace ? &watcher : nullptr);
  for (const std::string& answer : session.UnusedAnswers())
    err << "unused answer: " << EscapeTranscript(answer) << "\n";
  if (options.strict) status = StrictStatus(session, status);
  session.WriteLine("exit: " + std::to_string(status));
  return afterRun ? afterRun(session.Window(), status) : status;
}

}  // namespace zr
