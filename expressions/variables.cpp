// Variables: lookup by key, the checks on new names and the assignment line.
#include "expressions/variables.h"

#include <charconv>

#include "expressions/evaluate.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

// The index of the first entry in use whose name has the key of [name], or -1.
int FindVariable(const Interpreter& in, std::string_view name) {
  const std::string_view key = TrimSpaces(name);
  const auto& table = in.state.VariableTable;
  if (key.size() == 1) return in.variableSlot[static_cast<unsigned char>(LowerAsciiChar(key[0]))];
  for (int i = 0; i < kVariableCapacity; ++i) {
    if (!table[i].name.empty() && EqualsIgnoringAsciiCase(TrimSpaces(table[i].name), key)) return i;
  }
  return -1;
}

namespace {

[[noreturn]] void NotFound(Interpreter& in, std::string_view name) {
  ReportError(in, "ERROR - Variable \"" + std::string(name) + "\" not found");
}

}  // namespace

bool VariableExists(Interpreter& in, std::string_view name) { return FindVariable(in, name) >= 0; }

void WriteNumberText(Interpreter& in, int slot) {
  VariableNumber& number = in.state.VariableNumbers[static_cast<size_t>(slot)];
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, number.number).ptr;
  in.state.VariableTable[static_cast<size_t>(slot)].value.assign(digits,
                                                                 static_cast<size_t>(end - digits));
  number.form = VariableNumber::Form::TextOfNumber;
}

const std::string& GetVariable(Interpreter& in, std::string_view name) {
  const int i = FindVariable(in, name);
  if (i < 0) NotFound(in, name);
  return VariableText(in, i);
}

// The variable in [slot] takes the text [value].
void SetText(Interpreter& in, int slot, std::string&& value) {
  in.state.VariableTable[static_cast<size_t>(slot)].value = std::move(value);
  VariableNumber& number = in.state.VariableNumbers[static_cast<size_t>(slot)];
  number.form = VariableNumber::Form::Text;
}

void SetVariable(Interpreter& in, std::string_view name, std::string value) {
  const int i = FindVariable(in, name);
  if (i < 0) NotFound(in, name);
  SetText(in, i, std::move(value));
}

int FreeVariableSlot(const Interpreter& in) {
  for (int i = 0; i < kVariableCapacity; ++i)
    if (in.state.VariableTable[i].name.empty()) return i;
  return -1;
}

void NewVariable(Interpreter& in, std::string_view name, std::string value) {
  if (name.size() >= 2) ReportError(in, "ERROR - Variable must be a letter");
  if (name.empty()) ReportError(in, "ERROR - Variable name required");
  if (IsNumericText(name)) ReportError(in, "ERROR - Variable must be a letter");
  const int slot = FreeVariableSlot(in);
  // The table holds 27 names; a 28th is refused rather than written outside it.
  if (slot < 0) ReportError(in, "ERROR - Too many variables (at most 27)");
  in.state.VariableTable[slot].name = std::string(name);
  SetText(in, slot, std::move(value));
  std::int8_t& indexed = in.variableSlot[static_cast<unsigned char>(LowerAsciiChar(name[0]))];
  if (indexed < 0) indexed = static_cast<std::int8_t>(slot);
}

void AssignVariable(Interpreter& in, std::string_view name, std::string value) {
  if (VariableExists(in, name)) {
    SetVariable(in, name, std::move(value));
  } else {
    NewVariable(in, name, std::move(value));
  }
}

std::string VariableRefName(Interpreter& in, std::string_view reference) {
  const std::string_view text = TrimSpaces(reference);
  if (text.size() >= 3)
    ReportError(in, "ERROR - Variable \"" + std::string(text) + "\" must be one character long");
  if (text.size() < 2) ReportError(in, "ERROR - No variable given");
  return std::string(text.substr(1, 1));
}

// A number is kept as the number; a text of the value's own takes the place of the old
// text, and a view is copied into the old text's buffer.
void Assign(Interpreter& in, std::string_view left, std::string_view right) {
  std::string value = EvaluateExpression(in, right);
  const std::string_view name = left.empty() ? left : left.substr(1);
  AssignVariable(in, name, std::move(value));
}

void AssignValue(Interpreter& in, std::string_view name, Value& value) {
  int i = FindVariable(in, name);
  if (i < 0) {
    NewVariable(in, name, std::string());
    i = FindVariable(in, name);
  }
  AssignValueAt(in, i, value);
}

void AssignTextAt(Interpreter& in, int slot, Value& value) {
  if (value.IsOwn()) return SetText(in, slot, value.TakeOwn());
  std::string& text = in.state.VariableTable[static_cast<size_t>(slot)].value;
  VariableNumber& number = in.state.VariableNumbers[static_cast<size_t>(slot)];
  // A view may be of the variable's own text, which assign allows.
  text.assign(value.Text());
  if (value.IsWhole()) {
    number.form = VariableNumber::Form::TextOfNumber;
    number.number = value.Whole();
  } else {
    // A short text may be a number's digits, which are then kept as the number too.
    const std::optional<std::int32_t> digits = DecimalNumber(text);
    number.form = digits ? VariableNumber::Form::TextOfNumber : VariableNumber::Form::Text;
    number.number = digits.value_or(0);
  }
}

void AppendToVariable(Interpreter& in, int slot, std::string_view text) {
  if (!NumberAt(in, slot).TextWritten()) WriteNumberText(in, slot);
  in.state.VariableTable[static_cast<size_t>(slot)].value.append(text);
  in.state.VariableNumbers[static_cast<size_t>(slot)].form = VariableNumber::Form::Text;
}

}  // namespace zr
