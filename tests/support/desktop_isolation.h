// What a test process keeps of the desktop session it was started from:
// nothing. Every test program drops it before its first test (test_main.cpp),
// so that no window and no desktop notice of a test reaches the screen of
// whoever runs the tests, however they are started (ctest by hand from a
// desktop session included).
#pragma once

namespace brelquin {

// The session bus address every test process starts with: a file that is no
// socket, so a notice sent without a bus of the test's own is lost at once.
inline constexpr const char* NO_SESSION_BUS = "unix:path=/dev/null";

// Replaces this process's desktop session variables: no DISPLAY (a window
// test takes the display the test command handed over or starts one of its
// own, see test_display()), XAUTHORITY=/dev/null (no cookie of the caller's
// is read, ~/.Xauthority neither), DBUS_SESSION_BUS_ADDRESS=NO_SESSION_BUS
// and no XDG_RUNTIME_DIR (without an address, sd-bus connects to
// $XDG_RUNTIME_DIR/bus, the desktop's bus), no WAYLAND_DISPLAY. A test that
// needs a session bus starts its own (session_bus.h). Children inherit all
// of it.
void leave_callers_desktop();

}  // namespace brelquin
