// The one text comparison by which the system sorts: sorted named lists, and anything else
// that keeps texts in order, compare through it so that every sort agrees.
#pragma once

#include <string_view>

namespace zr {

// Compares [a] and [b] without regard to case: negative when [a] sorts first, positive
// when [b] does, 0 only when the two texts are the same once the ASCII letters A to Z are
// lower-cased. The order follows the process's collation locale when one other than "C"
// is in force, and byte order otherwise.
int CompareTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zr
