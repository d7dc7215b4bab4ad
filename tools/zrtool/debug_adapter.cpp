// The handlers of zrtool debug: one table binds each command of the protocol to its handler;
// the handlers know the script, its runs and its state, and nothing of the framing
// (tools/protocol) or of JSON beyond the protocol's types (debug_protocol.h).
#include "tools/zrtool/debug_adapter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/dialog.h"
#include "expressions/variables.h"
#include "interpreter/text.h"
#include "lists/list.h"
#include "platform/headless/headless_toolkit.h"
#include "platform/host.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "run/commands.h"
#include "run/run.h"
#include "tools/protocol/transport.h"
#include "tools/zrtool/debug_protocol.h"
#include "tools/zrtool/runner.h"

namespace zr {

namespace {

using dap::Json;

// Standard input as it comes, so that a message is handled as soon as it is whole, and the
// adapter can ask whether more is there without waiting.
class InputBuffer final : public std::streambuf {
 public:
  bool Waiting() { return gptr() < egptr() || StandardInputWaiting(); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t n = ReadStandardInput(buffer_, sizeof buffer_);
    if (n == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  char buffer_[1 << 16];
};

// An output stream's buffer that hands each whole line, line end included, to [line].
class LineBuffer final : public std::streambuf {
 public:
  explicit LineBuffer(std::function<void(std::string)> line) : line_(std::move(line)) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    text_ += traits_type::to_char_type(c);
    if (c == '\n') {
      line_(std::move(text_));
      text_.clear();
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
    return n;
  }

 private:
  std::function<void(std::string)> line_;
  std::string text_;
};

// The one thread of a script.
constexpr std::int64_t kThread = 1;

// The references of what the scopes hold: the three scopes and the window, then a range per
// named list (its items) and two per control (its fields, its items), each control by its
// kind and its index in ControlTable.
constexpr std::int64_t kVariablesScope = 1;
constexpr std::int64_t kListsScope = 2;
constexpr std::int64_t kControlsScope = 3;
constexpr std::int64_t kWindowFields = 4;
constexpr std::int64_t kListItems = 100;
constexpr std::int64_t kControlFields = 1000;
constexpr std::int64_t kControlItems = 2000;
constexpr std::int64_t kPerControlRange = kControlKindCount * kControlsPerKind;

// How often a running script looks for the client's requests (pause, breakpoints, the end).
constexpr std::chrono::milliseconds kLookEvery{20};

std::string Quoted(std::string_view text) { return "\"" + EscapeTranscript(text) + "\""; }

std::string ShownName(const Control& control) {
  const std::string name = control.Name();
  if (!name.empty()) return name;
  return std::string("(") + KindWord(control.Kind()) + ")";
}

// What a control shows first: its kind and its text, state or items.
std::string Summary(const Control& c) {
  std::string summary = KindWord(c.Kind());
  switch (c.Kind()) {
    case ControlKind::Progress: return summary + " " + std::to_string(c.Progress());
    case ControlKind::Bitmap: return summary + " " + Quoted(c.PictureFile());
    case ControlKind::ListBox: return summary + " " + std::to_string(c.ItemCount()) + " items";
    case ControlKind::Check:
    case ControlKind::Radio: summary += c.Checked() ? " [x]" : " [ ]"; break;
    default: break;
  }
  return summary + " " + Quoted(c.Caption());
}

// How a stored line counts for stopping: a line to stop at, a label line (where a section
// starts), or an empty line (nothing to stop at).
enum class LineRole : std::uint8_t { Unknown, Stop, Label, Empty };

LineRole RoleOf(std::string_view stored) {
  switch (ShapeLine(stored).kind) {
    case LineShape::Kind::Label: return LineRole::Label;
    case LineShape::Kind::Empty: return LineRole::Empty;
    default: return LineRole::Stop;
  }
}

// The label that label line [stored] bears, as labels match: trimmed, lower-cased.
std::string LabelOf(std::string_view stored) {
  return LowerAscii(TrimSpaces(TrimSpaces(stored).substr(1)));
}

class Adapter final : public RunWatcher {
 public:
  Adapter(std::istream& in, std::ostream& out, std::function<bool()> waiting)
      : transport_(in, out),
        waiting_(std::move(waiting)),
        transcriptBuffer_([this](std::string line) { Output("stdout", std::move(line)); }),
        errorBuffer_([this](std::string line) { Output("stderr", std::move(line)); }),
        transcript_(&transcriptBuffer_),
        errors_(&errorBuffer_) {}

  int Serve();

  void RunStarts(Interpreter& in, std::string_view label) override;
  void RunEnds(Interpreter&) override {}
  void Before(Interpreter& in, std::int32_t index, bool running) override;
  void After(Interpreter&, std::int32_t) override {}

 private:
  // When a request may come: at any time, once initialize has been answered, or only while
  // the script is stopped.
  enum class Needs { Nothing, Initialized, Stopped };
  using Handler = void (Adapter::*)(const dap::Request&);
  struct Method {
    std::string_view command;
    Handler handler;
    Needs needs;
  };
  static const Method kMethods[];

  // A line breakpoint of the script: its id, and the line it was asked for and stands at,
  // 0-based.
  struct LineBreakpoint {
    std::int64_t id;
    std::int32_t index;
  };

  void OnInitialize(const dap::Request& request);
  void OnLaunch(const dap::Request& request);
  void OnAttach(const dap::Request& request);
  void OnConfigurationDone(const dap::Request& request);
  void OnSetBreakpoints(const dap::Request& request);
  void OnSetFunctionBreakpoints(const dap::Request& request);
  void OnSetExceptionBreakpoints(const dap::Request& request);
  void OnThreads(const dap::Request& request);
  void OnStackTrace(const dap::Request& request);
  void OnScopes(const dap::Request& request);
  void OnVariables(const dap::Request& request);
  void OnEvaluate(const dap::Request& request);
  void OnContinue(const dap::Request& request);
  void OnNext(const dap::Request& request);
  void OnStepOut(const dap::Request& request);
  void OnPause(const dap::Request& request);
  void OnTerminate(const dap::Request& request);
  void OnDisconnect(const dap::Request& request);

  void Send(Json message);
  void Output(const std::string& category, std::string text);
  void Refuse(const dap::Request& request, const std::string& message) {
    Send(dap::ErrorResponse(request.seq, request.command, message));
  }
  // Reads and handles the next message; false once the input has ended.
  bool HandleNext();
  void Dispatch(const Json& message);
  // Handles messages until [done] holds; the input's end ends the program and the adapter.
  template <typename Done>
  void ServeUntil(Done done);
  // Handles the requests that came while the script ran, at most every kLookEvery.
  void LookForRequests();

  // Runs the launched program to its end, then tells the client.
  void RunProgram();
  // The script stops before line [index] for [reason] until the client lets it go on.
  void Stop(Interpreter& in, std::int32_t index, const std::string& reason,
            std::vector<std::int64_t> hits);
  // How line [index] of the run counts for stopping, worked out once a run.
  LineRole Role(const Interpreter& in, std::int32_t index);
  // The breakpoints of the script, from those set on its file.
  void TakeBreakpoints();
  // The children of reference [reference]; false for a reference that names nothing.
  bool Children(std::int64_t reference, std::vector<dap::Variable>& out);
  std::int64_t ClientLine(std::int32_t index) const { return index + (linesStartAt1_ ? 1 : 0); }

  protocol::Transport transport_;
  std::function<bool()> waiting_;
  std::int64_t seq_ = 0;
  LineBuffer transcriptBuffer_;
  LineBuffer errorBuffer_;
  std::ostream transcript_;
  std::ostream errors_;

  bool initialized_ = false;
  bool linesStartAt1_ = true;
  bool columnsStartAt1_ = true;
  // The launched script (its full path), its actions and how it runs.
  bool launched_ = false;
  bool configured_ = false;
  bool ran_ = false;
  std::string script_;
  std::vector<Action> actions_;
  bool noDebug_ = false;
  std::unique_ptr<HeadlessSession> session_;
  // The run in progress, and the script stopped in it.
  bool running_ = false;
  bool stopped_ = false;
  Interpreter* stoppedIn_ = nullptr;
  std::int32_t stoppedAt_ = 0;
  // What comes next: the first line stops (stopOnEntry), a pause asked, a step, a step out
  // of the run (the next run's first line stops).
  bool entry_ = false;
  bool pause_ = false;
  bool step_ = false;
  bool stepOut_ = false;
  // The program is to end (terminate, disconnect, the input's end), and the adapter too.
  bool endProgram_ = false;
  bool quit_ = false;

  // The breakpoints by the full path of their file, and those of the script by line; the
  // label breakpoints by label (lower-cased).
  std::map<std::string, std::vector<LineBreakpoint>> breakpointsByFile_;
  std::map<std::int32_t, std::int64_t> lineBreakpoints_;
  std::map<std::string, std::int64_t> labelBreakpoints_;
  std::int64_t nextBreakpointId_ = 1;

  // The run: the line passed over just before (-1 for none), the label whose section runs
  // and its line (-1 in the first run, or before the label line is met), the breakpoints of
  // a section that has started and not yet met a line to stop at, and each line's role.
  std::int32_t passedOver_ = -1;
  std::string section_;
  std::int32_t sectionLine_ = -1;
  std::vector<std::int64_t> sectionHits_;
  std::vector<LineRole> roles_;
  std::chrono::steady_clock::time_point lastLook_{};
};

// Each command of the protocol and its handler.
const Adapter::Method Adapter::kMethods[] = {
    {"initialize", &Adapter::OnInitialize, Needs::Nothing},
    {"launch", &Adapter::OnLaunch, Needs::Initialized},
    {"attach", &Adapter::OnAttach, Needs::Initialized},
    {"configurationDone", &Adapter::OnConfigurationDone, Needs::Initialized},
    {"setBreakpoints", &Adapter::OnSetBreakpoints, Needs::Initialized},
    {"setFunctionBreakpoints", &Adapter::OnSetFunctionBreakpoints, Needs::Initialized},
    {"setExceptionBreakpoints", &Adapter::OnSetExceptionBreakpoints, Needs::Initialized},
    {"threads", &Adapter::OnThreads, Needs::Initialized},
    {"stackTrace", &Adapter::OnStackTrace, Needs::Stopped},
    {"scopes", &Adapter::OnScopes, Needs::Stopped},
    {"variables", &Adapter::OnVariables, Needs::Stopped},
    {"evaluate", &Adapter::OnEvaluate, Needs::Stopped},
    {"continue", &Adapter::OnContinue, Needs::Initialized},
    {"next", &Adapter::OnNext, Needs::Stopped},
    {"stepIn", &Adapter::OnNext, Needs::Stopped},
    {"stepOut", &Adapter::OnStepOut, Needs::Stopped},
    {"pause", &Adapter::OnPause, Needs::Initialized},
    {"terminate", &Adapter::OnTerminate, Needs::Initialized},
    {"disconnect", &Adapter::OnDisconnect, Needs::Initialized},
};

void Adapter::Send(Json message) {
  message["seq"] = ++seq_;
  transport_.Write(message);
}

void Adapter::Output(const std::string& category, std::string text) {
  Send(dap::Event("output", dap::ToJson(dap::OutputEvent{category, std::move(text)})));
}

bool Adapter::HandleNext() {
  protocol::ReadResult read = transport_.Read();
  switch (read.status) {
    case protocol::ReadStatus::Message: Dispatch(read.message); return true;
    case protocol::ReadStatus::End: return false;
    case protocol::ReadStatus::Truncated:
      Send(dap::ErrorResponse(0, "", "malformed message: " + read.problem));
      return false;
    case protocol::ReadStatus::BadHeader:
    case protocol::ReadStatus::TooLarge:
    case protocol::ReadStatus::BadJson:
      Send(dap::ErrorResponse(0, "", "malformed message: " + read.problem));
      return true;
  }
  return true;
}

// Nothing a handler meets leaves it: the script's run, which may be stopped below, would take
// it for its own error.
void Adapter::Dispatch(const Json& message) {
  dap::Request request;
  std::string problem;
  if (!dap::FromJson(message, request, problem)) {
    if (message.is_object()) {
      if (const auto seq = message.find("seq"); seq != message.end() && seq->is_number_integer())
        request.seq = seq->get<std::int64_t>();
      if (const auto command = message.find("command");
          command != message.end() && command->is_string())
        request.command = command->get<std::string>();
    }
    return Refuse(request, problem);
  }
  const Method* method = nullptr;
  for (const Method& m : kMethods)
    if (m.command == request.command) method = &m;
  if (method == nullptr) return Refuse(request, "unknown request \"" + request.command + "\"");
  if (method->needs != Needs::Nothing && !initialized_)
    return Refuse(request, "the first request must be initialize");
  if (method->needs == Needs::Stopped && !stopped_)
    return Refuse(request, "the script is not stopped");
  try {
    (this->*method->handler)(request);
  } catch (const std::exception& error) {
    Refuse(request, std::string("the request failed: ") + error.what());
  } catch (...) {
    Refuse(request, "the request failed");
  }
}

template <typename Done>
void Adapter::ServeUntil(Done done) {
  while (!done()) {
    if (!HandleNext()) {
      quit_ = true;
      endProgram_ = true;
      return;
    }
  }
}

void Adapter::LookForRequests() {
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < kLookEvery) return;
  lastLook_ = now;
  while (!endProgram_ && waiting_()) {
    if (!HandleNext()) {
      quit_ = true;
      endProgram_ = true;
    }
  }
}

int Adapter::Serve() {
  ServeUntil([this] { return quit_ || (launched_ && configured_); });
  if (!quit_ && launched_ && configured_ && !ran_) RunProgram();
  ServeUntil([this] { return quit_; });
  return 0;
}

void Adapter::RunProgram() {
  ran_ = true;
  running_ = true;
  int status = 0;
  if (!endProgram_) status = session_->Run(actions_, this);
  running_ = false;
  for (const std::string& answer : session_->UnusedAnswers())
    errors_ << "unused answer: " << EscapeTranscript(answer) << "\n";
  session_->WriteLine("exit: " + std::to_string(status));
  Send(dap::Event("exited", dap::ToJson(dap::ExitedEvent{status})));
  Send(dap::Event("terminated"));
}

void Adapter::RunStarts(Interpreter&, std::string_view label) {
  passedOver_ = -1;
  section_ = LowerAscii(TrimSpaces(label));
  sectionLine_ = -1;
  sectionHits_.clear();
  roles_.clear();
  if (stepOut_) {
    stepOut_ = false;
    step_ = true;
  }
}

LineRole Adapter::Role(const Interpreter& in, std::int32_t index) {
  const size_t i = static_cast<size_t>(index);
  if (roles_.size() != in.state.ScriptLines.size())
    roles_.assign(in.state.ScriptLines.size(), LineRole::Unknown);
  if (roles_[i] == LineRole::Unknown) roles_[i] = RoleOf(in.state.ScriptLines[i]);
  return roles_[i];
}

// The line that turns carrying out on, when it is a label line, starts a section: its
// breakpoints and those on its label stop at the section's first line to stop at.
void Adapter::Before(Interpreter& in, std::int32_t index, bool running) {
  const std::int32_t turnedOn = running ? passedOver_ : -1;
  passedOver_ = running ? -1 : index;
  if (turnedOn >= 0 && Role(in, turnedOn) == LineRole::Label) {
    section_ = LabelOf(in.state.ScriptLines[static_cast<size_t>(turnedOn)]);
    sectionLine_ = turnedOn;
    if (const auto hit = lineBreakpoints_.find(turnedOn); hit != lineBreakpoints_.end())
      sectionHits_.push_back(hit->second);
    if (const auto hit = labelBreakpoints_.find(section_); hit != labelBreakpoints_.end())
      sectionHits_.push_back(hit->second);
  }
  LookForRequests();
  if (endProgram_) throw ProgramEnd{0};
  if (noDebug_ || !running || Role(in, index) != LineRole::Stop) return;

  std::vector<std::int64_t> hits = std::move(sectionHits_);
  sectionHits_.clear();
  if (const auto hit = lineBreakpoints_.find(index); hit != lineBreakpoints_.end())
    hits.push_back(hit->second);
  std::string reason;
  if (entry_) {
    reason = "entry";
  } else if (pause_) {
    reason = "pause";
  } else if (!hits.empty()) {
    reason = "breakpoint";
  } else if (step_) {
    reason = "step";
  }
  if (reason.empty()) return;
  Stop(in, index, reason, std::move(hits));
}

void Adapter::Stop(Interpreter& in, std::int32_t index, const std::string& reason,
                   std::vector<std::int64_t> hits) {
  entry_ = pause_ = step_ = false;
  stopped_ = true;
  stoppedIn_ = &in;
  stoppedAt_ = index;
  Send(dap::Event("stopped", dap::ToJson(dap::StoppedEvent{reason, kThread, std::move(hits)})));
  ServeUntil([this] { return !stopped_ || endProgram_; });
  stopped_ = false;
  stoppedIn_ = nullptr;
  lastLook_ = std::chrono::steady_clock::now();
  if (endProgram_) throw ProgramEnd{0};
}

// --- the handlers ---

void Adapter::OnInitialize(const dap::Request& request) {
  if (initialized_) return Refuse(request, "initialize was sent already");
  dap::InitializeArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  linesStartAt1_ = arguments.linesStartAt1;
  columnsStartAt1_ = arguments.columnsStartAt1;
  initialized_ = true;
  Send(dap::Response(request, dap::Capabilities{}));
  Send(dap::Event("initialized"));
}

void Adapter::OnLaunch(const dap::Request& request) {
  if (launched_) return Refuse(request, "the script is launched already");
  dap::LaunchArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  std::vector<Action> actions;
  if (const auto bad = ParseTestWords(arguments.actions, actions, nullptr))
    return Refuse(request, "actions: " + *bad);
  NativeFiles files;
  if (!arguments.cwd.empty()) {
    try {
      files.ChangeDirectory(arguments.cwd);
    } catch (const PlatformError& error) {
      return Refuse(request,
                    "cannot change to the directory " + arguments.cwd + ": " + error.Message());
    }
  }
  const std::optional<std::string> script = FullPath(arguments.program);
  bool readable = script.has_value();
  if (readable) {
    try {
      files.ReadFile(*script);
    } catch (const PlatformError&) {
      readable = false;
    }
  }
  if (!readable) return Refuse(request, "cannot read script " + arguments.program);
  script_ = *script;
  actions_ = std::move(actions);
  noDebug_ = arguments.noDebug;
  entry_ = arguments.stopOnEntry;
  session_ = std::make_unique<HeadlessSession>(script_, transcript_, errors_);
  launched_ = true;
  TakeBreakpoints();
  Send(dap::Response(request));
}

void Adapter::OnAttach(const dap::Request& request) {
  Refuse(request, "zrtool debug launches its script; it cannot attach to a running one");
}

void Adapter::OnConfigurationDone(const dap::Request& request) {
  configured_ = true;
  Send(dap::Response(request));
}

void Adapter::TakeBreakpoints() {
  lineBreakpoints_.clear();
  for (const auto& [file, breakpoints] : breakpointsByFile_) {
    if (!SameHostPath(file, script_)) continue;
    for (const LineBreakpoint& b : breakpoints) lineBreakpoints_.emplace(b.index, b.id);
  }
}

// A breakpoint on an empty line moves to the next line that is not empty; one on a label
// line stops at the first line of that label's section.
void Adapter::OnSetBreakpoints(const dap::Request& request) {
  dap::SetBreakpointsArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  const std::optional<std::string> file = FullPath(arguments.path);
  std::vector<std::string> lines;
  if (file) {
    NativeFiles files;
    try {
      lines = SplitTextLines(files.ReadFile(*file));
    } catch (const PlatformError&) {
    }
  }
  std::vector<LineBreakpoint> kept;
  dap::BreakpointsBody body;
  for (const std::int64_t line : arguments.lines) {
    dap::Breakpoint breakpoint;
    breakpoint.id = nextBreakpointId_++;
    const std::int64_t asked = line - (linesStartAt1_ ? 1 : 0);
    std::int64_t at = asked;
    while (at >= 0 && at < static_cast<std::int64_t>(lines.size()) &&
           RoleOf(lines[static_cast<size_t>(at)]) == LineRole::Empty)
      ++at;
    if (!file) {
      breakpoint.message = "no such file";
    } else if (asked < 0 || at >= static_cast<std::int64_t>(lines.size())) {
      breakpoint.message =
          "no line to stop at here: the script has " + std::to_string(lines.size()) + " lines";
    } else {
      breakpoint.verified = true;
      breakpoint.line = ClientLine(static_cast<std::int32_t>(at));
      kept.push_back({breakpoint.id, static_cast<std::int32_t>(at)});
    }
    body.breakpoints.push_back(std::move(breakpoint));
  }
  if (file) breakpointsByFile_[*file] = std::move(kept);
  if (launched_) TakeBreakpoints();
  Send(dap::Response(request, body));
}

void Adapter::OnSetFunctionBreakpoints(const dap::Request& request) {
  dap::SetFunctionBreakpointsArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  // The labels of the script as it stands, when it is known.
  std::vector<std::string> labels;
  if (launched_) {
    NativeFiles files;
    try {
      for (const std::string& line : SplitTextLines(files.ReadFile(script_)))
        if (RoleOf(line) == LineRole::Label) labels.push_back(LabelOf(line));
    } catch (const PlatformError&) {
    }
  }
  labelBreakpoints_.clear();
  dap::BreakpointsBody body;
  for (const std::string& name : arguments.names) {
    const std::string label = LowerAscii(
        TrimSpaces(std::string_view(name).substr(TrimSpaces(name).starts_with(':') ? 1 : 0)));
    dap::Breakpoint breakpoint;
    breakpoint.id = nextBreakpointId_++;
    const bool known = std::find(labels.begin(), labels.end(), label) != labels.end();
    if (label.empty() || (launched_ && !known)) {
      breakpoint.message = "no label :" + label + " in the script";
    } else {
      breakpoint.verified = true;
      labelBreakpoints_.emplace(label, breakpoint.id);
    }
    body.breakpoints.push_back(std::move(breakpoint));
  }
  Send(dap::Response(request, body));
}

void Adapter::OnSetExceptionBreakpoints(const dap::Request& request) {
  Send(dap::Response(request, dap::BreakpointsBody{}));
}

void Adapter::OnThreads(const dap::Request& request) {
  Send(dap::Response(request, dap::ThreadsBody{{{kThread, "zr"}}}));
}

// The line the script stopped at, in the run of its label; in a button's run the label
// line below it, as where the click came in.
void Adapter::OnStackTrace(const dap::Request& request) {
  const std::string name = script_.substr(script_.find_last_of(HostPathDelimiters()) + 1);
  const dap::Source source{name, script_};
  const std::int64_t column = columnsStartAt1_ ? 1 : 0;
  dap::StackTraceBody body;
  body.stackFrames.push_back(
      {1, section_.empty() ? "first run" : ":" + section_, source, ClientLine(stoppedAt_), column});
  if (!section_.empty() && sectionLine_ >= 0)
    body.stackFrames.push_back({2, "click " + section_, source, ClientLine(sectionLine_), column});
  Send(dap::Response(request, body));
}

void Adapter::OnScopes(const dap::Request& request) {
  dap::ScopesArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  const InterpreterState& state = stoppedIn_->state;
  std::int64_t variables = 0;
  for (const VariableEntry& entry : state.VariableTable) variables += entry.name.empty() ? 0 : 1;
  std::int64_t controls = 1;
  for (const std::int32_t count : state.controls.counts) controls += count;
  Send(dap::Response(request, dap::ScopesBody{{{"Variables", kVariablesScope, variables},
                                               {"Lists", kListsScope, state.lists.count},
                                               {"Controls", kControlsScope, controls}}}));
}

bool Adapter::Children(std::int64_t reference, std::vector<dap::Variable>& out) {
  Interpreter& in = *stoppedIn_;
  InterpreterState& state = in.state;
  const auto items = [&](const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size(); ++i)
      out.push_back({std::to_string(i), Quoted(texts[i]), 0, std::nullopt});
  };
  const auto field = [&](std::string name, std::string value) {
    out.push_back({std::move(name), std::move(value), 0, std::nullopt});
  };
  if (reference == kVariablesScope) {
    for (int slot = 0; slot < kVariableCapacity; ++slot) {
      const VariableEntry& entry = VariableAt(in, slot);
      if (!entry.name.empty()) field("%" + entry.name, Quoted(VariableText(in, slot)));
    }
    return true;
  }
  if (reference == kListsScope) {
    for (std::int32_t i = 0; i < state.lists.count; ++i) {
      NamedList& list = *state.lists.lists[static_cast<size_t>(i)];
      const auto count = static_cast<std::int64_t>(ListItems(list).size());
      out.push_back({state.lists.names[static_cast<size_t>(i)],
                     std::to_string(count) + " items" + (list.sorted ? ", sorted" : ""),
                     kListItems + i, count});
    }
    return true;
  }
  if (reference == kControlsScope) {
    const WindowState window = in.platform.toolkit.Window();
    out.push_back({"window", Quoted(window.caption), kWindowFields, std::nullopt});
    for (int k = 0; k < kControlKindCount; ++k) {
      for (int i = 0; i < state.controls.counts[k]; ++i) {
        const Control& control = *state.controls.entries[k][i];
        out.push_back({ShownName(control), Summary(control),
                       kControlFields + k * kControlsPerKind + i, std::nullopt});
      }
    }
    return true;
  }
  if (reference == kWindowFields) {
    const WindowState window = in.platform.toolkit.Window();
    field("caption", Quoted(window.caption));
    field("visible", window.visible ? "1" : "0");
    field("left", std::to_string(window.bounds.left));
    field("top", std::to_string(window.bounds.top));
    field("width", std::to_string(window.bounds.width));
    field("height", std::to_string(window.bounds.height));
    field("cursor", window.waitCursor ? "wait" : "default");
    return true;
  }
  if (reference >= kListItems && reference < kListItems + state.lists.count) {
    items(ListItems(*state.lists.lists[static_cast<size_t>(reference - kListItems)]));
    return true;
  }
  const bool fields = reference >= kControlFields && reference < kControlFields + kPerControlRange;
  const bool controlItems =
      reference >= kControlItems && reference < kControlItems + kPerControlRange;
  if (!fields && !controlItems) return false;
  const std::int64_t n = reference - (fields ? kControlFields : kControlItems);
  const auto kind = static_cast<int>(n / kControlsPerKind);
  const auto index = static_cast<int>(n % kControlsPerKind);
  if (index >= state.controls.counts[kind]) return false;
  const Control& c = *state.controls.entries[kind][index];
  if (controlItems) {
    items(c.Items());
    return true;
  }
  field("kind", KindWord(static_cast<ControlKind>(kind)));
  field("name", Quoted(c.Name()));
  const bool bitmap = c.Kind() == ControlKind::Bitmap;
  const bool progress = c.Kind() == ControlKind::Progress;
  const bool list = c.Kind() == ControlKind::ListBox || c.Kind() == ControlKind::Combo;
  if (!bitmap && !progress && c.Kind() != ControlKind::ListBox) field("text", Quoted(c.Caption()));
  if (c.Kind() == ControlKind::Check || c.Kind() == ControlKind::Radio)
    field("checked", c.Checked() ? "1" : "0");
  if (progress) field("progress", std::to_string(c.Progress()));
  if (bitmap) field("picture", Quoted(c.PictureFile()));
  if (list) {
    const std::int64_t count = c.ItemCount();
    out.push_back({"items", std::to_string(count) + " items", kControlItems + n, count});
    field("selected", std::to_string(c.SelectedIndex()));
  }
  field("visible", c.Visible() ? "1" : "0");
  field("enabled", c.Enabled() ? "1" : "0");
  const Bounds b = c.GetBounds();
  field("left", std::to_string(b.left));
  field("top", std::to_string(b.top));
  field("width", std::to_string(b.width));
  field("height", std::to_string(b.height));
  return true;
}

// A part of a numbered list of children is given as asked.
void Adapter::OnVariables(const dap::Request& request) {
  dap::VariablesArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  std::vector<dap::Variable> children;
  if (!Children(arguments.variablesReference, children))
    return Refuse(request, "no variables are known by the reference " +
                               std::to_string(arguments.variablesReference));
  const auto size = static_cast<std::int64_t>(children.size());
  const std::int64_t begin = std::clamp<std::int64_t>(arguments.start, 0, size);
  const std::int64_t end = arguments.count ? std::min(size, begin + *arguments.count) : size;
  dap::VariablesBody body;
  body.variables.assign(children.begin() + begin, children.begin() + end);
  Send(dap::Response(request, body));
}

// A variable (%A, or A), a named list or a control, by name; nothing else is evaluated, so
// that looking never changes the script's state.
void Adapter::OnEvaluate(const dap::Request& request) {
  dap::EvaluateArguments arguments;
  std::string problem;
  if (!dap::FromJson(request.arguments, arguments, problem)) return Refuse(request, problem);
  Interpreter& in = *stoppedIn_;
  const std::string_view expression = TrimSpaces(arguments.expression);
  const std::string_view variable =
      expression.size() == 2 && expression.front() == '%' ? expression.substr(1) : expression;
  if (variable.size() == 1) {
    if (const int slot = FindVariable(in, variable); slot >= 0)
      return Send(dap::Response(
          request, dap::EvaluateBody{Quoted(VariableText(in, slot)), 0, std::nullopt}));
  }
  if (const int list = FindList(in, expression); list >= 0) {
    const auto count = static_cast<std::int64_t>(
        ListItems(*in.state.lists.lists[static_cast<size_t>(list)]).size());
    return Send(dap::Response(
        request, dap::EvaluateBody{std::to_string(count) + " items", kListItems + list, count}));
  }
  if (const std::optional<FoundControl> found =
          FindControl(in, expression,
                      {ControlKind::Bitmap, ControlKind::Button, ControlKind::Check,
                       ControlKind::Combo, ControlKind::Edit, ControlKind::ListBox,
                       ControlKind::Progress, ControlKind::Radio, ControlKind::Text}))
    return Send(dap::Response(
        request,
        dap::EvaluateBody{
            Summary(*found->control),
            kControlFields + static_cast<int>(found->kind) * kControlsPerKind + found->index,
            std::nullopt}));
  Refuse(request, "no variable, list or control is named " + std::string(expression));
}

void Adapter::OnContinue(const dap::Request& request) {
  stopped_ = false;
  Send(dap::Response(request, dap::ContinueBody{}));
}

void Adapter::OnNext(const dap::Request& request) {
  step_ = true;
  stopped_ = false;
  Send(dap::Response(request));
}

// Leaving the run: the script goes on to the end of this run and stops at the first line
// of the next one.
void Adapter::OnStepOut(const dap::Request& request) {
  stepOut_ = true;
  stopped_ = false;
  Send(dap::Response(request));
}

void Adapter::OnPause(const dap::Request& request) {
  if (running_ && !stopped_) pause_ = true;
  Send(dap::Response(request));
}

// The program ends at once; the adapter stays until the client disconnects. A program that
// has not started yet never runs.
void Adapter::OnTerminate(const dap::Request& request) {
  endProgram_ = true;
  Send(dap::Response(request));
  if (!running_ && !ran_) {
    ran_ = true;
    Send(dap::Event("terminated"));
  }
}

void Adapter::OnDisconnect(const dap::Request& request) {
  endProgram_ = true;
  quit_ = true;
  Send(dap::Response(request));
}

}  // namespace

int ServeDebugAdapter(std::istream& in, std::ostream& out, std::function<bool()> waiting) {
  Adapter adapter(in, out, std::move(waiting));
  return adapter.Serve();
}

int DebugOnStandardStreams() {
  InputBuffer buffer;
  std::istream in(&buffer);
  return ServeDebugAdapter(in, std::cout, [&buffer] { return buffer.Waiting(); });
}

}  // namespace zr
