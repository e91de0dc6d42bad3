/*
 * Sets or unsets the session variables in this process's environment, one after another, and
 * throws at the first that fails.
 */
#include "support/desktop_isolation.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace brelquin {
namespace {

void set_variable(const char* name, const char* value) {
  // A null value means unset; the 1 replaces a value already there.
  const int rc = value ? ::setenv(name, value, 1) : ::unsetenv(name);
  if (rc != 0) throw std::system_error(errno, std::generic_category(), name);
}

}  // namespace

void leave_callers_desktop() {
  set_variable("DISPLAY", nullptr);
  set_variable("WAYLAND_DISPLAY", nullptr);
  set_variable("XAUTHORITY", "/dev/null");
  set_variable("DBUS_SESSION_BUS_ADDRESS", NO_SESSION_BUS);
  set_variable("XDG_RUNTIME_DIR", nullptr);
}

}  // namespace brelquin
