/*
 * Shows formats in a Tk listbox and keeps a vector of rows beside it, so that a chosen entry leads
 * back to its format ID. build has to run before the rest, which address its widgets by path.
 * Batches go in through append_group, which tries one insert for the whole group and falls back to
 * single lines when Tcl refuses; clear empties list and vector together.
 */
#include "window/format_list.h"

#include "input/context_menus.h"
#include "text/unicode.h"
#include "window/widget_paths.h"

namespace brelquin {

using tk::Obj;

void FormatList::build(const Obj& caption_padx, const Obj& padx, const Obj& pady, long lines) {
  tk_.call({"label", widget::formats_caption, "-text", "Available Formats:"});
  tk_.call({"pack", widget::formats_caption, "-anchor", "w", "-padx", caption_padx});
  tk_.call({"frame", widget::formats_frame});
  tk_.call({"pack", widget::formats_frame, "-padx", padx, "-pady", pady, "-fill", "both",
            "-expand", "0"});
  // The list scrolls with the keyboard itself: its scrollbar is no Tab stop
  // (nor are the output pane's), as in GTK and Qt programs.
  tk_.call({"scrollbar", widget::fmt_scroll, "-orient", "vertical", "-takefocus", "0"});
  // Packed before the list, so a narrow window takes width from the list and not from the
  // scrollbar.
  tk_.call({"pack", widget::fmt_scroll, "-side", "right", "-fill", "y"});
  // Without -exportselection 0, selecting text in another widget could clear the chosen format
  // before selected_id reads it.
  tk_.call({"listbox", widget::fmt_list, "-height", Obj::number(lines), "-selectmode", "single",
            "-activestyle", "dotbox", "-exportselection", "0"});
  tk_.call({"pack", widget::fmt_list, "-side", "left", "-fill", "both", "-expand", "1"});
  tk_.call({widget::fmt_list, "configure", "-yscrollcommand",
            Obj::list({widget::fmt_scroll, "set"})});
  tk_.call({widget::fmt_scroll, "configure", "-command", Obj::list({widget::fmt_list, "yview"})});
  add_listbox_context_menu(tk_, widget::fmt_list);
  rows_.clear();
}

void FormatList::append_group(const OutputBatch::Group& group) {
  const std::size_t first = rows_.size();
  tk::Words insert{widget::fmt_list, "insert", "end"};
  insert.reserve(3 + group.texts.size());
  for (std::size_t i = 0; i < group.texts.size(); ++i) {
    rows_.push_back(FormatRow{group.ids[i], group.texts[i]});
    insert.push_back(Obj::text(group.texts[i]));
  }
  if (tk_.try_call(insert)) return;
  // The fallback pushes its own rows, so this group's go first: with 5 rows and a group of 3, 8
  // shrinks to 5, then grows to 8 again.
  rows_.resize(first);
  for (std::size_t i = 0; i < group.texts.size(); ++i)
    insert_with_fallback(group.ids[i], group.texts[i]);
}

void FormatList::insert_with_fallback(const std::string& fmt_id, const std::string& line) {
  rows_.push_back(FormatRow{fmt_id, line});
  const Obj list(widget::fmt_list);
  try {
    tk_.call({list, "insert", "end", Obj::text(line)});
  } catch (const tk::TclError&) {
    // A second refusal is not caught here and reaches the caller.
    tk_.call({list, "insert", "end", Obj::text(safe_text(line))});
  }
}

void FormatList::clear() {
  tk_.call({widget::fmt_list, "delete", "0", "end"});
  rows_.clear();
}

std::string FormatList::selected_id() const {
  const std::vector<Obj> selection = tk_.call({widget::fmt_list, "curselection"}).elements();
  if (selection.empty()) return {};
  const std::string text = tk_.call({widget::fmt_list, "get", selection.front()}).str();
  for (const FormatRow& row : rows_)
    if (row.line == text) return row.fmt_id;
  return {};
}

}  // namespace brelquin
