/*
 * Drives Tk entry and text widgets with the widget commands a script would use. No state is kept
 * here.
 */
#include "input/edit_actions.h"

namespace brelquin {

using tk::Obj;

void select_all_in_entry(const tk::Interp& tk, const std::string& entry) {
  tk.call({Obj::text(entry), "selection", "range", "0", "end"});
  tk.call({Obj::text(entry), "icursor", "end"});
}

void select_all_in_text(const tk::Interp& tk, const std::string& widget) {
  tk.call({Obj::text(widget), "tag", "add", "sel", "1.0", "end-1c"});
}

void paste_replacing_selection(const tk::Interp& tk, const std::string& entry) {
  const Obj widget = Obj::text(entry);
  Obj text;
  try {
    // Tk's own reader: UTF8_STRING first, then STRING.
    text = tk.call({"::tk::GetSelection", widget, "CLIPBOARD"});
  } catch (const tk::TclError&) {
    return;
  }
  // The read above comes first, so a failed one leaves the selection alone. Without a selection
  // "sel.first" is a Tcl error, hence the test.
  if (tk.call({widget, "selection", "present"}).str() == "1")
    tk.call({widget, "delete", "sel.first", "sel.last"});
  tk.call({widget, "insert", "insert", text});
  tk.call({"::tk::EntrySeeInsert", widget});
}

}  // namespace brelquin
