// Drops from other programs (a link dragged from the browser) through the
// toolkit's drag-and-drop extension from Debian (tkdnd), which speaks XDND.
#pragma once

#include "tk/interp.h"

#include <string>

namespace brelquin {

// Loads the extension, its drops read through Tk's own selection reader
// (drop_data.h); false (and nothing else) when it is not installed.
bool load_drag_and_drop(const tk::Interp& interp);

// Makes `window` and every widget inside it (menus aside) accept dropped
// text and links (text/plain in UTF-8 or not, text/uri-list): the extension
// offers a drop only to the widget under the pointer, never to its parents.
// Each drop calls the Tcl command `command` with the data and its type as
// two arguments (see dropped_text); its result is the drop's action
// ("copy"). Needs load_drag_and_drop first.
void accept_text_drops(const tk::Interp& interp, const std::string& window,
                       const std::string& command);

// The dropped data and its type as the extension hands them on: links
// arrive as a Tcl list of addresses, everything else as plain text.
tk::Obj dropped_text(const tk::Obj& data, const tk::Obj& type);

}  // namespace brelquin
