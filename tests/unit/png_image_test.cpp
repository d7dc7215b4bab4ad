// The PNG writer: the file's structure, every chunk's CRC, and the image data read back from
// its stored deflate blocks, for a picture small enough for one block and one that needs
// several.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/png_image.h"

namespace zr {
namespace {

std::uint32_t BigEndian(const std::string& bytes, size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

struct Chunk {
  std::string type;
  std::string data;
};

// The chunks of [png] after its signature; a chunk whose CRC does not match fails the test.
std::vector<Chunk> Chunks(const std::string& png) {
  std::vector<Chunk> chunks;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian(png, at);
    EXPECT_LE(at + 12 + length, png.size());
    Chunk chunk{png.substr(at + 4, 4), png.substr(at + 8, length)};
    EXPECT_EQ(BigEndian(png, at + 8 + length), Crc32(png.substr(at + 4, 4 + length))) << chunk.type;
    chunks.push_back(chunk);
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  return chunks;
}

// The bytes that a zlib stream of stored blocks holds; its header and Adler-32 are checked.
std::string Unstore(const std::string& zlib) {
  EXPECT_EQ((static_cast<unsigned char>(zlib[0]) * 256 + static_cast<unsigned char>(zlib[1])) % 31,
            0u);
  std::string raw;
  size_t at = 2;
  bool last = false;
  while (!last && at + 5 <= zlib.size()) {
    last = (zlib[at] & 1) != 0;
    EXPECT_EQ(zlib[at] & 6, 0) << "a stored block";
    const unsigned length =
        static_cast<unsigned char>(zlib[at + 1]) | static_cast<unsigned char>(zlib[at + 2]) << 8;
    const unsigned check =
        static_cast<unsigned char>(zlib[at + 3]) | static_cast<unsigned char>(zlib[at + 4]) << 8;
    EXPECT_EQ(length ^ check, 0xFFFFu);
    raw += zlib.substr(at + 5, length);
    at += 5 + length;
  }
  EXPECT_TRUE(last);
  std::uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(BigEndian(zlib, at), b << 16 | a);
  EXPECT_EQ(at + 4, zlib.size());
  return raw;
}

TEST(PngImage, Crc32IsTheStandardOne) {
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("IEND"), 0xAE426082u);
  EXPECT_EQ(Crc32(""), 0u);
}

TEST(PngImage, PicturesOfOneAndOfSeveralBlocksReadBack) {
  for (const auto& [width, height] : {std::pair{2, 3}, std::pair{300, 200}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::string rgb;
    for (int i = 0; i < width * height * 3; ++i) rgb += static_cast<char>(i * 7 % 251);
    const std::string png = EncodePng(width, height, rgb);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const std::vector<Chunk> chunks = Chunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(BigEndian(chunks[0].data, 0), static_cast<std::uint32_t>(width));
    EXPECT_EQ(BigEndian(chunks[0].data, 4), static_cast<std::uint32_t>(height));
    EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x02\0\0\0", 5));
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());
    // Each row: the filter byte 0, then the row's pixels as given.
    const std::string raw = Unstore(chunks[1].data);
    ASSERT_EQ(raw.size(), static_cast<size_t>((width * 3 + 1) * height));
    for (int y = 0; y < height; ++y) {
      const size_t row = static_cast<size_t>(y) * (width * 3 + 1);
      EXPECT_EQ(raw[row], '\0');
      EXPECT_EQ(raw.substr(row + 1, width * 3),
                rgb.substr(static_cast<size_t>(y) * width * 3, width * 3));
    }
  }
}

TEST(PngImage, NoFileForAnEmptyOrMismatchedPicture) {
  EXPECT_TRUE(EncodePng(0, 5, "").empty());
  EXPECT_TRUE(EncodePng(5, 0, "").empty());
  EXPECT_TRUE(EncodePng(-1, -1, "abc").empty());
  EXPECT_TRUE(EncodePng(2, 2, std::string(11, 'x')).empty());
  EXPECT_TRUE(EncodePng(2, 2, std::string(13, 'x')).empty());
}

}  // namespace
}  // namespace zr
