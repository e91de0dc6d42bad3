// The window following the desktop's scale (Xft.dpi): Tk's own scaling,
// the pixel sizes Tk gives its widgets by default, and fonts given in
// pixels (indicators.h draws the radio and check indicators). It must
// happen before any widget is made: widgets take their defaults when they
// are made. UI thread only.
#pragma once

#include "tk/interp.h"
#include "window/ui_scale.h"

namespace brelquin {

// Reads Xft.dpi and, when the desktop sets it, makes Tk follow it: Tk's
// scaling becomes dpi / 72, and every pixel size Tk gives the window's
// kinds of widget by default (borders, focus rings, paddings, scrollbars'
// width, the insertion cursor) and every named font given in pixels grows
// by dpi / 96. Returns that scale for the window's own pixel sizes; without
// Xft.dpi nothing changes and the scale is 1.
UiScale follow_xft_dpi(const tk::Interp& tk);

}  // namespace brelquin
