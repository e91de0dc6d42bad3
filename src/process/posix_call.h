// The one way the process code makes the system calls it retries on EINTR
// (read, waitid, waitpid): BRELQUIN_POSIX_CALL(read(fd, buffer, size)). A
// test can make the next calls on its thread fail with EINTR before they
// reach the kernel, so the retries are seen to work; a real signal's
// interruption cannot be timed that closely.
#pragma once

#include <cerrno>

namespace brelquin::posix_call {

// Test seam: of the next calls made through BRELQUIN_POSIX_CALL on the
// calling thread, the first `passing` go through and the `count` after them
// fail with EINTR. Never called by the program.
void interrupt_next(int count, int passing = 0);

// True, with errno set to EINTR, when the call about to be made is one a
// test asked to fail.
bool interrupted_now();

}  // namespace brelquin::posix_call

#define BRELQUIN_POSIX_CALL(call) (::brelquin::posix_call::interrupted_now() ? -1 : ::call)
