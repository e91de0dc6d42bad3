// Editing actions that a menu entry and a key share, so both do the same.
#pragma once

#include "tk/interp.h"

#include <string>

namespace brelquin {

// The whole text of `entry` selected, the insertion cursor at the end.
void select_all_in_entry(const tk::Interp& tk, const std::string& entry);
// All text of a text widget selected but the newline that always ends it;
// the insertion cursor stays.
void select_all_in_text(const tk::Interp& tk, const std::string& widget);
// The clipboard's text inserted at the cursor of `entry` in place of its
// selection. Tk on X11 inserts beside the selection, so "Select All" then
// "Paste" would double an address. With nothing on the clipboard, nothing
// changes.
void paste_replacing_selection(const tk::Interp& tk, const std::string& entry);

}  // namespace brelquin
