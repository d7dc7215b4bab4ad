// zrtool preview: a plain script's window shown while its author edits it, run anew each
// time the script file is saved. The window itself is a program of its own (zrtool-qt's
// preview-window), started again for each save, so that every run starts afresh and a
// script that never ends its run holds nothing up.
#pragma once

#include <ostream>
#include <string>

namespace zr {

// Previews [script] until the user closes its window or this program is asked to end;
// problems go to [err]. The exit status: 0, or 2 for a script that cannot be read or a
// window that cannot be shown, or the window program's own when it fails.
int RunPreview(const std::string& script, std::ostream& err);

}  // namespace zr
