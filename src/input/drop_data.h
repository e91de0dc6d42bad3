// The data of a drop from another program, read through Tk's own selection
// reader instead of the extension's (tkdnd 2.6), which cuts transfers sent
// in pieces (ICCCM INCR, used by GTK and Qt for large data) and leaves the
// rest for the next drops, and whose reads can fail with an X error that
// ends the process.
#pragma once

#include "tk/interp.h"

#include <optional>
#include <string>
#include <string_view>

namespace brelquin {

// Makes the extension fetch every drop's data with Tk's `selection get`.
// A drop whose data cannot be read (a source that stops answering is given
// up after Tk's five seconds) is refused, with one line on standard error.
// Needs the extension loaded.
void read_drops_through_tk_selection(const tk::Interp& interp);

// Tk hands data of a type it does not know as text (a list of byte values
// "0x68 0x69 "); the bytes, or nothing when `text` is not such a list.
std::optional<std::string> bytes_from_selection_list(std::string_view text);

}  // namespace brelquin
