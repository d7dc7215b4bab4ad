// The headless test runner: a plain script run as the runtime would run it, with the
// user's actions taken from the command line and everything shown written as a transcript.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/state.h"
#include "platform/common/model_toolkit.h"

namespace zr {

class FileObserver;

// What the user does to the window, in the order the command line gives.
enum class ActionKind { Click, Type, Select, Check, Answer, Dump };
struct Action {
  ActionKind kind;
  std::string name;
  std::string value;
};

// What zrtool test takes from its command line besides the actions.
struct TestOptions {
  // The exit status tells what went wrong: 3 after a script error, 1 after an application
  // error, 4 when an answer was left over.
  bool strict = false;
  // The wall time in seconds after which a run still going ends, and the number as written.
  std::optional<double> timeout;
  std::string timeoutText;
  // Each line carried out is written with what it changed, to [traceFile] or, when that is
  // empty, to standard error.
  bool trace = false;
  std::string traceFile;
};

// Reads [words] after the script: the actions into [actions] and the options into
// [options], or, when [options] is null, actions alone. A message for the first word that
// is not well formed.
std::optional<std::string> ParseTestWords(const std::vector<std::string>& words,
                                          std::vector<Action>& actions, TestOptions* options);

// Told by a HeadlessSession of every run it starts, besides the lines the run meets.
class RunWatcher : public LineWatcher {
 public:
  // A run starts: the first run ([label] empty) or the run of the button named [label].
  virtual void RunStarts(Interpreter& in, std::string_view label) = 0;
  // The run has ended, the way it ended having been shown.
  virtual void RunEnds(Interpreter& in) = 0;
};

// The platform of the headless runner around one interpreter: the start-up sequence, the
// first run, then the user's actions in order.
class HeadlessSession {
 public:
  // For the script at the full path [script]: transcript lines go to [out], a bad answer to
  // [err]. With [observed] set, the file and ini-file services tell [observed] of every file
  // or directory they change.
  HeadlessSession(const std::string& script, std::ostream& out, std::ostream& err,
                  FileObserver* observed = nullptr);
  ~HeadlessSession();

  // Writes one transcript line.
  void WriteLine(std::string_view line);
  // Runs the program with [actions], telling [watcher] (when given) of every run and line.
  // Returns the exit status; the transcript's "exit:" line is left to the caller.
  int Run(const std::vector<Action>& actions, RunWatcher* watcher);
  // The answers that no prompt took, in the order given: those still queued and those of
  // actions the program did not reach.
  std::vector<std::string> UnusedAnswers() const;
  // Whether a script error or an application error was shown.
  bool ScriptErrorShown() const;
  bool ApplicationErrorShown() const;
  // The window as the run has left it, for a picture of it.
  const ModelToolkit& Window() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The exit status that --strict gives for a run that ended with [status].
int StrictStatus(const HeadlessSession& session, int status);

// What is done with the window once the transcript is complete (its last line written),
// given the exit status; it gives the exit status to return.
using AfterRun = std::function<int(const ModelToolkit& window, int status)>;

// Runs [script] with the actions and options in [words]; transcript lines go to [out],
// usage errors and what the options write to standard error go to [err]; then [afterRun],
// if any. Returns the exit status: the script's own (or --strict's), 124 after a timeout, 2
// for a usage error.
int RunTest(const std::string& script, const std::vector<std::string>& words, std::ostream& out,
            std::ostream& err, const AfterRun& afterRun = {});

// The --dump lines for the window and every control in ControlTable.
std::vector<std::string> DumpLines(Interpreter& in);

}  // namespace zr
