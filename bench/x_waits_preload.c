// Preloaded into a program (LD_PRELOAD) to count how often it waits on the
// X server before its first top-level window maps: each time Xlib, through
// libxcb, must block in poll() for an answer that has not yet arrived is one
// round trip; requests sent together and answered together count once.
// At the first XMapWindow/XMapRaised of a window made as a child of the root
// (Tk's wrapper of ".") the count is appended to $BENCH_X_WAITS_OUT.
#define _GNU_SOURCE
#include "first_map_preload.h"

#include <dlfcn.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long waits;
static int reported;

static int from_libxcb(void* address) {
  Dl_info info;
  return dladdr(address, &info) && info.dli_fname && strstr(info.dli_fname, "libxcb");
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
  static int (*real)(struct pollfd*, nfds_t, int);
  if (!real) real = (int (*)(struct pollfd*, nfds_t, int))dlsym(RTLD_NEXT, "poll");
  if (!reported && timeout != 0 && from_libxcb(__builtin_return_address(0))) {
    const int ready = real(fds, count, 0);
    if (ready != 0) return ready;
    ++waits;
  }
  return real(fds, count, timeout);
}

static void at_first_map(void) {
  reported = 1;
  const char* path = getenv("BENCH_X_WAITS_OUT");
  FILE* out = path ? fopen(path, "a") : NULL;
  if (out) {
    fprintf(out, "%lu\n", waits);
    fclose(out);
  }
}
