// How many lines the output pane and the format list keep in a window of a
// given height, so that what is packed after them (the status line and the
// footer) is never squeezed: the packer takes height from the widgets
// packed last when the window is smaller than it asks for. No toolkit here.
#pragma once

namespace brelquin {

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

}  // namespace brelquin
