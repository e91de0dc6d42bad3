// The output pane: lines appended at the end, the end kept in view.
#include "window/ririv_ido.h"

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

// Tcl serves blocks of up to 16 KiB from its own per-thread caches and takes
// larger ones from malloc. A batch's text as one string (64 KiB from a full
// pipe) was freed right after the widget copied it, and the pane's small
// blocks only partly refilled each such hole: about 3 MiB of the heap stayed
// free but unusable after 200,000 lines. Pieces below that size are recycled.
constexpr std::size_t PIECE_BYTES = 16000;

// One insert of `text` (lines, each ending in "\n", in Tcl's form), cut at
// line ends into pieces of at most PIECE_BYTES where the lines allow. One
// call, so the toolkit takes or refuses the group as a whole.
tk::Words insert_in_pieces(const Obj& box, std::string_view text) {
  tk::Words words{box, "insert", "end"};
  std::size_t start = 0;
  do {
    std::size_t end = text.size();
    if (end - start > PIECE_BYTES) {
      // The last line end within the limit, or else the end of this one line.
      std::size_t cut = text.rfind('\n', start + PIECE_BYTES - 1);
      if (cut == std::string_view::npos || cut < start) cut = text.find('\n', start + PIECE_BYTES);
      if (cut != std::string_view::npos) end = cut + 1;
    }
    if (words.size() > 3) words.push_back("");  // the tag list between two pieces
    words.push_back(Obj::tcl_form(text.substr(start, end - start)));
    start = end;
  } while (start < text.size());
  return words;
}

}  // namespace

void RIRIV_IDO::_log_append_line(std::string_view txt) {
  const Obj box(widget::log_box);
  insert_line_or_safe_form(tk_, box, txt);
  tk_.call({box, "see", "end"});
}

void RIRIV_IDO::_append_pane_group(const OutputBatch::Group& group, const std::string& tcl_text) {
  // All lines in one insert; should the toolkit refuse the lot, line by
  // line so only the refused ones fall back to their safe form.
  const Obj box(widget::log_box);
  if (tk_.try_call(insert_in_pieces(box, tcl_text))) return;
  for (const std::string& text : group.texts) insert_line_or_safe_form(tk_, box, text);
}

void RIRIV_IDO::_append_row_group(const OutputBatch::Group& group) {
  const std::size_t first = _fmt_rows.size();
  tk::Words insert{widget::fmt_list, "insert", "end"};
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
  const Obj list(widget::fmt_list);
  try {
    tk_.call({list, "insert", "end", Obj::text(line)});
  } catch (const tk::TclError&) {
    tk_.call({list, "insert", "end", Obj::text(safe_text(line))});
  }
}

void RIRIV_IDO::_apply_batch(const PreparedBatch& prepared) {
  bool pane_changed = false;
  const std::vector<OutputBatch::Group>& groups = prepared.batch().groups();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const OutputBatch::Group& group = groups[i];
    if (group.kind == OutputBatch::Kind::pane_line) {
      _append_pane_group(group, prepared.pane_text(i));
      pane_changed = true;
    } else {
      _append_row_group(group);
    }
  }
  if (pane_changed) tk_.call({widget::log_box, "see", "end"});
}

}  // namespace brelquin
