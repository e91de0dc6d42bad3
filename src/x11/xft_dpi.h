// The resolution the desktop asks fonts to be drawn at: the X resource
// Xft.dpi, which desktops set for a scaled screen (Cinnamon's "scale 2"
// sets 192). Xft applies it to every font given in points; Tk's own
// scaling, and with it every size given in pixels, knows nothing of it.
#pragma once

#include <tk.h>

#include <optional>

namespace brelquin::x11 {

// Xft.dpi as the resource database on the root window (RESOURCE_MANAGER)
// holds it now, read as Xft reads it; nothing when it is not set or is no
// number.
std::optional<double> xft_dpi(Tk_Window main);

}  // namespace brelquin::x11
