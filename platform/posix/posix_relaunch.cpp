// Where a runtime started from a read-only medium puts its copy on POSIX: there is no drive
// of the Windows directory, so the copy goes to the system directory.
#include "platform/posix/posix_platform.h"

namespace zr {

RelaunchPlace PosixFiles::RelaunchPlaceFor(const std::string& name) {
  const std::string directory = SystemDirectory() + "/" + name;
  return RelaunchPlace{directory, directory + "/" + name};
}

}  // namespace zr
