// The interpreter loop: one run of the script from the top or from a label, and the
// handler through which every button click starts a run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/state.h"
#include "interpreter/value.h"

namespace zr {

inline constexpr int kIfCapacity = 16;
inline constexpr int kLoopCapacity = 15;

// An open if-block: live when its condition was evaluated, with the condition's truth.
struct IfLevel {
  bool live = false;
  bool truth = false;
};

// An open repeat loop: its first body line, and how many if-blocks were open at "repeat".
struct LoopLevel {
  std::int32_t bodyStart = 0;
  int ifDepth = 0;
};

struct CommandRow;

// The most fields a line is cut into ("dialog" has six). Fields count from 1.
inline constexpr int kMaxFields = 6;
// One entry per field of a line, numbered from 1; entry 0 stays unused.
template <typename T>
using PerField = std::array<T, kMaxFields + 1>;

// The raw fields of a line: a command's argument fields, or an assignment's left and right
// sides.
using LineFields = PerField<std::string_view>;

// What a script line is, as the checker of scripts reads it (a run keeps what it works out
// of its lines in a form of its own). The views point into the stored line. A command line, an "if"
// line among them, has the row of its word (none for a word that is no command) and its raw fields
// as that row cuts them.
struct LineShape {
  enum class Kind : std::uint8_t { Unknown, Empty, Label, If, Else, End, Assignment, Command };
  Kind kind = Kind::Unknown;
  std::string_view line;  // trimmed
  std::string_view head;  // the head word
  const CommandRow* row = nullptr;
  LineFields fields{};
};

// The prepared fields of a command line, numbered from 1, and the row's tag. A field is a
// view of the line's text or of a variable's value, which stay as they are while the command
// runs (only "parse" writes variables, and it takes its text first), or a text of its own.
struct CommandArgs {
  PerField<Value> field;
  int tag = 0;
};

// The state of one run; it belongs to one call of Start.
struct RunState {
  std::string startLabel;
  bool running = true;
  std::array<IfLevel, kIfCapacity> ifs{};
  int ifCount = 0;
  std::array<LoopLevel, kLoopCapacity> loops{};
  int loopCount = 0;
  // The line after the one being carried out; past the last line once a run from the top
  // meets a label line, which [endedAtLabel] then tells.
  std::int32_t nextLine = 0;
  bool endedAtLabel = false;
  // The fields of the command line being carried out, kept from one command to the next.
  CommandArgs args;
  // The value of the right side of the assignment being carried out, kept likewise.
  Value value;
};

// What the stored line [stored] is: its kind, the trimmed line and head word, and for a
// command line its row and raw fields, or for an assignment its two sides.
LineShape ShapeLine(std::string_view stored);

// One run of the script: from the top to the first label when [label] is empty, else the
// sections under every label line that bears [label].
void Start(Interpreter& in, std::string_view label);
// A click on [button]: a run from the label of its name, through RunStep, for a button in
// ControlTable only (a button whose creation failed runs nothing); when the program is to
// end, the toolkit is asked to end it. Nothing escapes to the event loop.
void ButtonClick(Interpreter& in, Control& button);

}  // namespace zr
