// The prompts: message boxes, questions, input boxes and file dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/state.h"

namespace zr::prompts {

// "@msgbox": the number of the button pressed, 1 to 4.
std::int32_t Msgbox(Interpreter& in, std::string_view text, std::string_view attribute);
// "@ask": -10 for Yes, -1 otherwise.
std::int32_t Ask(Interpreter& in, std::string_view question);
// "@input": the text entered, or the trimmed default after Cancel.
std::string Input(Interpreter& in, std::string_view prompt, std::string_view fallback);
// "@filedlg": the chosen file's full path, or the empty text after Cancel.
std::string Filedlg(Interpreter& in, std::string_view type, std::string_view filter,
                    std::string_view title, std::string_view fileName);

}  // namespace zr::prompts
