// The tables of subcommands: each row begins with its word, and a command finds the row of the
// word it was given, or none.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zr {

// The words of [rows], in their order.
template <typename Row, std::size_t N>
constexpr std::array<std::string_view, N> WordsOf(const Row (&rows)[N]) {
  std::array<std::string_view, N> words{};
  for (std::size_t i = 0; i < N; ++i) words[i] = rows[i].word;
  return words;
}

// The row of [rows] whose word is [word], or nullptr.
template <typename Row, std::size_t N>
constexpr const Row* FindWord(const Row (&rows)[N], std::string_view word) {
  for (const Row& row : rows)
    if (row.word == word) return &row;
  return nullptr;
}

}  // namespace zr
