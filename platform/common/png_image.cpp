// The PNG writer: signature, header, the image data as a zlib stream of stored blocks with
// its Adler-32, and the end chunk, each chunk with its CRC.
#include "platform/common/png_image.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace zr {

namespace {

// A stored deflate block holds at most this many bytes.
constexpr size_t kStoredBlockLimit = 65535;
// A chunk's length is 31 bits: a picture is at most this many bytes of image data.
constexpr std::uint64_t kImageDataLimit = std::uint64_t{1} << 30;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

void AppendBigEndian(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>(value >> 16);
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void AppendChunk(std::string& out, std::string_view type, std::string_view data) {
  AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type);
  out.append(data);
  AppendBigEndian(out, Crc32(std::string_view(out).substr(start)));
}

std::uint32_t Adler32(std::string_view bytes) {
  constexpr std::uint32_t kBase = 65521;
  std::uint32_t a = 1, b = 0;
  for (char c : bytes) {
    a = (a + static_cast<unsigned char>(c)) % kBase;
    b = (b + a) % kBase;
  }
  return b << 16 | a;
}

// [raw] as a zlib stream of stored blocks.
std::string StoredZlib(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + raw.size() / kStoredBlockLimit * 5 + 16);
  out += '\x78';  // deflate, 32K window
  out += '\x01';  // no dictionary, the check bits for 0x78
  size_t at = 0;
  do {
    const size_t length = std::min(kStoredBlockLimit, raw.size() - at);
    const bool last = at + length == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(raw.substr(at, length));
    at += length;
  } while (at < raw.size());
  AppendBigEndian(out, Adler32(raw));
  return out;
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  crc = ~crc;
  for (char c : bytes) crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::string EncodePng(std::int32_t width, std::int32_t height, std::string_view rgb) {
  if (width <= 0 || height <= 0) return {};
  const std::uint64_t row = static_cast<std::uint64_t>(width) * 3;
  if (rgb.size() != row * static_cast<std::uint64_t>(height)) return {};
  if ((row + 1) * static_cast<std::uint64_t>(height) > kImageDataLimit) return {};
  // Each row is led by its filter byte: 0, none.
  std::string raw;
  raw.reserve(static_cast<size_t>((row + 1) * static_cast<std::uint64_t>(height)));
  for (std::int32_t y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(rgb.substr(static_cast<size_t>(row * static_cast<std::uint64_t>(y)),
                          static_cast<size_t>(row)));
  }
  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  header += '\x08';  // 8 bits a sample
  header += '\x02';  // truecolour
  header += '\0';    // deflate
  header += '\0';    // the standard filters
  header += '\0';    // not interlaced

  std::string png("\x89PNG\r\n\x1a\n", 8);
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", StoredZlib(raw));
  AppendChunk(png, "IEND", {});
  return png;
}

}  // namespace zr
