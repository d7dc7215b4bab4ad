// The ini-file service on POSIX.
#include "platform/errors.h"
#include "platform/posix/posix_platform.h"

namespace zr {

std::string PosixIniFiles::Read(const std::string&, const std::string&, const std::string&,
                                const std::string& fallback) {
  return fallback;
}

void PosixIniFiles::Write(const std::string& file, const std::string&, const std::string&,
                          const std::string&) {
  throw PlatformError("Unable to write to " + file);
}

}  // namespace zr
