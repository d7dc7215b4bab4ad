// The table of command words: each row names the argument text, how it is cut into fields
// and how the fields are prepared, in order, before the handler runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "interpreter/fixed_list.h"
#include "run/run.h"

namespace zr {

// Which part of the line the arguments come from: the whole line L, the rest R after the
// word (trimmed), or the tail T from the second character after the word.
enum class ArgText { None, Line, Rest, Tail };
// One preparation step on one field: trimmed, unquoted (StripQuotes) or evaluated.
enum class Step { Trim, Unquote, Evaluate };

struct Prepare {
  int field;
  Step step;
};
// The most preparation steps of one row: each field is trimmed or unquoted, then evaluated.
inline constexpr std::size_t kMaxSteps = 2 * kMaxFields;

using CommandHandler = void (*)(Interpreter&, RunState&, CommandArgs&);

// What the checker of scripts asks of a line of a row besides its fields as the steps prepare
// them: the rule of the word that it applies without running the line.
enum class LineCheck : std::uint8_t {
  Fields,     // the fields alone
  Condition,  // "if": opens an if-block; its condition is a truth value
  LoopStart,  // "repeat": opens a loop
  LoopEnd,    // "until": closes the innermost loop; its condition is a whole number
  LoopExit,   // "break": leaves as many open loops as its count says
  Dialog,     // a dialog subcommand, and the control it names
  List,       // a list subcommand, and the list, list box or combo box it names
  Parse,      // assigns the variables that its first field names
  Launch,     // starts the program or document that its first field names
  File,       // copies, renames or deletes files
  Directory,  // creates, removes or changes to a directory
  IniFile,    // opens the ini file, or writes to the open one
  Control,    // creates a control
};

// The subcommands of a command: the field of its line that names one (from 1; 0 for a
// command without subcommands) and the words it knows.
struct Subcommands {
  int field = 0;
  std::span<const std::string_view> (*words)() = nullptr;
};

struct CommandRow {
  std::string_view word;
  ArgText text;
  char separator;  // 0: every field is the argument text whole
  int fieldCount;
  FixedList<Prepare, kMaxSteps> steps;  // in the order they run
  CommandHandler handler;
  int tag = 0;
  LineCheck check = LineCheck::Fields;
  Subcommands subcommands{};
};

// Every command word of the language.
std::span<const CommandRow> CommandTable();
// The row of command word [word], matched without regard to the case of A to Z, or nullptr.
const CommandRow* FindCommand(std::string_view word);
// The command word of the lines that create controls of [kind] ("listbox" for a list box).
const char* KindWord(ControlKind kind);
// The kind of control that a line of [row] creates, or nothing for a row that is no control
// creation line.
std::optional<ControlKind> ControlKindOf(const CommandRow& row);
// The argument text of a line of [row]: the part of the trimmed [line] after its head word
// [word] that the row cuts into fields.
std::string_view ArgumentText(const CommandRow& row, std::string_view line, std::string_view word);

}  // namespace zr
