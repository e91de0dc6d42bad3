// The atoms this program and the toolkit ask the X server for after the
// toolkit has started, interned together: one round trip instead of one
// each, most of them before the window first shows.
#pragma once

#include <tk.h>

namespace brelquin::x11 {

// Call once, before the window is built.
void intern_program_atoms(Tk_Window main);

}  // namespace brelquin::x11
