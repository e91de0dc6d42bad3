// Preloaded into a program (LD_PRELOAD) to count how often it waits on the
// X server before its first top-level window maps: each time Xlib, through
// libxcb, must block in poll() for an answer that has not yet arrived is one
// round trip; requests sent together and answered together count once.
// At the first XMapWindow/XMapRaised of a window made as a child of the root
// (Tk's wrapper of ".") the count is appended to $BENCH_X_WAITS_OUT.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long waits;
static int reported;
static Window tops[64];
static int top_count;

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

Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned width,
                     unsigned height, unsigned border, int depth, unsigned window_class,
                     Visual* visual, unsigned long mask, XSetWindowAttributes* attributes) {
  typedef Window (*Create)(Display*, Window, int, int, unsigned, unsigned, unsigned, int,
                           unsigned, Visual*, unsigned long, XSetWindowAttributes*);
  static Create real;
  if (!real) real = (Create)dlsym(RTLD_NEXT, "XCreateWindow");
  const Window made = real(display, parent, x, y, width, height, border, depth, window_class,
                           visual, mask, attributes);
  if (parent == DefaultRootWindow(display) && window_class != InputOnly && top_count < 64)
    tops[top_count++] = made;
  return made;
}

static void mapping(Window window) {
  if (reported) return;
  for (int i = 0; i < top_count; ++i) {
    if (tops[i] != window) continue;
    reported = 1;
    const char* path = getenv("BENCH_X_WAITS_OUT");
    FILE* out = path ? fopen(path, "a") : NULL;
    if (out) {
      fprintf(out, "%lu\n", waits);
      fclose(out);
    }
    return;
  }
}

int XMapWindow(Display* display, Window window) {
  static int (*real)(Display*, Window);
  if (!real) real = (int (*)(Display*, Window))dlsym(RTLD_NEXT, "XMapWindow");
  mapping(window);
  return real(display, window);
}

int XMapRaised(Display* display, Window window) {
  static int (*real)(Display*, Window);
  if (!real) real = (int (*)(Display*, Window))dlsym(RTLD_NEXT, "XMapRaised");
  mapping(window);
  return real(display, window);
}
