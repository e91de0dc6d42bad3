// An X server of the test's own (Xvfb) with a screen of the size a test
// needs, for behaviour that depends on the screen.
#pragma once

#include <string>

namespace brelquin {

// Starts Xvfb with one screen of `width` x `height` pixels on a free display
// number (-displayfd) and returns the display's name for DISPLAY (":5").
// Tk keeps a connection to a display open once it has made one, and ends
// the process when that server goes away, so the server runs until the test
// process ends (it gets SIGTERM then). Throws when it does not come up.
std::string start_private_display(int width, int height);

}  // namespace brelquin
