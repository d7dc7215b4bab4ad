// Where zrtool finds its part that shows and draws windows: zrtool-qt with the Qt toolkit,
// zrtool-win32 with the native one. The tool itself loads no toolkit, so that it starts as
// fast as a plain program and runs its headless work with no display; only a preview and a
// screenshot start that part.
#pragma once

#include <optional>
#include <string>

namespace zr {

// The file name of the part that draws (without ".exe"), in a build beside zrtool; the
// build names it.
inline constexpr char kDrawingToolName[] = ZR_DRAWING_TOOL;

// The program that draws: installed beside the runtime, or in a build beside zrtool.
// Nothing when neither is there; [lookedAt] then names the places looked at.
std::optional<std::string> DrawingToolPath(std::string& lookedAt);

}  // namespace zr
