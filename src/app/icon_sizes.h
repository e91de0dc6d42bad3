// The window's icon in the sizes window managers draw it at.
#pragma once

#include "tk/interp.h"

#include <string>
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

// The files beside the icon file `path` that hold it drawn at each of
// ICON_SIZES, when there is one for every size: in an icon theme the same
// name under NxN for 256x256 (".../hicolor/128x128/apps/ytdlp.png"),
// elsewhere the name with "-N" before ".png" ("ytdlp-128.png"). Loading
// them costs start-up a third of what loading the large one and making the
// copies does. Empty when one is missing.
std::vector<std::string> icon_size_files(const std::string& path);

}  // namespace brelquin
