// Keeping Tk from taking the keyboard focus "implicitly" for a pop-up
// menu. With the focus at PointerRoot (or the root window), Tk claims the
// focus for a toplevel of ours on a FocusIn of detail NotifyPointer, or an
// EnterNotify that says the focus is there, and hands it to PointerRoot
// (at CurrentTime) on the next LeaveNotify. A menu that holds no grab meets
// both during a window manager's Alt+Tab keyboard grab; the hand-over then
// comes later than the window manager's own request for the window it
// chose, which the server ignores as older, and no window has the focus.
// UI thread only.
#pragma once

#include <tk.h>

namespace brelquin::x11 {

// From now on, for as long as `window` (a toplevel, a menu) exists, Tk
// takes no implicit focus for it: such FocusIn events on it or its wrapper
// are dropped before Tk sees them, and its EnterNotify events reach Tk
// without the focus flag. Focus given by Tk's own `focus` command is not
// affected. Only for a mapped window (its wrapper exists once it was
// mapped); calling it again for the same window changes nothing.
void refuse_implicit_focus(Tk_Window window);

}  // namespace brelquin::x11
