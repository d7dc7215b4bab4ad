// The process services on POSIX and the clocks.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "platform/common/relaunch_flag.h"
#include "platform/posix/posix_platform.h"

namespace zr {

namespace {

// The relaunch flag: the last byte of this array, right behind a marker that occurs nowhere
// else in the executable file. The executable as built carries 1 there (the read-only
// relaunch is on); the packer finds the marker in a copy of the file and may set the byte
// to 0, which switches the relaunch off. The array is volatile, so the byte is read from
// the image as loaded and never folded into the code.
volatile unsigned char relaunchFlagBytes[] = "\xA7zr relaunch flag follows\xA7\x01";
constexpr size_t kRelaunchMarkerLength = sizeof(relaunchFlagBytes) - 2;
static_assert(kRelaunchMarkerLength == kElfRelaunchMarker.size());

}  // namespace

std::string RelaunchMarker() {
  std::string marker;
  for (size_t i = 0; i < kRelaunchMarkerLength; ++i)
    marker += static_cast<char>(relaunchFlagBytes[i]);
  return marker;
}

PosixProcess::PosixProcess(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) arguments_.emplace_back(argv[i]);
}

std::string PosixProcess::ExecutablePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

unsigned char PosixProcess::RelaunchFlag() { return relaunchFlagBytes[kRelaunchMarkerLength]; }

// The system knows each thread's stack; for the main thread it is the stretch that the stack
// size limit lets it grow to.
std::uintptr_t PosixProcess::StackLimit() {
  pthread_attr_t attributes;
  if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) return 0;
  void* low = nullptr;
  size_t size = 0;
  const bool known = ::pthread_attr_getstack(&attributes, &low, &size) == 0;
  ::pthread_attr_destroy(&attributes);
  return known ? reinterpret_cast<std::uintptr_t>(low) : 0;
}

std::uint64_t PosixClock::TickMilliseconds() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

LocalTime PosixClock::Now() {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace zr
