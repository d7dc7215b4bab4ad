// Pictures written as PNG files without a compression library: the image data goes into
// "stored" deflate blocks, which every PNG reader accepts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zr {

// A PNG file of a [width] by [height] picture whose [rgb] holds three bytes (red, green,
// blue) a pixel, row by row from the top; empty when the sizes are not positive or do not
// match the bytes.
std::string EncodePng(std::int32_t width, std::int32_t height, std::string_view rgb);

// The CRC-32 of [bytes] as PNG chunks and zip files use it.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace zr
