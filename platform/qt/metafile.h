// Metafile pictures drawn into images: Windows metafiles (.wmf, placeable or not) and
// enhanced metafiles (.emf), each at its own size in pixels.
#pragma once

#include <QImage>
#include <optional>
#include <string>

namespace zr {

// The Windows metafile [bytes] drawn on a transparent image of its own size; nothing when
// the bytes are no metafile that can be drawn.
std::optional<QImage> DrawWindowsMetafile(const std::string& bytes);
// The enhanced metafile [bytes] drawn likewise.
std::optional<QImage> DrawEnhancedMetafile(const std::string& bytes);

}  // namespace zr
