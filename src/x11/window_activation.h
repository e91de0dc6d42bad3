// Bringing the main window to the front when the user asks from outside it
// (a click on its desktop notice). Tk's `raise` only restacks, and window
// managers refuse focus to a program that takes it by itself; a request
// made as a pager or window list makes it (_NET_ACTIVE_WINDOW with source
// 2) is honoured: the window manager de-iconifies the window, switches to
// its workspace and gives it the focus. UI thread only.
#pragma once

#include <tk.h>

namespace brelquin::x11 {

// Asks the window manager to activate the toplevel of `main` (Tk's wrapper,
// the window it manages). Nothing when the window was never mapped.
void request_activation(Tk_Window main);

}  // namespace brelquin::x11
