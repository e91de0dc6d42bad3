// Preloaded into a Tk program (LD_PRELOAD) to end it at the first idle after
// its first top-level window maps: the same stopping point for the program
// and for wish running the floor, so that an instruction count (valgrind
// --tool=callgrind) of each covers start-up only. _exit(0) skips exit
// handlers; valgrind still writes its profile.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

typedef void IdleProc(void*);
static Window tops[64];
static int top_count;
static int armed;

static void leave(void* unused) {
  (void)unused;
  _exit(0);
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
  if (armed) return;
  for (int i = 0; i < top_count; ++i) {
    if (tops[i] != window) continue;
    armed = 1;
    void (*when_idle)(IdleProc*, void*) =
        (void (*)(IdleProc*, void*))dlsym(RTLD_DEFAULT, "Tcl_DoWhenIdle");
    if (when_idle) when_idle(leave, 0);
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
