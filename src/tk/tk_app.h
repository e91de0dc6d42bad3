// Creating the Tcl interpreter with Tk loaded under the program's class.
#pragma once

#include <tcl.h>

#include <string>

namespace brelquin::tk {

// Initialises Tcl's library state for this process (once; any thread).
void init_tcl_library(const char* argv0);

// A new interpreter with Tk loaded and its main window created. Tk names the
// application after `argv0`, so "tovaskel" gives the X class hint instance
// "tovaskel" and class "Tovaskel". Command-line arguments are never passed
// on. Throws std::runtime_error with Tk's message when the display cannot be
// opened.
Tcl_Interp* create_tk_interp(const std::string& class_name);

// The instance name Tk derives a class from: the class with its first letter
// in lower case.
std::string instance_name(const std::string& class_name);

}  // namespace brelquin::tk
