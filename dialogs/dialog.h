// The dialog window's command, the control tables with their lookup by name, and the lines
// that create controls. The controls themselves belong to the window (the toolkit).
#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "interpreter/controls.h"
#include "interpreter/state.h"

namespace zr {

// What fields 6 and 7 of a control line hold for one kind.
enum class SixthField { None, Picture, Caption, Progress };
struct ControlLineLayout {
  SixthField sixth;
  bool state;  // field 7 is the checked state (1 checks)
  int fields;  // the fields the kind reads; later ones are ignored
};
// The layout of a control line of [kind]: fields 1 to 5 are the name, top, left, width and
// height for every kind.
ControlLineLayout LayoutOf(ControlKind kind);

// One subcommand of the dialog command. The window's own ("create", "close", "title",
// "cursor") search no control; the others find the control named by field 2 among [kinds],
// in order, and report [missing] without a name (or, with [needsValue], without the value
// of field 3, which is evaluated only once the control is found) and [notFound], the name
// and "not found" when no control of those kinds bears it. [fields] is the last field the
// subcommand reads.
struct DialogSubcommand {
  std::string_view word;
  std::span<const ControlKind> kinds;
  std::string_view missing;
  bool needsValue;
  std::string_view notFound;
  int fields;
  void (*window)(Interpreter&, const std::array<std::string, 7>&);
  void (*effect)(Interpreter&, const FoundControl&, const std::string&);
};
// Every subcommand of the dialog command.
std::span<const DialogSubcommand> DialogSubcommands();
// Their words, in the same order.
std::span<const std::string_view> DialogSubcommandWords();

// The dialog command with its six prepared fields ([fields][1] the subcommand, 2 and 3
// unquoted, 4 to 6 trimmed; nothing evaluated).
void DialogCommand(Interpreter& in, const std::array<std::string, 7>& fields);
// The fields of a control line's argument [text]: without its outer blanks and without one
// pair of parentheses that encloses all of it.
std::string_view ControlLineFields(std::string_view text);
// A control creation line of [kind] with its argument text [text] (the line after its
// keyword); nothing in it is evaluated.
void ControlLine(Interpreter& in, ControlKind kind, std::string_view text);

}  // namespace zr
