// The X displays the window tests run on: an X server of the test's own
// (Xvfb) with a screen of the size a test needs, or the display the tests
// share.
#pragma once

#include <string>

namespace brelquin {

// Starts Xvfb with one screen of `width` x `height` pixels on a free display
// number (-displayfd) and returns the display's name for DISPLAY (":5").
// The server never resets (-noreset): X resources loaded with xrdb and
// screen modes made with xrandr stay after the client that made them ends.
// Tk keeps a connection to a display open once it has made one, and ends
// the process when that server goes away, so the server runs until the test
// process ends (then it is stopped and reaped; killed with the process if
// that is killed). Throws when it does not come up. Admits every local user
// (no access control), so a program dropped to another user can show there.
std::string start_private_display(int width, int height);

// The display for tests that need no screen of their own: the one the test
// command handed over in BRELQUIN_TEST_DISPLAY (scripts/run_ctest.sh starts
// one for the whole run), else a 1280x1024 one of this process's own,
// started on first use. Never the caller's DISPLAY.
std::string test_display();

// Loads X resources (as "Xft.dpi: 192\n") into the server of DISPLAY, as a
// desktop does at login; programs that connect afterwards see them.
void load_x_resources(const std::string& resources);

}  // namespace brelquin
