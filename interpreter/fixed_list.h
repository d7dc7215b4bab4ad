// A short list of fixed capacity, written out in a table row and counted by the compiler:
// the rows of the command and function tables hold their steps, arguments and checks so.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <stdexcept>

namespace zr {

// At most [N] entries of [T], in the order written; walkable at compile time and at run time.
template <typename T, std::size_t N>
class FixedList {
 public:
  constexpr FixedList() = default;
  // The entries [items], in order; more than [N] does not compile.
  template <typename... U>
  requires(sizeof...(U) <= N && (std::convertible_to<U, T> && ...)) constexpr FixedList(U... items)
      : items_{T(items)...}, count_(sizeof...(U)) {}

  // Adds [item] at the end, for lists worked out at compile time; a list that is full
  // refuses it (which does not compile in a constant expression).
  constexpr void Append(const T& item) {
    if (count_ == N) throw std::length_error("FixedList is full");
    items_[count_++] = item;
  }

  constexpr std::size_t size() const { return count_; }
  constexpr bool empty() const { return count_ == 0; }
  constexpr const T& operator[](std::size_t i) const { return items_[i]; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + count_; }

 private:
  std::array<T, N> items_{};
  std::size_t count_ = 0;
};

}  // namespace zr
