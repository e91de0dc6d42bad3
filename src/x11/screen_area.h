// Plain rectangles of the X screen, in pixels from its top left corner, as
// the window manager and RandR describe the desktop: no toolkit here, so
// the rules that pick the window's space are tested without a display.
#pragma once

namespace brelquin::x11 {

struct ScreenArea {
  long x, y, width, height;
  bool operator==(const ScreenArea&) const = default;
};

// One monitor's part of the screen (RandR 1.5 monitors).
struct Monitor {
  ScreenArea area;
  bool primary;
};

struct Point {
  long x, y;
};

// What the window manager adds around a window: its title bar and borders.
struct FrameExtents {
  long left, right, top, bottom;
};

}  // namespace brelquin::x11
