// Right- and middle-click menus for the address entry, the output pane and
// the format list. Each builder binds <Button-3> and <Button-2> on its
// widget to pop up its menu, a child of the widget (WIDGET.ctx_menu) made
// at the first such click. A posted menu
// holds no grab (clicks elsewhere act as ever), so the window closes it.
#pragma once

#include "tk/interp.h"

#include <string>

namespace brelquin {

// "Cut", "Copy", "Paste", a separator, "Select All".
void add_entry_context_menu(const tk::Interp& tk, const std::string& entry);
// "Cut", "Copy", "Paste", a separator, "Select All" (all text but the final newline).
void add_text_context_menu(const tk::Interp& tk, const std::string& widget);
// "Copy Selected", "Copy All".
void add_listbox_context_menu(const tk::Interp& tk, const std::string& listbox);

// A posted menu goes away on a button press anywhere else: in `toplevel`,
// on its title bar, on the desktop or in another program's window; when the
// program does not hold the focus once the focus has settled; when
// `toplevel` moves, is iconified or withdrawn; and on Escape. Once, for the
// main window, after its menus are built.
void close_context_menus_with(const tk::Interp& tk, const std::string& toplevel);

}  // namespace brelquin
