#include "input/context_menus.h"

#include <functional>

namespace brelquin {
namespace {

using tk::Obj;

std::string make_menu(const tk::Interp& tk, const std::string& widget) {
  const std::string menu = widget + ".ctx_menu";
  tk.call({"menu", Obj::text(menu), "-tearoff", "0"});
  return menu;
}

void add_item(const tk::Interp& tk, const std::string& menu, const char* label,
              std::function<void()> action) {
  const std::string command =
      tk.create_command([action = std::move(action)](const tk::Words&) { action(); });
  tk.call({Obj::text(menu), "add", "command", "-label", label, "-command", Obj::text(command)});
}

void add_virtual_event_item(const tk::Interp& tk, const std::string& menu,
                            const std::string& widget, const char* label, const char* event) {
  add_item(tk, menu, label, [tk, widget, event] {
    tk.call({"event", "generate", Obj::text(widget), event});
  });
}

void add_edit_items(const tk::Interp& tk, const std::string& menu, const std::string& widget) {
  add_virtual_event_item(tk, menu, widget, "Cut", "<<Cut>>");
  add_virtual_event_item(tk, menu, widget, "Copy", "<<Copy>>");
  add_virtual_event_item(tk, menu, widget, "Paste", "<<Paste>>");
  tk.call({Obj::text(menu), "add", "separator"});
}

void put_on_clipboard(const tk::Interp& tk, const std::string& widget, const Obj& text) {
  tk.call({"clipboard", "clear", "-displayof", Obj::text(widget)});
  tk.call({"clipboard", "append", "-displayof", Obj::text(widget), "--", text});
}

// Posts the menu at the pointer; the grab that tk_popup leaves on X11 is
// released at once, even when posting failed (that error is passed on).
void bind_popup(const tk::Interp& tk, const std::string& widget, const std::string& menu) {
  const std::string handler = tk.create_command([tk, menu](const tk::Words& args) {
    const Obj menu_name = Obj::text(menu);
    try {
      tk.call({"tk_popup", menu_name, args.at(0), args.at(1)});
    } catch (...) {
      tk.try_call({"grab", "release", menu_name});
      throw;
    }
    tk.call({"grab", "release", menu_name});
  });
  const Obj script = Obj::list({Obj::text(handler), "%X", "%Y"});
  for (const char* button : {"<Button-3>", "<Button-2>"})
    tk.call({"bind", Obj::text(widget), button, script});
}

}  // namespace

void add_entry_context_menu(const tk::Interp& tk, const std::string& entry) {
  const std::string menu = make_menu(tk, entry);
  add_edit_items(tk, menu, entry);
  add_item(tk, menu, "Select All", [tk, entry] {
    tk.call({Obj::text(entry), "selection", "range", "0", "end"});
    tk.call({Obj::text(entry), "icursor", "end"});
  });
  bind_popup(tk, entry, menu);
}

void add_text_context_menu(const tk::Interp& tk, const std::string& widget) {
  const std::string menu = make_menu(tk, widget);
  add_edit_items(tk, menu, widget);
  add_item(tk, menu, "Select All", [tk, widget] {
    tk.call({Obj::text(widget), "tag", "add", "sel", "1.0", "end-1c"});
  });
  bind_popup(tk, widget, menu);
}

void add_listbox_context_menu(const tk::Interp& tk, const std::string& listbox) {
  const std::string menu = make_menu(tk, listbox);
  add_item(tk, menu, "Copy Selected", [tk, listbox] {
    const Obj selection = tk.call({Obj::text(listbox), "curselection"});
    Tcl_Obj* first = nullptr;
    if (Tcl_ListObjIndex(tk.raw(), selection.get(), 0, &first) != TCL_OK || !first) return;
    const Obj text = tk.call({Obj::text(listbox), "get", Obj(first)});
    put_on_clipboard(tk, listbox, text);
  });
  add_item(tk, menu, "Copy All", [tk, listbox] {
    const Obj entries = tk.call({Obj::text(listbox), "get", "0", "end"});
    const Obj joined = tk.call({"join", entries, "\n"});
    put_on_clipboard(tk, listbox, joined);
  });
  bind_popup(tk, listbox, menu);
}

}  // namespace brelquin
