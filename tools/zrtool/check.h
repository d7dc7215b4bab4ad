// zrtool check: a script read without running it, from the interpreter's own tables (command
// words, @functions with their arguments and checks, control kinds, capacities), and what
// will fail or is likely wrong told in the compilers' form, FILE:LINE: error: MESSAGE.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zr {

// An error is what will fail when the line runs; a warning is what is likely wrong.
enum class Severity { Error, Warning };

struct Diagnostic {
  std::int32_t line;  // from 1
  Severity severity;
  std::string message;
};

// The diagnostics of the plain script [text], in line order. Relative file names are looked
// for in [directory], the script's own, through [files]: the runtime makes its own directory
// the current one, and a package keeps its files beside it.
std::vector<Diagnostic> CheckScript(std::string_view text, const std::string& directory,
                                    Files& files);

// [diagnostic] in the compilers' form: "[file]:LINE: error: MESSAGE" (or "warning").
std::string FormatDiagnostic(const std::string& file, const Diagnostic& diagnostic);

// Whether [diagnostics] hold an error.
bool HasError(const std::vector<Diagnostic>& diagnostics);

// Checks each of [scripts] and writes every diagnostic to [out]. Returns 1 when an error was
// found, else 0; 2 when a script cannot be read (told on [err]).
int CheckScripts(const std::vector<std::string>& scripts, std::ostream& out, std::ostream& err);

}  // namespace zr
