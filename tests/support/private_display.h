// An X server of the test's own (Xvfb) with a screen of the size a test
// needs, for behaviour that depends on the screen.
#pragma once

#include <string>

namespace brelquin {

// Starts Xvfb with one screen of `width` x `height` pixels on a free display
// number (-displayfd) and returns the display's name for DISPLAY (":5").
// The server never resets (-noreset): X resources loaded with xrdb and
// screen modes made with xrandr stay after the client that made them ends.
// Tk keeps a connection to a display open once it has made one, and ends
// the process when that server goes away, so the server runs until the test
// process ends (it gets SIGTERM then). Throws when it does not come up.
std::string start_private_display(int width, int height);

// Loads X resources (as "Xft.dpi: 192\n") into the server of DISPLAY, as a
// desktop does at login; programs that connect afterwards see them.
void load_x_resources(const std::string& resources);

}  // namespace brelquin
