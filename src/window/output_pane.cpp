// The output pane: lines appended at the end, the end kept in view.
#include "window/riri_vido.h"

#include "text/unicode.h"

namespace brelquin {

using tk::Obj;

namespace {

void insert_line_or_safe_form(const tk::Interp& tk, const Obj& box, std::string_view txt) {
  std::string line(txt);
  line += '\n';
  try {
    tk.call({box, "insert", "end", Obj::text(line)});
  } catch (const tk::TclError&) {
    tk.call({box, "insert", "end", Obj::text(safe_text(line))});
  }
}

}  // namespace

void RIRIV_IDO::_log_append_line(std::string_view txt) {
  const Obj box = Obj::text(log_box);
  insert_line_or_safe_form(tk_, box, txt);
  tk_.call({box, "see", "end"});
}

void RIRIV_IDO::_append_pane_group(const UpdateBatch::Group& group) {
  // All lines in one insert; should the toolkit refuse the lot, line by
  // line so only the refused ones fall back to their safe form.
  const Obj box = Obj::text(log_box);
  if (tk_.try_call({box, "insert", "end", Obj::tcl_form(group.joined_tcl)})) return;
  for (const std::string& text : group.texts) insert_line_or_safe_form(tk_, box, text);
}

void RIRIV_IDO::_append_row_group(const UpdateBatch::Group& group) {
  const std::size_t first = _fmt_rows.size();
  tk::Words insert{Obj::text(fmt_list), "insert", "end"};
  insert.reserve(3 + group.texts.size());
  for (std::size_t i = 0; i < group.texts.size(); ++i) {
    _fmt_rows.push_back(FormatRow{group.ids[i], group.texts[i]});
    insert.push_back(Obj::text(group.texts[i]));
  }
  if (tk_.try_call(insert)) return;
  _fmt_rows.resize(first);
  for (std::size_t i = 0; i < group.texts.size(); ++i)
    _insert_row_with_fallback(group.ids[i], group.texts[i]);
}

void RIRIV_IDO::_insert_row_with_fallback(const std::string& fmt_id, const std::string& line) {
  // The row keeps the line as read even when the list shows its safe form.
  _fmt_rows.push_back(FormatRow{fmt_id, line});
  const Obj list = Obj::text(fmt_list);
  try {
    tk_.call({list, "insert", "end", Obj::text(line)});
  } catch (const tk::TclError&) {
    tk_.call({list, "insert", "end", Obj::text(safe_text(line))});
  }
}

void RIRIV_IDO::_apply_batch(const UpdateBatch& batch) {
  bool pane_changed = false;
  for (const UpdateBatch::Group& group : batch.groups()) {
    if (group.kind == UpdateBatch::Kind::pane_line) {
      _append_pane_group(group);
      pane_changed = true;
    } else {
      _append_row_group(group);
    }
  }
  if (pane_changed) tk_.call({Obj::text(log_box), "see", "end"});
}

}  // namespace brelquin
