// Metafile pictures: not drawn yet.
#include "platform/qt/metafile.h"

namespace zr {

std::optional<QImage> DrawWindowsMetafile(const std::string&) { return std::nullopt; }
std::optional<QImage> DrawEnhancedMetafile(const std::string&) { return std::nullopt; }

}  // namespace zr
