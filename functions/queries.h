// The queries on list boxes, named lists, controls and the open ini file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr::queries {

std::string Item(Interpreter& in, std::string_view name, std::int32_t index);
std::int32_t Index(Interpreter& in, std::string_view name);
std::int32_t Count(Interpreter& in, std::string_view name);
std::string Dlgtext(Interpreter& in, std::string_view name);
std::string Value(Interpreter& in, std::string_view name);
std::string Iniread(Interpreter& in, std::string_view section, std::string_view key,
                    std::string_view fallback);

}  // namespace zr::queries
