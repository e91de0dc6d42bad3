// Conversion between standard UTF-8 and the form Tcl 8.6 keeps text in.
// Tcl 8.6 (TCL_UTF_MAX 3) stores NUL as the two bytes C0 80 and a character
// above U+FFFF as a surrogate pair, each half in three bytes. Raw 4-byte UTF-8
// handed to Tcl_NewStringObj is miscounted, and a raw NUL cuts C strings, so
// every text crossing into Tcl goes through to_tcl_utf (a job's pane lines
// through tcl_lines.h, with Tcl's own encoding) and back through
// from_tcl_utf. Bytes that are not UTF-8 keep their value both ways, where
// Tcl's encoding would turn them into characters. Pure functions: safe on
// any thread.
#pragma once

#include <string>
#include <string_view>

namespace brelquin::tk {

// True when `utf8` can be handed to Tcl unchanged (no NUL, no 4-byte sequence).
bool is_tcl_ready(std::string_view utf8);

// `utf8` in Tcl's internal form. Bytes that are not valid UTF-8 pass through
// unchanged (Tcl reads them as Latin-1 characters, as its own decoder would).
std::string to_tcl_utf(std::string_view utf8);

// Tcl's internal form back to standard UTF-8 (C0 80 to NUL, surrogate pairs
// to 4-byte sequences). A lone surrogate is kept as it is.
std::string from_tcl_utf(std::string_view tcl);

}  // namespace brelquin::tk
