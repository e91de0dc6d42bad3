// libXft before 2.3.5 cannot draw colour (emoji) glyphs: the X server
// answers with a BadLength error from RENDER and Xlib aborts the whole
// process. Linux Mint 21 ships 2.3.4, and one emoji in a video title would
// then kill the window. On such systems colour fonts are kept out of font
// matching before Tk opens the display; emoji then fall back to whatever
// monochrome font has them, and everything else draws as before.
#pragma once

#include <string>

namespace brelquin {

// libXft's version as a number, e.g. 20306 for 2.3.6 (the running library).
int running_xft_version();

// True for libXft versions that crash on colour glyphs (before 2.3.5).
bool needs_color_font_guard(int xft_version);

// The fontconfig rule that rejects every font with colour glyphs.
std::string color_font_rejection_rule();

// Makes the current fontconfig configuration the system's own plus the
// rejection rule. Returns false (changing nothing) when it cannot.
bool install_color_font_guard();

// At start-up: installs the guard when the running libXft needs it.
void guard_against_color_font_crash();

}  // namespace brelquin
