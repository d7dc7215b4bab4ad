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

// A named string list of the list command.
struct NamedList {
  std::vector<std::string> items;
  bool sorted = false;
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

struct InterpreterState {
  std::vector<std::string> ScriptLines;
  std::int32_t CurrentLine = 0;
  std::string OwnImage;
  ControlTable controls;
  ListTable lists;
  std::optional<std::string> OpenIniFile;  // the file name of the open ini file
  std::array<VariableEntry, kVariableCapacity> VariableTable;
};

// Where a run finds its script: the script file (scrambled or plain) and whether the
// section inside the executable is read first.
struct ScriptSource {
  std::string scriptFile;
  bool scrambled = true;
  bool readSection = true;
};

// Everything an operation of the system works with: the platform, the state, and the limits
// that keep a run within the thread's stack and the process's memory.
struct Interpreter {
  Interpreter(Platform& p, ScriptSource s) : platform(p), source(std::move(s)) {}
  Platform& platform;
  ScriptSource source;
  InterpreterState state;
  // The address below which the evaluation of nested calls stops, worked out from the stack
  // that the platform gives the thread at the first call (an interpreter runs on one
  // thread); 0 until then.
  std::uintptr_t stackFloor = 0;
  // The longest text a run makes: the language's own limit, which a test harness may lower.
  std::size_t longestText = kLongestText;
  // A setting of test harnesses, never of the language: after this many lines have been
  // carried out (0: no cap), the program ends as after "exit". Counted across runs.
  std::uint64_t lineCap = 0;
  std::uint64_t linesCarriedOut = 0;
  // For each lower-cased one-byte name, its first slot in VariableTable, or -1: kept by the
  // variables' own code as it fills the table, so that lookups need not scan it.
  std::array<std::int8_t, 256> variableSlot = [] {
    std::array<std::int8_t, 256> none{};
    none.fill(-1);
    return none;
  }();
};

}  // namespace zr
