// The window following the desktop's scale (Xft.dpi): Tk's own scaling,
// the pixel sizes Tk gives its widgets by default, fonts given in pixels,
// and the radio and check buttons' indicators. It must happen before any
// widget is made: widgets take their defaults when they are made. UI thread
// only.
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
UiScale follow_desktop_scale(const tk::Interp& tk);

// Tk 8.6 draws radio and check buttons' indicators from fixed patterns of
// 12 and 13 pixels, whatever the scale. At a scale other than 1, these
// options (for the radiobutton or checkbutton command) show them as images
// of the same design at the window's scale instead, taking the space Tk's
// own would; at 1 they are none, and Tk draws its own.
enum class Indicator { radio, check };
tk::Words indicator_options(const tk::Interp& tk, const UiScale& scale, Indicator kind);

}  // namespace brelquin
