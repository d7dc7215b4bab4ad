// The process services on Windows: the executable's own path, the stack every program gets
// and how far it reaches, the tick and the local clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/win32/win32_platform.h"
#include "platform/win32/windows_api.h"

namespace zr {
namespace {

// The stack size that the image at [path] asks of the system for its main thread.
std::uint64_t StackReserveOf(const std::string& path) {
  const std::string image = Win32Files().ReadFile(path);
  if (image.size() < 0x40) return 0;
  const auto word = [&](size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(image.at(at + static_cast<size_t>(i)));
    return value;
  };
  const size_t header = static_cast<size_t>(word(0x3C, 4));
  const size_t optional = header + 24;
  const bool wide = word(optional, 2) == 0x20B;  // PE32+
  return word(optional + 72, wide ? 8 : 4);
}

TEST(Win32Process, EveryProgramHasAnEightMegabyteStack) {
  for (const char* program : {ZR_RUNTIME_PATH, ZR_TOOL_PATH, ZR_RECORD_ARGS_PATH})
    EXPECT_EQ(StackReserveOf(program), 8u * 1024 * 1024) << program;
}

TEST(Win32Process, TheStackLimitLiesBelowTheStackWithinItsSize) {
  Win32Process process(0, nullptr);
  const volatile char here = 0;
  const auto address = reinterpret_cast<std::uintptr_t>(&here);
  const std::uintptr_t limit = process.StackLimit();
  ASSERT_NE(limit, 0u);
  EXPECT_LT(limit, address);
  EXPECT_GT(limit + 8u * 1024 * 1024, address);
}

TEST(Win32Process, TheExecutablesPathAndArguments) {
  char* argv[] = {const_cast<char*>("self"), const_cast<char*>("first"),
                  const_cast<char*>("two words")};
  Win32Process process(3, argv);
  EXPECT_EQ(process.Arguments(), (std::vector<std::string>{"first", "two words"}));
  const std::string path = process.ExecutablePath();
  ASSERT_GT(path.size(), 3u);
  EXPECT_EQ(path[1], ':');
  EXPECT_TRUE(path.ends_with("\\zr_unit_tests.exe")) << path;
}

TEST(Win32Clock, TheTickGoesOnAndTheClockIsLocalTime) {
  Win32Clock clock;
  const std::uint64_t first = clock.TickMilliseconds();
  ::Sleep(50);
  EXPECT_GT(clock.TickMilliseconds(), first);
  // The date read between two readings of the system's own local time is one of them.
  SYSTEMTIME before{}, after{};
  ::GetLocalTime(&before);
  const LocalTime now = clock.Now();
  ::GetLocalTime(&after);
  const auto same = [&](const SYSTEMTIME& system) {
    return now.year == system.wYear && now.month == system.wMonth && now.day == system.wDay &&
           now.hour == system.wHour && now.minute == system.wMinute;
  };
  EXPECT_TRUE(same(before) || same(after));
}

}  // namespace
}  // namespace zr
