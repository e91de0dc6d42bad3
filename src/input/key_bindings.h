// Keys that every other program on a Mint desktop answers to and that Tk's
// class bindings on X11 lack or handle otherwise. Each binding belongs to
// one widget and ends the event there, so the class binding it replaces
// never runs after it.
#pragma once

#include "tk/interp.h"

#include <string>

namespace brelquin {

// Enter and keypad Enter in `widget` run the Tcl command `command`.
void bind_enter_to_command(const tk::Interp& tk, const std::string& widget,
                           const std::string& command);
// Enter and keypad Enter on a focused button, radio button or check button
// invoke it, as Space does.
void bind_enter_invokes(const tk::Interp& tk, const std::string& button);
// Ctrl+A selects all text (Tk's default moves to the line start).
void bind_select_all_in_entry(const tk::Interp& tk, const std::string& entry);
void bind_select_all_in_text(const tk::Interp& tk, const std::string& widget);
// Ctrl+V, Shift+Insert and the menu's "Paste" (all of them <<Paste>>)
// replace the selection of `entry`.
void bind_paste_replaces_selection(const tk::Interp& tk, const std::string& entry);
// Up, Down, Home, End, Page Up and Page Down in a single-selection list
// move the selection, not only the dotted cursor; in a list with no
// selection, Down selects the first row and Up the last.
void bind_keys_move_list_selection(const tk::Interp& tk, const std::string& listbox);
// Ctrl+Q anywhere in the main window closes it, as the window manager's
// close does.
void bind_quit_key(const tk::Interp& tk);

}  // namespace brelquin
