// Memory the toolkit freed, given back to the system. Tcl's threaded
// builds (Debian's among them) keep every block they ever took from the C
// library in caches of their own, so after a flood of pane lines the
// program stayed at its peak however much the pane gave up. This file
// therefore also routes Tcl's (and Tk's) allocations to the C library's
// malloc, which can return what is freed; linking it in is what does that,
// and calling give_back_freed_memory() is what links it in.
#pragma once

namespace brelquin::tk {

// Returns to the system what the C library's allocator holds free (glibc's
// malloc_trim), the toolkit's freed memory included. Takes a few
// milliseconds after a large release; call it after emptying a large widget.
void give_back_freed_memory();

}  // namespace brelquin::tk
