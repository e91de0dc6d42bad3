// Loading one Tcl package without the general search.
#pragma once

#include "tk/interp.h"

#include <string>

namespace brelquin::tk {

// `package require name`, having first read only that package's own index
// (NAME*/pkgIndex.tcl in the folders of ::auto_path). Tcl's own search for
// a package it knows nothing of reads the index of every package installed
// and keeps all they declare: milliseconds of CPU and memory for nothing.
// Without such an index the general search runs as ever. False when the
// package cannot be loaded.
bool require_package(const Interp& interp, const std::string& name);

}  // namespace brelquin::tk
