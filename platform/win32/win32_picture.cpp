// Pictures through the system: bitmaps and icons by LoadImageA from their files, enhanced
// metafiles by SetEnhMetaFileBits, Windows metafiles by SetWinMetaFileBits, which turns them
// into enhanced ones. A metafile's own size comes from its header, as on every platform.
#include "platform/win32/win32_picture.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace zr {

namespace {

// A metafile picture is at least 1 and at most this many pixels wide and high.
constexpr double kMaxMetafileSide = 8192;
constexpr double kScreenDpi = 96;
// Hundredths of a millimetre in an inch.
constexpr double kHimetricPerInch = 2540;
// The key that opens a placeable Windows metafile, and the size of its header.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
// The records of a Windows metafile that set its window's origin and extent.
constexpr std::uint16_t kSetWindowOrg = 0x020B;
constexpr std::uint16_t kSetWindowExt = 0x020C;

std::uint16_t U16(const std::string& bytes, size_t at) {
  if (at + 2 > bytes.size()) return 0;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::int16_t S16(const std::string& bytes, size_t at) {
  return static_cast<std::int16_t>(U16(bytes, at));
}
std::uint32_t U32(const std::string& bytes, size_t at) {
  return static_cast<std::uint32_t>(U16(bytes, at)) | static_cast<std::uint32_t>(U16(bytes, at + 2))
                                                          << 16;
}

bool SideFits(double side) { return side >= 1 && side <= kMaxMetafileSide; }

// The size in pixels of a Windows metafile: a placeable header gives its bounding box in
// logical units and their number per inch; without one, the window extent that its records
// set is its size in pixels. [records] receives where the metafile's own header starts.
std::optional<SIZE> WindowsMetafileSize(const std::string& bytes, size_t& records) {
  double width = 0, height = 0;
  if (U32(bytes, 0) == kPlaceableKey) {
    if (bytes.size() < kPlaceableHeaderSize) return std::nullopt;
    const double inch = U16(bytes, 14) != 0 ? U16(bytes, 14) : 1440;
    width = std::abs(S16(bytes, 10) - S16(bytes, 6)) * kScreenDpi / inch;
    height = std::abs(S16(bytes, 12) - S16(bytes, 8)) * kScreenDpi / inch;
    records = kPlaceableHeaderSize;
  } else {
    records = 0;
    // The metafile header is 18 bytes, its size in words at offset 2; then the records,
    // each with its size in words and its type.
    const size_t headerWords = U16(bytes, records + 2);
    size_t at = records + (headerWords != 0 ? headerWords : 9) * 2;
    while (at + 6 <= bytes.size()) {
      const std::uint32_t words = U32(bytes, at);
      const std::uint16_t type = U16(bytes, at + 4);
      if (words < 3 || type == 0) break;
      if (type == kSetWindowExt) {
        height = std::abs(S16(bytes, at + 6));
        width = std::abs(S16(bytes, at + 8));
        break;
      }
      if (static_cast<std::uint64_t>(words) * 2 > bytes.size() - at) break;
      at += static_cast<size_t>(words) * 2;
    }
  }
  if (!SideFits(width) || !SideFits(height)) return std::nullopt;
  return SIZE{std::lround(width), std::lround(height)};
}

// The size in pixels of an enhanced metafile: its frame (in hundredths of a millimetre) at
// the screen's 96 pixels an inch, or without a frame its bounds in device pixels.
std::optional<SIZE> EnhancedMetafileSize(HENHMETAFILE metafile) {
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return std::nullopt;
  double width = static_cast<double>(header.rclFrame.right) - header.rclFrame.left;
  double height = static_cast<double>(header.rclFrame.bottom) - header.rclFrame.top;
  if (width > 0 && height > 0) {
    width = width * kScreenDpi / kHimetricPerInch;
    height = height * kScreenDpi / kHimetricPerInch;
  } else {
    width = static_cast<double>(header.rclBounds.right) - header.rclBounds.left + 1;
    height = static_cast<double>(header.rclBounds.bottom) - header.rclBounds.top + 1;
  }
  if (!SideFits(width) || !SideFits(height)) return std::nullopt;
  return SIZE{std::lround(width), std::lround(height)};
}

}  // namespace

Win32Picture::~Win32Picture() { Clear(); }

void Win32Picture::Clear() {
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (metafile_ != nullptr) DeleteEnhMetaFile(metafile_);
  bitmap_ = nullptr;
  icon_ = nullptr;
  metafile_ = nullptr;
  kind_ = Kind::None;
  width_ = height_ = 0;
}

std::string Win32Picture::Load(const std::string& path, PictureFormat format,
                               const std::string& bytes) {
  Clear();
  switch (format) {
    case PictureFormat::Bitmap: {
      bitmap_ = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                LR_LOADFROMFILE | LR_CREATEDIBSECTION));
      BITMAP info{};
      if (bitmap_ == nullptr || GetObjectA(bitmap_, sizeof info, &info) == 0) {
        Clear();
        return "Cannot draw picture " + path;
      }
      kind_ = Kind::Bitmap;
      width_ = info.bmWidth;
      height_ = std::abs(info.bmHeight);
      return {};
    }
    case PictureFormat::Icon: {
      icon_ =
          static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
      ICONINFO parts{};
      if (icon_ == nullptr || !GetIconInfo(icon_, &parts)) {
        Clear();
        return "Cannot draw picture " + path;
      }
      // A colour icon has its own bitmap; a monochrome one is its mask, twice as high.
      BITMAP info{};
      const bool colour = parts.hbmColor != nullptr;
      GetObjectA(colour ? parts.hbmColor : parts.hbmMask, sizeof info, &info);
      if (parts.hbmColor != nullptr) DeleteObject(parts.hbmColor);
      if (parts.hbmMask != nullptr) DeleteObject(parts.hbmMask);
      kind_ = Kind::Icon;
      width_ = info.bmWidth;
      height_ = colour ? info.bmHeight : info.bmHeight / 2;
      return {};
    }
    case PictureFormat::EnhancedMetafile: {
      metafile_ = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                     reinterpret_cast<const BYTE*>(bytes.data()));
      const std::optional<SIZE> size =
          metafile_ != nullptr ? EnhancedMetafileSize(metafile_) : std::nullopt;
      if (!size) {
        Clear();
        return "Cannot draw metafile " + path;
      }
      kind_ = Kind::Metafile;
      width_ = size->cx;
      height_ = size->cy;
      return {};
    }
    case PictureFormat::WindowsMetafile: {
      size_t records = 0;
      const std::optional<SIZE> size = WindowsMetafileSize(bytes, records);
      if (!size) return "Cannot draw metafile " + path;
      // The picture's extent in hundredths of a millimetre, as the conversion takes it.
      METAFILEPICT picture{};
      picture.mm = MM_ANISOTROPIC;
      picture.xExt = std::lround(size->cx * kHimetricPerInch / kScreenDpi);
      picture.yExt = std::lround(size->cy * kHimetricPerInch / kScreenDpi);
      HDC screen = GetDC(nullptr);
      metafile_ = SetWinMetaFileBits(static_cast<UINT>(bytes.size() - records),
                                     reinterpret_cast<const BYTE*>(bytes.data() + records), screen,
                                     &picture);
      ReleaseDC(nullptr, screen);
      if (metafile_ == nullptr) return "Cannot draw metafile " + path;
      kind_ = Kind::Metafile;
      width_ = size->cx;
      height_ = size->cy;
      return {};
    }
  }
  return "Cannot draw picture " + path;
}

void Win32Picture::Draw(HDC dc, int x, int y) const {
  switch (kind_) {
    case Kind::None: break;
    case Kind::Bitmap: {
      HDC memory = CreateCompatibleDC(dc);
      if (memory == nullptr) break;
      HGDIOBJ old = SelectObject(memory, bitmap_);
      BitBlt(dc, x, y, width_, height_, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
      break;
    }
    case Kind::Icon: DrawIconEx(dc, x, y, icon_, width_, height_, 0, nullptr, DI_NORMAL); break;
    case Kind::Metafile: {
      const RECT place{x, y, x + width_, y + height_};
      PlayEnhMetaFile(dc, metafile_, &place);
      break;
    }
  }
}

}  // namespace zr
