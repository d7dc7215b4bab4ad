// The queries on lists, controls and the ini file: @item, @index, @count, @dlgtext, @value
// and @iniread. They read what other parts keep and change nothing.
#include "functions/queries.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/controls.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"
#include "lists/list.h"
#include "platform/platform_error.h"

namespace zr::queries {

namespace {

// The script error [before] "{name}" [after], the name in double quotes.
[[noreturn]] void ReportNamed(Interpreter& in, std::string_view before, std::string_view name,
                              std::string_view after) {
  std::string message(before);
  message += '"';
  message += name;
  message += '"';
  message += after;
  ReportError(in, message);
}

}  // namespace

// The trimmed name argument [name] of the query that [search] describes; its error when
// the name is blank.
std::string_view NameOf(Interpreter& in, const NameSearch& search, std::string_view name) {
  const std::string_view trimmed = TrimSpaces(name);
  if (trimmed.empty()) ReportError(in, search.empty);
  return trimmed;
}

// The control that [search] finds by [name].
std::optional<FoundControl> ControlOf(Interpreter& in, const NameSearch& search,
                                      std::string_view name) {
  return FindControlOf(in, name, search.kinds);
}

// The item at [index] of the list box, else of the named list, that bears the name.
std::string Item(Interpreter& in, std::string_view nameArgument, std::int32_t index) {
  const std::string_view name = NameOf(in, kItemSearch, nameArgument);
  if (const auto found = ControlOf(in, kItemSearch, name)) return found->control->Item(index);
  if (const int list = FindList(in, name); list >= 0) {
    const std::vector<std::string>& items = ListItems(*in.state.lists.lists[list]);
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
      throw PlatformError("List index out of bounds");
    return items[static_cast<std::size_t>(index)];
  }
  ReportNamed(in, kItemSearch.before, name, kItemSearch.after);
}

// The selected index of the list box that bears the name, -1 when none is selected.
std::int32_t Index(Interpreter& in, std::string_view nameArgument) {
  const std::string_view name = NameOf(in, kIndexSearch, nameArgument);
  if (const auto found = ControlOf(in, kIndexSearch, name)) return found->control->SelectedIndex();
  ReportNamed(in, kIndexSearch.before, name, kIndexSearch.after);
}

// The number of items of the named list; list boxes and combo boxes are not counted.
std::int32_t Count(Interpreter& in, std::string_view nameArgument) {
  const std::string_view name = NameOf(in, kCountSearch, nameArgument);
  if (const int list = FindList(in, name); list >= 0) {
    const std::size_t size = ListItems(*in.state.lists.lists[list]).size();
    return size > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(size);
  }
  ReportNamed(in, kCountSearch.before, name, kCountSearch.after);
}

// The text of a control: a list box gives its selected item (none selected asks for the
// item at -1, which is out of bounds); every other kind its caption or editable text.
std::string Dlgtext(Interpreter& in, std::string_view nameArgument) {
  const std::string_view name = NameOf(in, kDlgtextSearch, nameArgument);
  const auto found = ControlOf(in, kDlgtextSearch, name);
  if (!found) ReportNamed(in, kDlgtextSearch.before, name, kDlgtextSearch.after);
  Control& control = *found->control;
  if (found->kind == ControlKind::ListBox) return control.Item(control.SelectedIndex());
  return control.Caption();
}

// The state of a check box or radio button ("1" ticked, "0" not), or a gauge's progress.
std::string Value(Interpreter& in, std::string_view nameArgument) {
  const std::string_view name = NameOf(in, kValueSearch, nameArgument);
  const auto found = ControlOf(in, kValueSearch, name);
  if (!found) ReportNamed(in, kValueSearch.before, name, kValueSearch.after);
  if (found->kind == ControlKind::Progress) return DecimalText(found->control->Progress());
  return found->control->Checked() ? "1" : "0";
}

// The value of [key] in [section] of the open ini file, or the default when the file, the
// section or the key is missing. Reading before any ini file has been opened is a script
// error: there is no file to read.
std::string Iniread(Interpreter& in, std::string_view sectionArgument, std::string_view keyArgument,
                    std::string_view fallbackArgument) {
  const std::string_view section = TrimSpaces(sectionArgument);
  const std::string_view key = TrimSpaces(keyArgument);
  const std::string_view fallback = TrimSpaces(fallbackArgument);
  if (section.empty() || key.empty())
    ReportError(in, "ERROR - @INIREAD requires string parameters");
  if (!in.state.OpenIniFile) ReportError(in, kNoIniFile);
  return in.platform.ini.Read(*in.state.OpenIniFile, std::string(section), std::string(key),
                              std::string(fallback));
}

}  // namespace zr::queries
