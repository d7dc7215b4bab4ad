// Where the relaunch flag stands in a runtime's executable file, for each kind of image: in
// a Windows image it is byte 2 of the DOS header; an ELF image has no spare header byte, so
// the POSIX runtime keeps the flag right behind a marker of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace zr {

// The bytes that stand right before the relaunch flag in a POSIX runtime's image; they occur
// exactly once in that file.
inline constexpr std::string_view kElfRelaunchMarker = "\xA7zr relaunch flag follows\xA7";
// The offset of the relaunch flag in a Windows image (the DOS header's count of bytes on the
// last page).
inline constexpr std::size_t kDosHeaderFlagOffset = 2;

}  // namespace zr
