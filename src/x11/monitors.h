// The monitors that make up the screen, as RandR 1.5 describes them, and
// where the pointer is: a new window opens on the pointer's monitor under
// Cinnamon's and metacity's window managers, so that is the one to fit.
#pragma once

#include "x11/screen_area.h"

#include <tk.h>

#include <optional>
#include <vector>

namespace brelquin::x11 {

// The monitors of the screen of Tk's main window; empty when the server has
// no RandR 1.5 (or the request fails).
std::vector<Monitor> screen_monitors(Tk_Window main);

// The pointer's position on that screen; nothing when it is on another.
std::optional<Point> pointer_position(Tk_Window main);

}  // namespace brelquin::x11
