// The rules that fit the window to its desktop, apart from the X requests
// and widget measurements that gather what they need (no toolkit here, so
// they are tested without a display): which part of the screen the window
// may take when it opens, and how many lines the output pane and the format
// list keep in a window of a given height, so that what is packed after
// them (the status line and the footer) is never squeezed: the packer takes
// height from the widgets packed last when the window is smaller than it
// asks for.
#pragma once

#include "x11/screen_area.h"

#include <array>
#include <optional>
#include <vector>

namespace brelquin {

// What the desktop says about itself when the window is about to open.
struct DesktopView {
  x11::ScreenArea screen;                   // the whole X screen
  std::optional<x11::ScreenArea> work_area; // as the window manager publishes it
  std::vector<x11::Monitor> monitors;       // empty without RandR 1.5
  std::optional<x11::Point> pointer;        // nothing when on another screen
  std::optional<x11::FrameExtents> frame;   // as the window manager answered
  double scale = 1.0;  // the window's scale (UiScale): guessed panels and title bars follow it
};

// The size the window itself (without the window manager's frame) may take.
struct WindowSpace {
  long width, height;
};

// The monitor under the pointer, else the primary one; nothing without
// monitors. For a window already open, its centre stands for the pointer.
std::optional<x11::ScreenArea> monitor_for(const DesktopView& desktop);

// Where the window with its frame may lie: the monitor it opens on
// (monitor_for), cut to the screen and to the work area; without a work
// area less a panel's height at the bottom, and without monitors the whole
// screen.
x11::ScreenArea area_for_window(const DesktopView& desktop);

// The size the window itself may take there: less the frame the window
// manager announced, else a usual title bar. Never below 1 by 1.
WindowSpace space_for_window(const DesktopView& desktop);

// Where a window whose frame starts at `frame_at` and is `outer` large
// (frame included) goes so that it lies within `area`: moved left and up
// as far as it sticks out, never past the area's left and top edges; where
// it is already, when it fits.
x11::Point place_within(const x11::ScreenArea& area, x11::Point frame_at, WindowSpace outer);

struct Lines {
  long pane, list;
};

// The lines the window is built with, and gives back when there is room;
// the fewest it keeps.
inline constexpr Lines FULL_LINES{10, 10};
inline constexpr Lines FEWEST_LINES{1, 2};

// How the frame holding the pane or the list asks for height: `per_line`
// pixels a line above `base` (borders, a horizontal scrollbar), and never
// less than `least` (its vertical scrollbar's own height).
struct LineBlock {
  long per_line, base, least;
  long height(long lines) const;
};

struct LineBlocks {
  LineBlock pane, list;
};

// The height a window asks for with `lines`, when without the two frames
// it takes `fixed` pixels.
long height_with(Lines lines, long fixed, const LineBlocks& blocks);

// The most lines that fit a window `height` pixels high. The pane gives up
// lines down to 3, then the list down to 4, then the pane down to one line
// and the list down to two (its scrollbar asks for about that much: Tk
// works out a scrollbar's height only once it is laid out, so less could
// not be counted on before the window shows), as long as a line less makes
// the window lower. That is the least, even where it does not fit.
Lines lines_for_height(long height, long fixed, const LineBlocks& blocks);

// Where even the fewest lines leave the window `excess` pixels higher than
// its space (a 640x480 screen), the title block gives way before the status
// line and the footer: its padding, then the credit line, then the title,
// which save `savings` pixels each. The number of those steps that makes up
// for `excess`, all three where nothing does; 0 where nothing is in excess.
inline constexpr int TITLE_STEPS = 3;
int title_steps_for(long excess, const std::array<long, TITLE_STEPS>& savings);

}  // namespace brelquin
