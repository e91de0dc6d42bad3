#include "process/posix_call.h"

namespace brelquin::posix_call {
namespace {

thread_local int passing_calls = 0;  // calls to let through first, on this thread
thread_local int interruptions = 0;  // calls to fail after them

}  // namespace

void interrupt_next(int count, int passing) {
  interruptions = count;
  passing_calls = passing;
}

bool interrupted_now() {
  if (interruptions <= 0) return false;
  if (passing_calls > 0) {
    --passing_calls;
    return false;
  }
  --interruptions;
  errno = EINTR;
  return true;
}

}  // namespace brelquin::posix_call
