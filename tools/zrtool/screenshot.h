// The picture of a plain script's window: the window that a headless run leaves, drawn by
// the real toolkit without a display and written as a PNG file.
#pragma once

#include <ostream>
#include <string>

#include "platform/common/model_toolkit.h"

namespace zr {

// Draws [window] as it stands, through the toolkit this program shows windows with (Qt on
// the offscreen platform on Linux, the native toolkit on Windows), and writes its client
// area to [path] as a PNG file, replacing the file in one step. False, with the reason on
// [err], when no picture is written; what the toolkit could not draw again (a picture file
// no longer found) goes to [err] too.
bool WriteScreenshot(const ModelToolkit& window, const std::string& path, std::ostream& err);

}  // namespace zr
