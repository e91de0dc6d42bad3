// The window's icon in the sizes window managers draw it at.
#pragma once

#include "tk/interp.h"

#include <vector>

namespace brelquin {

// The sizes a large icon is handed on in: what a window list, a task
// switcher and a title bar draw (a window manager scales the nearest one).
inline constexpr int ICON_SIZES[] = {128, 64, 32};

// Photo images for `wm iconphoto` made from the photo image `image`: an
// image larger than the first of ICON_SIZES gives a copy at each size (its
// longer side that long), each pixel the average of the pixels it covers;
// a smaller one is itself the only icon. A 256 px icon costs the window
// manager's request 256 KiB and the program about 0.8 MiB; these copies
// together a third of that.
std::vector<tk::Obj> icon_images(const tk::Interp& tk, const tk::Obj& image);

}  // namespace brelquin
