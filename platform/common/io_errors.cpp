// The I/O error messages.
#include "platform/common/io_errors.h"

namespace zr {

// Picks fixed wording for a code through a single switch and keeps no state, so every int gives a
// non-empty text.
std::string IoErrorMessage(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kInvalidFilename: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kInvalidNumericInput: return "Invalid numeric input";
    // kAlreadyExists and kDirectoryNotEmpty have no case above and land here too: 183 gives "I/O
    // error 183".
    default: return "I/O error " + std::to_string(code);
  }
}

}  // namespace zr
