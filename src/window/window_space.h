// Where the window may extend when it opens: the rules, apart from the X
// requests that gather what they need (no toolkit here).
#pragma once

#include "tk/screen_area.h"

#include <optional>
#include <vector>

namespace brelquin {

// What the desktop says about itself when the window is about to open.
struct DesktopView {
  tk::ScreenArea screen;                   // the whole X screen
  std::optional<tk::ScreenArea> work_area; // as the window manager publishes it
  std::vector<tk::Monitor> monitors;       // empty without RandR 1.5
  std::optional<tk::Point> pointer;        // nothing when on another screen
  std::optional<tk::FrameExtents> frame;   // as the window manager answered
};

// The size the window itself (without the window manager's frame) may take.
struct WindowSpace {
  long width, height;
};

// The monitor under the pointer, else the primary one, cut to the screen
// and to the work area; without a work area less a panel's height, and
// without monitors the whole screen. Less the frame the window manager
// announced, else a usual title bar. Never below 1 by 1.
WindowSpace space_for_window(const DesktopView& desktop);

}  // namespace brelquin
