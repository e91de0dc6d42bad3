// Preloaded into a Tk program (LD_PRELOAD) to end it at the first idle after
// its first top-level window maps: the same stopping point for the program
// and for wish running the floor, so that an instruction count (valgrind
// --tool=callgrind) of each covers start-up only. _exit(0) skips exit
// handlers; valgrind still writes its profile.
#define _GNU_SOURCE
#include "first_map_preload.h"

#include <dlfcn.h>
#include <unistd.h>

typedef void IdleProc(void*);

static void leave(void* unused) {
  (void)unused;
  _exit(0);
}

static void at_first_map(void) {
  void (*when_idle)(IdleProc*, void*) =
      (void (*)(IdleProc*, void*))dlsym(RTLD_DEFAULT, "Tcl_DoWhenIdle");
  if (when_idle) when_idle(leave, 0);
}
