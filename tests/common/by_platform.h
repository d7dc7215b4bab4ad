// Expectations that the rules of the language make different by platform: the path
// delimiters, the system's own error numbers, the ini service's own layout of its files.
#pragma once

namespace zr::test {

// [posix] in a build for POSIX, [windows] in a build for Windows.
template <typename T>
constexpr T ByPlatform(T posix, T windows) {
#ifdef _WIN32
  (void)posix;
  return windows;
#else
  (void)windows;
  return posix;
#endif
}

}  // namespace zr::test
