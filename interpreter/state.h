// The process-wide interpreter data, with the fixed capacities of its tables, and the
// context that every operation of the system receives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/script_lines.h"
#include "interpreter/value.h"
#include "platform/platform.h"

namespace zr {

inline constexpr int kControlsPerKind = 32;
inline constexpr int kListCapacity = 32;
inline constexpr int kVariableCapacity = 27;

// The controls created by scripts, per kind in creation order. The window owns them.
struct ControlTable {
  std::array<std::array<Control*, kControlsPerKind>, kControlKindCount> entries{};
  std::array<std::int32_t, kControlKindCount> counts{};
};

// A named string list of the list command. A sorted list keeps the texts added to it since
// it was last read in [added], and sorts them in when it is next read (ListItems), as if
// each had been put at its place when it was added.
struct NamedList {
  std::vector<std::string> items;
  bool sorted = false;
  std::vector<std::string> added;
};

// The named lists; entries 0 to count-1 are in use.
struct ListTable {
  std::array<std::unique_ptr<NamedList>, kListCapacity> lists;
  std::array<std::string, kListCapacity> names;
  std::int32_t count = 0;
};

// One variable: a one-character name as written and its value; free when the name is empty.
struct VariableEntry {
  std::string name;
  std::string value;
};

// What is known of the value of the variable in the same slot as a whole number, kept apart
// from the texts so that the work on whole numbers finds it in eight bytes.
struct VariableNumber {
  // The value is a text; or a text that is the decimal digits of [number], kept beside it; or
  // [number] alone, given by a whole number, whose text is written into the value only when
  // it is first needed.
  enum class Form : std::uint8_t { Text, TextOfNumber, Number };
  std::int32_t number = 0;
  Form form = Form::Text;
  bool HasNumber() const { return form != Form::Text; }
  bool TextWritten() const { return form != Form::Number; }
};

struct InterpreterState {
  ScriptLineList ScriptLines;
  std::int32_t CurrentLine = 0;
  std::string OwnImage;
  ControlTable controls;
  ListTable lists;
  std::optional<std::string> OpenIniFile;  // the file name of the open ini file
  std::array<VariableEntry, kVariableCapacity> VariableTable;
  std::array<VariableNumber, kVariableCapacity> VariableNumbers;
};

// Where a run finds its script: the script file (scrambled or plain) and whether the
// section inside the executable is read first.
struct ScriptSource {
  std::string scriptFile;
  bool scrambled = true;
  bool readSection = true;
};

// What the loop derives from the lines of one run: what kind of line each is and what each
// line that ran compiles to. It is kept with the lines and serves every later run whose lines
// are equal.
struct ScriptVersion;
struct Interpreter;

// Where the script section lies in OwnImage: found once, as OwnImage is read once.
struct SectionPlace {
  std::size_t begin = 0;
  std::size_t size = 0;
};

// The stack floor of an interpreter that has not evaluated yet.
inline constexpr std::uintptr_t kFloorUnknown = UINTPTR_MAX;

// What a run tells a watcher of the lines it meets (Interpreter::watcher).
class LineWatcher {
 public:
  virtual ~LineWatcher() = default;
  // Line [index] (0-based) comes next; [running] says whether the run carries lines out at
  // this point or passes over them (the line may still open, close or flip a block).
  virtual void Before(Interpreter& in, std::int32_t index, bool running) = 0;
  // Line [index] has been handled and the run goes on; a line that ends the run (an error,
  // "exit", the end of a run from the top at a label) is told of by Before only.
  virtual void After(Interpreter& in, std::int32_t index) = 0;
};

// Everything an operation of the system works with: the platform, the state, what is derived
// from the state and kept, and the limits that keep a run within the thread's stack and the
// process's memory.
struct Interpreter {
  Interpreter(Platform& p, ScriptSource s) : platform(p), source(std::move(s)) {}
  Platform& platform;
  ScriptSource source;
  InterpreterState state;
  // The address below which the evaluation of nested calls stops, worked out from the stack
  // that the platform gives the thread at the first call (an interpreter runs on one
  // thread); above every address (kFloorUnknown) until then.
  std::uintptr_t stackFloor = kFloorUnknown;
  // The longest text a run makes: the language's own limit, which a test harness may lower.
  std::size_t longestText = kLongestText;
  // Told of every line a run meets, in the author's tool (the trace, the debugger, a test
  // harness's cap on the lines a script may run); none in the runtime, where the loop pays
  // one comparison a line for it.
  LineWatcher* watcher = nullptr;
  // The values of the calls being evaluated.
  ValueFrames callValues;
  // What the last run's lines were compiled to, for the next run whose lines are the same.
  std::shared_ptr<ScriptVersion> version;
  // The place of the section "ZR" in OwnImage once looked for; forgotten when OwnImage is
  // read again.
  std::optional<SectionPlace> section;
  // For each lower-cased one-byte name, its first slot in VariableTable, or -1: kept by the
  // variables' own code as it fills the table, so that lookups need not scan it.
  std::array<std::int8_t, 256> variableSlot = [] {
    std::array<std::int8_t, 256> none{};
    none.fill(-1);
    return none;
  }();
};

}  // namespace zr
