#include "app/tcl_panic.h"

#include "text/failure_report.h"

#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace brelquin {
namespace {

// Tcl_PanicProc: Tcl calls it with a printf format, on whichever thread
// failed, and aborts should it return; it must not.
[[noreturn]] void on_tcl_panic(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  std::string line(text, length < 0 ? 0 : std::min<std::size_t>(length, sizeof text - 1));
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  report_failure("cannot go on: " + line);
  // As at the end of the event loop: other threads may hold locks that
  // exit handlers would wait for.
  _exit(1);
}

}  // namespace

void end_plainly_on_tcl_panic() { Tcl_SetPanicProc(on_tcl_panic); }

}  // namespace brelquin
