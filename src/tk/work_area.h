// The part of the screen a window manager leaves to windows once its panels
// are placed, as it publishes it on the root window (_NET_WORKAREA). Tk has
// no command for it, so it is read with Xlib on Tk's own display connection.
#pragma once

#include "tk/interp.h"

#include <optional>

namespace brelquin::tk {

struct ScreenArea {
  long x, y, width, height;
};

// The work area of the current desktop of the screen of Tk's main window;
// nothing when no window manager publishes one (or it is malformed).
std::optional<ScreenArea> published_work_area(const Interp& interp);

}  // namespace brelquin::tk
