// The part of the screen a window manager leaves to windows once its panels
// are placed, as it publishes it on the root window (_NET_WORKAREA). Tk has
// no command for it, so it is read with Xlib on Tk's own display connection.
#pragma once

#include "x11/screen_area.h"

#include <tk.h>

#include <optional>

namespace brelquin::x11 {

// The work area of the current desktop of the screen of Tk's main window;
// nothing when none is published or it is malformed: of another type, fewer
// than four values for the current desktop, or an empty rectangle. It is
// not cut to the screen here.
std::optional<ScreenArea> published_work_area(Tk_Window main);

}  // namespace brelquin::x11
