// The variable table: one-character names, matched without regard to case or outer
// blanks, and their text values.
#pragma once

#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr {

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
// Carries out an assignment line cut at its first "=" into its trimmed sides: [left] is
// "%" and the name, [right] the expression.
void Assign(Interpreter& in, std::string_view left, std::string_view right);

}  // namespace zr
