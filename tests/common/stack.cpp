// A thread with a stack of a chosen size, through the POSIX threads that both the Linux and
// the Windows builds have.
#include "tests/common/stack.h"

#include <pthread.h>

namespace zr::test {

bool OnStackOf(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  pthread_t thread;
  auto body = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  const bool started =
      ::pthread_attr_setstacksize(&attributes, bytes) == 0 &&
      ::pthread_create(&thread, &attributes, body, const_cast<std::function<void()>*>(&work)) == 0;
  if (started) ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace zr::test
