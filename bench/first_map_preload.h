// For a preload (LD_PRELOAD) that acts once, at the first XMapWindow or
// XMapRaised of a window made as a child of the root (Tk's wrapper of
// "."): included by that preload's one source file, which defines
//   static void at_first_map(void);
// and is built with _GNU_SOURCE (RTLD_NEXT).
#pragma once

#include <X11/Xlib.h>
#include <dlfcn.h>

static void at_first_map(void);

static Window first_map_tops[64];
static int first_map_top_count;
static int first_map_seen;

Window XCreateWindow(Display* display, Window parent, int x, int y, unsigned width,
                     unsigned height, unsigned border, int depth, unsigned window_class,
                     Visual* visual, unsigned long mask, XSetWindowAttributes* attributes) {
  typedef Window (*Create)(Display*, Window, int, int, unsigned, unsigned, unsigned, int,
                           unsigned, Visual*, unsigned long, XSetWindowAttributes*);
  static Create real;
  if (!real) real = (Create)dlsym(RTLD_NEXT, "XCreateWindow");
  const Window made = real(display, parent, x, y, width, height, border, depth, window_class,
                           visual, mask, attributes);
  if (parent == DefaultRootWindow(display) && window_class != InputOnly &&
      first_map_top_count < 64)
    first_map_tops[first_map_top_count++] = made;
  return made;
}

static void first_map_mapping(Window window) {
  if (first_map_seen) return;
  for (int i = 0; i < first_map_top_count; ++i) {
    if (first_map_tops[i] != window) continue;
    first_map_seen = 1;
    at_first_map();
    return;
  }
}

int XMapWindow(Display* display, Window window) {
  static int (*real)(Display*, Window);
  if (!real) real = (int (*)(Display*, Window))dlsym(RTLD_NEXT, "XMapWindow");
  first_map_mapping(window);
  return real(display, window);
}

int XMapRaised(Display* display, Window window) {
  static int (*real)(Display*, Window);
  if (!real) real = (int (*)(Display*, Window))dlsym(RTLD_NEXT, "XMapRaised");
  first_map_mapping(window);
  return real(display, window);
}
