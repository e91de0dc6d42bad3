// The window's side for screen readers: nothing is loaded until the
// desktop's accessibility bus says an assistive technology runs, then ATK
// and its AT-SPI bridge are loaded and the window's accessible objects
// built. A machine without them, or without a session bus, runs as before.
#pragma once

#include <tcl.h>

namespace brelquin::a11y {

// Starts following the accessibility bus a moment after start-up, once the
// window is built on `interp`. Lives until the process ends.
void offer_to_screen_readers(Tcl_Interp* interp, const char* app_name);

}  // namespace brelquin::a11y
