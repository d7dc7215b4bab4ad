// The queries on list boxes, named lists, controls and the open ini file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr::queries {

// What the name argument of a query finds: the controls of [kinds], tried in that order, then
// the named lists when [lists]. [empty] is the error for a name of blanks; a name that
// nothing bears is the error [before] "{name}" [after].
struct NameSearch {
  std::span<const ControlKind> kinds;
  bool lists;
  std::string_view empty;
  std::string_view before;
  std::string_view after;
};

inline constexpr std::array<ControlKind, 1> kListBoxes = {ControlKind::ListBox};
inline constexpr std::array<ControlKind, 7> kTextControls = {
    ControlKind::Button,  ControlKind::Check, ControlKind::Combo, ControlKind::Edit,
    ControlKind::ListBox, ControlKind::Radio, ControlKind::Text};
inline constexpr std::array<ControlKind, 3> kValueControls = {
    ControlKind::Check, ControlKind::Radio, ControlKind::Progress};

inline constexpr NameSearch kItemSearch{kListBoxes, true,
                                        "ERROR - @ITEM requires list/listbox name parameter",
                                        "ERROR - Unknown list/listbox ", ""};
inline constexpr NameSearch kIndexSearch{kListBoxes, false,
                                         "ERROR - @INDEX requires listbox parameter",
                                         "ERROR - Listbox ", " not found"};
inline constexpr NameSearch kCountSearch{
    {}, true, "ERROR - @COUNT requires string list parameter", "ERROR - List ", " not found"};
inline constexpr NameSearch kDlgtextSearch{kTextControls, false,
                                           "ERROR - @DLGTEXT requires control parameter",
                                           "ERROR - Control ", " not found"};
inline constexpr NameSearch kValueSearch{kValueControls, false,
                                         "ERROR - @VALUE requires control parameter",
                                         "ERROR - Control ", " not found"};

// The error of a read of the ini file while none is open.
inline constexpr std::string_view kNoIniFile = "ERROR - No ini file open (use inifile open first)";

std::string Item(Interpreter& in, std::string_view name, std::int32_t index);
std::int32_t Index(Interpreter& in, std::string_view name);
std::int32_t Count(Interpreter& in, std::string_view name);
std::string Dlgtext(Interpreter& in, std::string_view name);
std::string Value(Interpreter& in, std::string_view name);
std::string Iniread(Interpreter& in, std::string_view section, std::string_view key,
                    std::string_view fallback);

}  // namespace zr::queries
