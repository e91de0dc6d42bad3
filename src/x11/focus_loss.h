// Telling when the program loses the keyboard focus to another program,
// once the focus has settled. Tk's own focus events cannot tell while a
// pop-up menu has Tk's focus (Tk leaves the X focus on the main window
// then, and a loss there changes nothing in Tk's view), and one look at
// the focus right after a change can see a passing state: on Alt+Tab,
// metacity hands the focus to PointerRoot first and to the other window
// about 20 ms later, and in between the focus follows the pointer, which
// may well rest on our window.
#pragma once

#include <X11/Xlib.h>
#include <tcl.h>

#include <string>

namespace brelquin::x11 {

// Runs the Tcl command `command` (a command name of our own, no arguments)
// when, a moment after the keyboard focus last moved to or from one of the
// windows of `interp` or the window manager named another active window
// (_NET_ACTIVE_WINDOW), neither the focus nor the active window is ours.
// Lasts as long as the interpreter.
void when_focus_leaves_program(Tcl_Interp* interp, const std::string& command);

// Whether the keyboard goes to one of Tk's windows on `display` now. With
// the focus at PointerRoot (where releasing a pop-up menu's grab can leave
// it, with no window manager) it goes to the window under the pointer.
bool focus_is_ours(Display* display);

}  // namespace brelquin::x11
