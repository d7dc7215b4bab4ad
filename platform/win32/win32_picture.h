// A picture of a bitmap control on Windows: a bitmap or icon loaded by the system from its
// file, or a metafile (enhanced, or a Windows metafile turned into one), each with its own
// size in pixels, drawn from a given top-left corner.
#pragma once

#include <cstdint>
#include <string>

#include "platform/common/window_model.h"
#include "platform/win32/windows_api.h"

namespace zr {

class Win32Picture {
 public:
  Win32Picture() = default;
  ~Win32Picture();
  Win32Picture(const Win32Picture&) = delete;
  Win32Picture& operator=(const Win32Picture&) = delete;

  // Loads the picture of [format] from the file [path], whose content is [bytes]; returns an
  // error message when the system cannot read it as that format, else the empty text. The
  // picture held before is dropped either way.
  std::string Load(const std::string& path, PictureFormat format, const std::string& bytes);
  // Drops the picture.
  void Clear();
  bool Empty() const { return kind_ == Kind::None; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // Draws the picture at its own size with its top-left corner at [x], [y] of [dc].
  void Draw(HDC dc, int x, int y) const;

 private:
  enum class Kind { None, Bitmap, Icon, Metafile };
  Kind kind_ = Kind::None;
  HBITMAP bitmap_ = nullptr;
  HICON icon_ = nullptr;
  HENHMETAFILE metafile_ = nullptr;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace zr
