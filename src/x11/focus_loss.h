// Telling when the program loses the keyboard focus to another program.
// Tk's own focus events cannot tell while a pop-up menu has Tk's focus: Tk
// leaves the X focus on the main window then, and a loss there changes
// nothing in Tk's view, so no <FocusOut> binding runs.
#pragma once

#include <tcl.h>

#include <string>

namespace brelquin::x11 {

// Runs the Tcl command `command` (a command name of our own, no arguments,
// once the events at hand are handled) whenever the X server takes the
// keyboard focus away from one of the windows of `interp`. Lasts as long as
// the interpreter.
void when_focus_leaves_program(Tcl_Interp* interp, const std::string& command);

}  // namespace brelquin::x11
