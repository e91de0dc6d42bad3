// The radio and check buttons' indicators drawn at the window's scale.
// UI thread only.
#pragma once

#include "tk/interp.h"
#include "window/ui_scale.h"

namespace brelquin {

// Tk 8.6 draws radio and check buttons' indicators from fixed patterns of
// 12 and 13 pixels, whatever the scale. At a scale other than 1, these
// options (for the radiobutton or checkbutton command) show them as images
// of the same design at the window's scale instead, taking the space Tk's
// own would; at 1 they are none, and Tk draws its own.
enum class Indicator { radio, check };
tk::Words indicator_options(const tk::Interp& tk, const UiScale& scale, Indicator kind);

}  // namespace brelquin
