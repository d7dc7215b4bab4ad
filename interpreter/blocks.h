// Entries that keep their place while more are added: blocks of 256, so that an entry's
// index finds it with a shift and a mask, and a reference to it stays good.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zr {

template <typename T>
class Blocks {
 public:
  std::uint32_t size() const { return size_; }
  T& operator[](std::uint32_t i) { return blocks_[i >> kShift][i & kMask]; }
  const T& operator[](std::uint32_t i) const { return blocks_[i >> kShift][i & kMask]; }
  // Adds [entry] at the end; its index.
  std::uint32_t Add(T entry) {
    if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<T[]>(kMask + 1));
    (*this)[size_] = std::move(entry);
    return size_++;
  }
  // Adds [entries] side by side in one block, so that they stand as one array from the
  // first; the index of the first. The entries of a block too full to hold them all stay
  // unused. At most a block's entries.
  std::uint32_t AddTogether(std::span<const T> entries) {
    if ((size_ & kMask) + entries.size() > kMask + 1) size_ = (size_ | kMask) + 1;
    const std::uint32_t first = size_;
    for (const T& entry : entries) Add(entry);
    return first;
  }

 private:
  static constexpr unsigned kShift = 8;
  static constexpr std::uint32_t kMask = (1u << kShift) - 1;
  std::vector<std::unique_ptr<T[]>> blocks_;
  std::uint32_t size_ = 0;
};

}  // namespace zr
