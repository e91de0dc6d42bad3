// How many lines the output pane and the format list keep in a window of a
// given height, so that what is packed after them (the status line and the
// footer) is never squeezed: the packer takes height from the widgets
// packed last when the window is smaller than it asks for. No toolkit here.
#pragma once

namespace brelquin {

struct Lines {
  long pane, list;
};

// The lines the window is built with, and gives back when there is room.
inline constexpr Lines FULL_LINES{10, 10};

// Pixels per line of each.
struct LineHeights {
  long pane, list;
};

// The most lines that fit a window `height` pixels high when the window
// without any pane or list line takes `fixed` pixels. The pane gives up
// lines down to 3, then the list down to 4, then the pane and after it the
// list down to one line each; one line each is the least, even where that
// does not fit.
Lines lines_for_height(long height, long fixed, LineHeights per_line);

// The height a window with `lines` asks for.
long height_with(Lines lines, long fixed, LineHeights per_line);

}  // namespace brelquin
