// The variable table: one-character names, matched without regard to case or outer
// blanks, and their text values.
#pragma once

#include <string>
#include <string_view>

#include "interpreter/state.h"
#include "interpreter/value.h"
#include "platform/ascii.h"

namespace zr {

// The slot of the first variable in use that matches [name], or -1.
int FindVariable(const Interpreter& in, std::string_view name);
// Whether a variable in use matches [name].
bool VariableExists(Interpreter& in, std::string_view name);
// The value of the variable [name]; `ERROR - Variable "{name}" not found` when none.
const std::string& GetVariable(Interpreter& in, std::string_view name);
// Replaces the value of the variable [name]; the "not found" error when none.
void SetVariable(Interpreter& in, std::string_view name, std::string value);
// Checks [name] and stores a new variable in the first free entry.
void NewVariable(Interpreter& in, std::string_view name, std::string value);
// The index of the first free entry, or -1 when the table is full.
int FreeVariableSlot(const Interpreter& in);
// Sets the variable [name] when it exists, else creates it.
void AssignVariable(Interpreter& in, std::string_view name, std::string value);
// The one-character name of a two-character reference such as %A.
std::string VariableRefName(Interpreter& in, std::string_view reference);
// The slot of the variable whose one-byte name is [name] (without regard to the case of A to
// Z), or -1 when there is none. A slot, once taken, stays the variable's.
inline int VariableSlot(const Interpreter& in, char name) {
  return in.variableSlot[static_cast<unsigned char>(LowerAsciiChar(name))];
}
// The variable in [slot]: its name, and its value as a text where the text is written
// (VariableText writes it first).
inline const VariableEntry& VariableAt(const Interpreter& in, int slot) {
  return in.state.VariableTable[static_cast<size_t>(slot)];
}
// What is known of the value of the variable in [slot] as a whole number.
inline const VariableNumber& NumberAt(const Interpreter& in, int slot) {
  return in.state.VariableNumbers[static_cast<size_t>(slot)];
}
// The value of the variable in [slot] as [out]: a number kept as the number, else a view of
// its text (which stays as it is while the value is used).
[[gnu::always_inline]] inline void VariableValueAt(const Interpreter& in, int slot, Value& out) {
  const VariableNumber& number = NumberAt(in, slot);
  const std::string& text = in.state.VariableTable[static_cast<size_t>(slot)].value;
  if (!number.HasNumber()) return out.SetView(text);
  if (!number.TextWritten()) return out.SetNumber(number.number);
  out.SetKnownView(text, Value::kAllFacts, number.number);
}
// Writes the text of the variable in [slot], kept as a number, into its value.
void WriteNumberText(Interpreter& in, int slot);
// The text of the variable in [slot].
inline const std::string& VariableText(Interpreter& in, int slot) {
  if (!NumberAt(in, slot).TextWritten()) WriteNumberText(in, slot);
  return in.state.VariableTable[static_cast<size_t>(slot)].value;
}
// Carries out an assignment line cut at its first "=" into its trimmed sides: [left] is
// "%" and the name, [right] the expression, evaluated as a text that is not one of the
// script's lines.
void Assign(Interpreter& in, std::string_view left, std::string_view right);
// AssignVariable with [value], whose text takes the place of the old one in the variable's
// own buffer where it can.
void AssignValue(Interpreter& in, std::string_view name, Value& value);
// AssignValueAt for a value that is no number.
void AssignTextAt(Interpreter& in, int slot, Value& value);
// The variable in [slot] takes the whole number [number], kept as the number.
inline void AssignNumberAt(Interpreter& in, int slot, std::int32_t number) {
  VariableNumber& entry = in.state.VariableNumbers[static_cast<size_t>(slot)];
  entry.form = VariableNumber::Form::Number;
  entry.number = number;
}
// The variable in [slot] takes [value] as AssignValue gives it: a number as the number.
inline void AssignValueAt(Interpreter& in, int slot, Value& value) {
  if (!value.IsNumber()) return AssignTextAt(in, slot, value);
  AssignNumberAt(in, slot, value.Whole());
}
// Appends [text] to the value of the variable in [slot].
void AppendToVariable(Interpreter& in, int slot, std::string_view text);

}  // namespace zr
