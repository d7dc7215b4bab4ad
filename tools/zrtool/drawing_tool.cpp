// The part of zrtool that draws is looked for where the installation puts it, relative to
// zrtool's own directory, then beside zrtool as a build leaves it.
#include "tools/zrtool/drawing_tool.h"

#include <filesystem>

#include "platform/host.h"
#include "platform/native/native.h"

namespace zr {

std::optional<std::string> DrawingToolPath(std::string& lookedAt) {
  NativeProcess self(0, nullptr);
  const std::string tool = self.ExecutablePath();
  const size_t cut = tool.find_last_of(HostPathDelimiters());
  const std::string directory = cut == std::string::npos ? std::string() : tool.substr(0, cut + 1);
  const std::string places[] = {directory + ExecutableName(ZR_INSTALLED_DRAWING_TOOL),
                                directory + ExecutableName(kDrawingToolName)};
  std::error_code ignored;
  for (const std::string& place : places)
    if (std::filesystem::is_regular_file(place, ignored)) return place;
  lookedAt = places[0] + " and " + places[1];
  return std::nullopt;
}

}  // namespace zr
