// Tcl's panic: a failure Tcl cannot go on after, such as no thread for its
// notifier when the user's process limit is reached. Tcl would abort (a
// core dump, status 134); this program says what happened in one line and
// ends with status 1.
#pragma once

namespace brelquin {

// Installs the handler. Call it first, before anything else of Tcl.
void end_plainly_on_tcl_panic();

}  // namespace brelquin
