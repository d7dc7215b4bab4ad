// The messages of failed file and directory operations, by the language's error codes.
#pragma once

#include <string>

namespace zr {

// The language's error codes that have messages of their own.
enum IoCode : int {
  kFileNotFound = 2,
  kInvalidFilename = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadBeyondEnd = 100,
  kDiskFull = 101,
  kInvalidNumericInput = 106,
  kAlreadyExists = 183,
  kDirectoryNotEmpty = 145,
};

// The message for error [code]: "File not found" for 2 and so on, `I/O error {code}` else.
std::string IoErrorMessage(int code);

}  // namespace zr
