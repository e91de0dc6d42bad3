// Lines of a job's output joined into one text in Tcl's form, on the job
// thread, so the UI thread only inserts it. Tcl's own "utf-8" encoding does
// the conversion (NUL to C0 80, a character above U+FFFF to a surrogate
// pair); text that needs none is left as it is.
#pragma once

#include <string>
#include <vector>

namespace brelquin::tk {

// Gets Tcl's "utf-8" encoding, once; first called on the thread that sets
// up Tcl, after which any thread may convert. The encoding is built into
// Tcl and its lookup takes Tcl's own lock, so a later caller is safe too.
void load_utf8_encoding();

// `lines`, each ending in "\n", in Tcl's form. The lines are well-formed
// UTF-8 (a job's decoder made them). Any thread, once Tcl is set up.
std::string tcl_lines(const std::vector<std::string>& lines);

}  // namespace brelquin::tk
