// Job threads: detached, never joined, and never allowed to take the
// program down with them.
#pragma once

#include <functional>

namespace brelquin {

// Starts `func` on a new detached thread and returns at once. A failure
// escaping `func` is reported on standard error and ends only that thread.
// Throws std::system_error when no thread can be started (the process
// limit reached); `func` then never runs.
void run_detached(std::function<void()> func);

}  // namespace brelquin
