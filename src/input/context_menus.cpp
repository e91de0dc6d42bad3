#include "input/context_menus.h"

#include "input/edit_actions.h"
#include "x11/focus_loss.h"
#include "x11/implicit_focus.h"
#include "x11/pointer_away.h"
#include "x11/pointer_presses.h"

#include <tk.h>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace brelquin {
namespace {

using tk::Obj;
using x11::when_focus_leaves_program;

// Fills a widget's menu, just made, with its items.
using MenuItems = std::function<void(const std::string& menu)>;

std::string menu_of(const std::string& widget) { return widget + ".ctx_menu"; }

// The menu of `widget`, made with its `items` the first time it is needed:
// a menu costs the start-up about 6 ms (the first one sets up the menu
// font), which only a right-click needs.
std::string make_menu(const tk::Interp& tk, const std::string& widget, const MenuItems& items) {
  const std::string menu = menu_of(widget);
  if (tk.call({"winfo", "exists", Obj::text(menu)}).str() == "1") return menu;
  tk.call({"menu", Obj::text(menu), "-tearoff", "0"});
  items(menu);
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

// What a posted menu needs watched beyond the program's own windows, one
// per interpreter (the toplevel given to close_context_menus_with): presses
// that go to other programs (the desktop, a title bar), and where the
// toplevel stood when the menu was posted.
struct PostedMenuWatch {
  std::string toplevel;
  std::unique_ptr<x11::PointerPresses> presses;
  // Under XWayland, the pointer gone to a Wayland surface, where presses
  // reach no X client.
  std::unique_ptr<x11::PointerAway> away;
  long x = 0, y = 0;  // the toplevel's place on the screen at the post
};

constexpr const char* WATCH_KEY = "brelquin::posted_menu_watch";

PostedMenuWatch* posted_menu_watch(const tk::Interp& tk) {
  return static_cast<PostedMenuWatch*>(Tcl_GetAssocData(tk.raw(), WATCH_KEY, nullptr));
}

void forget_watch(ClientData data, Tcl_Interp*) { delete static_cast<PostedMenuWatch*>(data); }

std::pair<long, long> place_of(const tk::Interp& tk, const std::string& toplevel) {
  return {tk::number(tk.call({"winfo", "rootx", Obj::text(toplevel)})),
          tk::number(tk.call({"winfo", "rooty", Obj::text(toplevel)}))};
}

// The pop-up menu posted now, if any.
std::optional<std::string> posted_menu(const tk::Interp& tk) {
  Obj posted;
  try {
    posted = tk.get_var("::tk::Priv(popup)");
  } catch (const tk::TclError&) {
    return std::nullopt;  // nothing was ever posted
  }
  if (posted.str().empty()) return std::nullopt;
  return posted.str();
}

// A posted menu holds no grab, so Tk's implicit focus could claim the
// keyboard for it during a window manager's Alt+Tab grab and hand it to
// PointerRoot afterwards, over the window manager's choice.
void refuse_implicit_focus_for(const tk::Interp& tk, const std::string& menu) {
  x11::refuse_implicit_focus(Tk_NameToWindow(tk.raw(), menu.c_str(), Tk_MainWindow(tk.raw())));
}

// Whether the keyboard has gone to another program: then nothing may move
// the X focus, or the window that has it would lose it.
bool focus_is_elsewhere(const tk::Interp& tk) {
  const Tk_Window main = Tk_MainWindow(tk.raw());
  return main && !x11::focus_is_ours(Tk_Display(main));
}

// Posts the menu at the pointer (screen coordinates `x`, `y`); the grab
// that tk_popup leaves on X11 is released at once, even when posting failed
// (that error is passed on). From then on presses anywhere are watched.
void pop_up(const tk::Interp& tk, const std::string& menu, const Obj& x, const Obj& y) {
  const Obj menu_name = Obj::text(menu);
  try {
    tk.call({"tk_popup", menu_name, x, y});
  } catch (...) {
    tk.try_call({"grab", "release", menu_name});
    throw;
  }
  tk.call({"grab", "release", menu_name});
  refuse_implicit_focus_for(tk, menu);
  if (PostedMenuWatch* watch = posted_menu_watch(tk)) {
    std::tie(watch->x, watch->y) = place_of(tk, watch->toplevel);
    watch->presses->start();
    watch->away->start();
  }
}

constexpr const char* MENU_BUTTONS[] = {"<Button-3>", "<Button-2>"};

// Takes down the pop-up menu still posted, if any. tk_popup records the
// menu it posts, and Tk's own routine for taking a pop-up down (tk_popup
// itself calls it before posting another) gives the keyboard back to the
// widget that had it before; but where the keyboard has moved on inside the
// program since (the click that closes the menu focused a widget), it stays.
// When the focus has gone to another program (`focus_gone`), nothing asks
// for it back: Tk would take it from a window manager still handing it
// over (metacity then leaves no window focused), and the window gives its
// keyboard back to the same widget once it is focused again.
void take_down_posted_menu(const tk::Interp& tk, bool focus_gone = false) {
  if (PostedMenuWatch* watch = posted_menu_watch(tk)) {
    watch->presses->stop();
    watch->away->stop();
  }
  const std::optional<std::string> posted = posted_menu(tk);
  if (!posted) return;
  focus_gone = focus_gone || focus_is_elsewhere(tk);
  if (focus_gone) tk.set_var("::tk::Priv(focus)", Obj(""));
  const Obj keyboard = tk.call({"focus"});
  tk.call({"::tk::MenuUnpost", ""});
  if (!focus_gone && !keyboard.str().empty() && keyboard.str() != *posted) tk.call({"focus", keyboard});
}

// A press somewhere on the screen (`x`, `y`) while a menu may be posted:
// one outside every window of the program (on the desktop, another
// program's window, a title bar) takes it down; presses in our own windows
// are the bindings' to handle.
void on_press_anywhere(const tk::Interp& tk, const std::string& toplevel, const Obj& x,
                       const Obj& y) {
  const std::optional<std::string> posted = posted_menu(tk);
  if (!posted || tk.call({"winfo", "ismapped", Obj::text(*posted)}).str() != "1") {
    if (PostedMenuWatch* watch = posted_menu_watch(tk)) {
      watch->presses->stop();
      watch->away->stop();
    }
    return;
  }
  if (tk.call({"winfo", "containing", "-displayof", Obj::text(toplevel), x, y}).str().empty())
    take_down_posted_menu(tk);
}

// The press that opens a widget's menu posts that menu itself.
bool opens_a_menu(const tk::Interp& tk, const Obj& widget, const Obj& button) {
  const std::string number = button.str();
  if (number != "2" && number != "3") return false;
  return tk.call({"winfo", "exists", Obj::text(menu_of(widget.str()))}).str() == "1";
}

void bind_popup(const tk::Interp& tk, const std::string& widget, MenuItems items) {
  const std::string handler = tk.create_command([tk, widget, items](const tk::Words& args) {
    pop_up(tk, make_menu(tk, widget, items), args.at(0), args.at(1));
  });
  const Obj script = Obj::list({Obj::text(handler), "%X", "%Y"});
  for (const char* button : MENU_BUTTONS) tk.call({"bind", Obj::text(widget), button, script});
}

// The row of `listbox` under the pointer at window height `y`, if any.
std::optional<long> row_at(const tk::Interp& tk, const Obj& listbox, const Obj& y) {
  const Obj nearest = tk.call({listbox, "nearest", y});
  const std::vector<Obj> box = tk.call({listbox, "bbox", nearest}).elements();  // x y w h
  if (box.size() < 4 || !box[1].as_long() || !box[3].as_long() || !y.as_long()) return {};
  const long top = *box[1].as_long();
  if (*y.as_long() < top || *y.as_long() >= top + *box[3].as_long()) return {};
  return nearest.as_long();
}

// A click for the menu first selects the row under the pointer, so "Copy
// Selected" copies the row the user clicked.
void bind_row_select_then_popup(const tk::Interp& tk, const std::string& listbox,
                                MenuItems items) {
  const std::string handler = tk.create_command([tk, listbox, items](const tk::Words& args) {
    const std::string menu = make_menu(tk, listbox, items);
    const Obj list = Obj::text(listbox);
    if (const std::optional<long> row = row_at(tk, list, args.at(2))) {
      tk.call({list, "selection", "clear", "0", "end"});
      tk.call({list, "selection", "set", Obj::number(*row)});
      tk.call({list, "activate", Obj::number(*row)});
      tk.call({"event", "generate", list, "<<ListboxSelect>>"});
    }
    pop_up(tk, menu, args.at(0), args.at(1));
  });
  const Obj script = Obj::list({Obj::text(handler), "%X", "%Y", "%y"});
  for (const char* button : MENU_BUTTONS) tk.call({"bind", Obj::text(listbox), button, script});
}

}  // namespace

void close_context_menus_with(const tk::Interp& tk, const std::string& toplevel) {
  const Obj window = Obj::text(toplevel);
  const std::string on_press_elsewhere = tk.create_command([tk, toplevel](const tk::Words& args) {
    on_press_anywhere(tk, toplevel, args.at(0), args.at(1));
  });
  const Tk_Window main = Tk_NameToWindow(tk.raw(), toplevel.c_str(), Tk_MainWindow(tk.raw()));
  const std::string on_pointer_away =
      tk.create_command([tk](const tk::Words&) { take_down_posted_menu(tk); });
  auto* watch = new PostedMenuWatch{
      toplevel, std::make_unique<x11::PointerPresses>(tk.raw(), main, on_press_elsewhere),
      std::make_unique<x11::PointerAway>(tk.raw(), main, on_pointer_away)};
  Tcl_SetAssocData(tk.raw(), WATCH_KEY, forget_watch, watch);
  // Moved (dragged by its title bar, placed by the keyboard), the window
  // leaves no menu floating where it was.
  const std::string on_configure = tk.create_command([tk, toplevel](const tk::Words& args) {
    if (args.at(0).str() != toplevel || !posted_menu(tk)) return;
    PostedMenuWatch* watch = posted_menu_watch(tk);
    if (watch && place_of(tk, toplevel) != std::pair{watch->x, watch->y}) take_down_posted_menu(tk);
  });
  tk.call({"bind", window, "<Configure>", Obj::list({Obj::text("+" + on_configure), "%W"})});
  const std::string on_press = tk.create_command([tk](const tk::Words& args) {
    if (!opens_a_menu(tk, args.at(0), args.at(1))) take_down_posted_menu(tk);
  });
  tk.call({"bind", window, "<ButtonPress>", Obj::list({Obj::text(on_press), "%W", "%b"})});
  // Iconified or withdrawn: the window itself is unmapped, not one of its
  // widgets.
  const std::string on_unmap = tk.create_command([tk, toplevel](const tk::Words& args) {
    if (args.at(0).str() == toplevel) take_down_posted_menu(tk);
  });
  tk.call({"bind", window, "<Unmap>", Obj::list({Obj::text(on_unmap), "%W"})});
  const std::string take_down =
      tk.create_command([tk](const tk::Words&) { take_down_posted_menu(tk); });
  tk.call({"bind", window, "<Key-Escape>", Obj::text(take_down)});
  const std::string take_down_quietly =
      tk.create_command([tk](const tk::Words&) { take_down_posted_menu(tk, true); });
  when_focus_leaves_program(tk.raw(), take_down_quietly);
}

void add_entry_context_menu(const tk::Interp& tk, const std::string& entry) {
  bind_popup(tk, entry, [tk, entry](const std::string& menu) {
    add_edit_items(tk, menu, entry);
    add_item(tk, menu, "Select All", [tk, entry] { select_all_in_entry(tk, entry); });
  });
}

void add_text_context_menu(const tk::Interp& tk, const std::string& widget) {
  bind_popup(tk, widget, [tk, widget](const std::string& menu) {
    add_edit_items(tk, menu, widget);
    add_item(tk, menu, "Select All", [tk, widget] { select_all_in_text(tk, widget); });
  });
}

void add_listbox_context_menu(const tk::Interp& tk, const std::string& listbox) {
  bind_row_select_then_popup(tk, listbox, [tk, listbox](const std::string& menu) {
    add_item(tk, menu, "Copy Selected", [tk, listbox] {
      const std::vector<Obj> selection = tk.call({Obj::text(listbox), "curselection"}).elements();
      if (selection.empty()) return;
      const Obj text = tk.call({Obj::text(listbox), "get", selection.front()});
      put_on_clipboard(tk, listbox, text);
    });
    add_item(tk, menu, "Copy All", [tk, listbox] {
      const Obj entries = tk.call({Obj::text(listbox), "get", "0", "end"});
      const Obj joined = tk.call({"join", entries, "\n"});
      put_on_clipboard(tk, listbox, joined);
    });
  });
}

}  // namespace brelquin
