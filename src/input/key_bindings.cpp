#include "input/key_bindings.h"

#include "input/edit_actions.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace brelquin {
namespace {

using tk::Obj;

// Binds `keys` of `widget` to `action`, which ends the event there.
void bind_keys(const tk::Interp& tk, const std::string& widget,
               std::initializer_list<const char*> keys, std::function<void()> action) {
  const std::string command = tk.create_command(
      [action = std::move(action)](const tk::Words&) { action(); },
      tk::Interp::Then::break_bindings);
  for (const char* key : keys) tk.call({"bind", Obj::text(widget), key, Obj::text(command)});
}

enum class ListMove { up, down, home, end, page_up, page_down };

// Rows a page move skips: those the list shows at once, less one for context.
long rows_per_page(const tk::Interp& tk, const Obj& list) {
  const long height = number(tk.call({"winfo", "height", list}));
  const long top = number(tk.call({list, "nearest", "0"}));
  const long bottom = number(tk.call({list, "nearest", Obj::number(height - 1)}));
  return std::max(1L, bottom - top);
}

void move_list_selection(const tk::Interp& tk, const std::string& listbox, ListMove move) {
  const Obj list = Obj::text(listbox);
  const long size = number(tk.call({list, "size"}));
  if (size == 0) return;
  // From the selected row. With none, Down starts at the first row and Up
  // at the last, wherever the dotted row was left (a listing leaves it on
  // the last row); the page keys start at the dotted row.
  const std::vector<Obj> selection = tk.call({list, "curselection"}).elements();
  const bool selected = !selection.empty();
  const long current = number(selected ? selection.front() : tk.call({list, "index", "active"}));
  long target = current;
  switch (move) {
    case ListMove::up: target = selected ? current - 1 : size - 1; break;
    case ListMove::down: target = selected ? current + 1 : 0; break;
    case ListMove::home: target = 0; break;
    case ListMove::end: target = size - 1; break;
    case ListMove::page_up: target = current - rows_per_page(tk, list); break;
    case ListMove::page_down: target = current + rows_per_page(tk, list); break;
  }
  target = std::clamp(target, 0L, size - 1);
  tk.call({list, "selection", "clear", "0", "end"});
  tk.call({list, "selection", "set", Obj::number(target)});
  tk.call({list, "activate", Obj::number(target)});
  tk.call({list, "see", Obj::number(target)});
  tk.call({"event", "generate", list, "<<ListboxSelect>>"});
}

}  // namespace

void bind_enter_to_command(const tk::Interp& tk, const std::string& widget,
                           const std::string& command) {
  for (const char* key : {"<Key-Return>", "<Key-KP_Enter>"})
    tk.call({"bind", Obj::text(widget), key, Obj::text(command)});
}

void bind_enter_invokes(const tk::Interp& tk, const std::string& button) {
  // <<Invoke>> is what Space runs in the class bindings of all three kinds.
  // Ending the event here keeps Tk's own Return binding of radio and check
  // buttons from invoking them a second time.
  bind_keys(tk, button, {"<Key-Return>", "<Key-KP_Enter>"},
            [tk, button] { tk.call({"event", "generate", Obj::text(button), "<<Invoke>>"}); });
}

void bind_select_all_in_entry(const tk::Interp& tk, const std::string& entry) {
  bind_keys(tk, entry, {"<Control-Key-a>", "<Control-Key-A>"},
            [tk, entry] { select_all_in_entry(tk, entry); });
}

void bind_select_all_in_text(const tk::Interp& tk, const std::string& widget) {
  bind_keys(tk, widget, {"<Control-Key-a>", "<Control-Key-A>"},
            [tk, widget] { select_all_in_text(tk, widget); });
}

void bind_paste_replaces_selection(const tk::Interp& tk, const std::string& entry) {
  bind_keys(tk, entry, {"<<Paste>>"}, [tk, entry] { paste_replacing_selection(tk, entry); });
}

void bind_keys_move_list_selection(const tk::Interp& tk, const std::string& listbox) {
  const struct {
    const char* key;
    ListMove move;
  } moves[] = {{"<Key-Up>", ListMove::up},       {"<Key-Down>", ListMove::down},
               {"<Key-Home>", ListMove::home},   {"<Key-End>", ListMove::end},
               {"<Key-Prior>", ListMove::page_up}, {"<Key-Next>", ListMove::page_down}};
  for (const auto& [key, move] : moves)
    bind_keys(tk, listbox, {key}, [tk, listbox, move = move] { move_list_selection(tk, listbox, move); });
}

void bind_quit_key(const tk::Interp& tk) {
  const Obj close = Obj::list({"destroy", "."});
  for (const char* key : {"<Control-Key-q>", "<Control-Key-Q>"}) tk.call({"bind", ".", key, close});
}

}  // namespace brelquin
