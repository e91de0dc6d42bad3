// The output pane: lines appended at the end, the end kept in view.
#include "window/output_pane.h"

#include "input/context_menus.h"
#include "text/unicode.h"
#include "window/widget_paths.h"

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

void OutputPane::build(const Obj& caption_padx, const Obj& padx, const Obj& pady, long lines) {
  tk_.call({"label", widget::output_caption, "-text", "Output:"});
  tk_.call({"pack", widget::output_caption, "-anchor", "w", "-padx", caption_padx});
  tk_.call({"frame", widget::output_frame});
  tk_.call({"pack", widget::output_frame, "-padx", padx, "-pady", pady, "-fill", "both", "-expand",
            "1"});
  tk_.call({"scrollbar", widget::log_yscroll, "-orient", "vertical", "-takefocus", "0"});
  tk_.call({"pack", widget::log_yscroll, "-side", "right", "-fill", "y"});
  tk_.call({"scrollbar", widget::log_xscroll, "-orient", "horizontal", "-takefocus", "0"});
  tk_.call({"pack", widget::log_xscroll, "-side", "bottom", "-fill", "x"});
  tk_.call({"text", widget::log_box, "-width", "130", "-height", Obj::number(lines), "-wrap",
            "none"});
  tk_.call({"pack", widget::log_box, "-fill", "both", "-expand", "1"});
  tk_.call({widget::log_box, "configure", "-yscrollcommand",
            Obj::list({widget::log_yscroll, "set"}), "-xscrollcommand",
            Obj::list({widget::log_xscroll, "set"})});
  tk_.call({widget::log_yscroll, "configure", "-command", Obj::list({widget::log_box, "yview"})});
  tk_.call({widget::log_xscroll, "configure", "-command", Obj::list({widget::log_box, "xview"})});
  add_text_context_menu(tk_, widget::log_box);
}

void OutputPane::append_line(std::string_view txt) {
  const Obj box(widget::log_box);
  insert_line_or_safe_form(tk_, box, txt);
  tk_.call({box, "see", "end"});
}

void OutputPane::append_group(const OutputBatch::Group& group, const std::string& tcl_text) {
  // All lines in one insert; should the toolkit refuse the lot, line by
  // line so only the refused ones fall back to their safe form.
  const Obj box(widget::log_box);
  if (tk_.try_call(insert_in_pieces(box, tcl_text))) return;
  for (const std::string& text : group.texts) insert_line_or_safe_form(tk_, box, text);
}

void OutputPane::scroll_to_end() { tk_.call({widget::log_box, "see", "end"}); }

void OutputPane::clear() { tk_.call({widget::log_box, "delete", "1.0", "end"}); }

}  // namespace brelquin
