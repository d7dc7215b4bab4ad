// Where zrtool finds its part that shows and draws windows with Qt. The tool itself is kept
// free of Qt, so that it starts as fast as a plain program and runs its headless work with
// no display and no Qt at all; only a preview and a screenshot start that part.
#pragma once

#include <optional>
#include <string>

namespace zr {

// The file name of the part that draws, in a build beside zrtool.
inline constexpr char kDrawingToolName[] = "zrtool-qt";

// The program that draws: installed beside the runtime, or in a build beside zrtool.
// Nothing when neither is there; [lookedAt] then names the places looked at.
std::optional<std::string> DrawingToolPath(std::string& lookedAt);

}  // namespace zr
