// Preloaded (LD_PRELOAD) into a test program, makes pidfd_open fail with
// ENOSYS, as on a kernel older than 5.3 or in a sandbox that refuses it,
// whether it is called through glibc's wrapper or through syscall().
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdarg>

extern "C" {

int pidfd_open(pid_t, unsigned int) noexcept {
  errno = ENOSYS;
  return -1;
}

long syscall(long number, ...) noexcept {
  if (number == SYS_pidfd_open) {
    errno = ENOSYS;
    return -1;
  }
  // Every other call goes on as it was made: the kernel takes at most six
  // arguments, and reads only those the call has.
  using Syscall = long (*)(long, ...);
  static const auto next = reinterpret_cast<Syscall>(::dlsym(RTLD_NEXT, "syscall"));
  va_list args;
  va_start(args, number);
  long a[6];
  for (long& arg : a) arg = va_arg(args, long);
  va_end(args);
  return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
}
