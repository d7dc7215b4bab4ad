// Work on a thread with a stack of a chosen size, for the tests of what deep nesting does
// where the stack is small.
#pragma once

#include <cstddef>
#include <functional>

namespace zr::test {

// Runs [work] on a thread of its own with a stack of [bytes] and waits for it; false when no
// such thread could be started.
bool OnStackOf(std::size_t bytes, const std::function<void()>& work);

}  // namespace zr::test
