// zrtool check: a script read without running it, from the interpreter's own tables (command
// words, @functions with their arguments and checks, control kinds, capacities) and from its
// lines compiled as a run compiles them; what will fail or is likely wrong is told with the
// part of the line it is about, in the compilers' form FILE:LINE:COLUMN: error: MESSAGE.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zr {

// An error is what will fail when the line runs; a warning is what is likely wrong.
enum class Severity { Error, Warning };

// A change of the line that mends what a diagnostic is about: [length] bytes from [column]
// (from 1, in the stored line) are replaced by [replacement], which may hold a line break
// (the line's own) where the fix puts a line of its own before the line.
struct Fix {
  std::string title;
  std::int32_t column;
  std::int32_t length;
  std::string replacement;
};

// What the checker finds on one line: [length] bytes from [column] (from 1: a byte offset in
// the stored line, plus one) are the part it is about; a length of 0 is a place between two
// bytes (a field that the line lacks stands at its end). The checker's own suggestions come
// with a fix; the others have none (a script of many findings keeps no room for one in
// each, and a copy of a diagnostic shares its fix).
struct Diagnostic {
  std::int32_t line;  // from 1
  std::int32_t column;
  std::int32_t length;
  Severity severity;
  std::string message;
  std::shared_ptr<const Fix> fix;
};

// The diagnostics of the plain script [text], in line order. Relative file names are looked
// for in [directory], the script's own, through [files]: the runtime makes its own directory
// the current one, and a package keeps its files beside it.
std::vector<Diagnostic> CheckScript(std::string_view text, const std::string& directory,
                                    Files& files);

// [diagnostic] in the compilers' form: "[file]:LINE:COLUMN: error: MESSAGE" (or "warning").
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic);
// FormatDiagnostic appended to [text].
void AppendDiagnostic(std::string& text, const std::string& file, const Diagnostic& diagnostic);

// Whether [diagnostics] hold an error.
bool HasError(const std::vector<Diagnostic>& diagnostics);

// Checks each of [scripts] and writes every diagnostic to [out]. Returns 1 when an error was
// found, else 0; 2 when a script cannot be read (told on [err]).
int CheckScripts(const std::vector<std::string>& scripts, std::ostream& out, std::ostream& err);

}  // namespace zr
