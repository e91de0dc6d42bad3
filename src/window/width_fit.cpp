// The window on a screen narrower than it asks for (a 1024x768 virtual
// machine, an 800x600 netbook): every control stays visible and whole. The
// options row continues on a second row, Save to and Force English Audio
// under Mode, and the address entry and the output pane ask for no more
// than the screen's width (they fill whatever width the window has). Where
// the width suffices nothing changes.
#include "window/ririv_ido.h"

#include <algorithm>

namespace brelquin {

namespace {

using tk::Obj;

long number(const Obj& value) { return value.as_long().value_or(0); }

}  // namespace

void RIRIV_IDO::fit_options_row(long width) {
  set_options_rows(width < one_row_options_width_);
}

void RIRIV_IDO::set_options_rows(bool two_rows) {
  if (two_rows == options_two_rows_) return;
  options_two_rows_ = two_rows;
  // Packed again, a widget keeps the options it was packed with.
  const Obj moving[] = {widget::save_group, widget::options_bar2, widget::force_english_check};
  if (two_rows) {
    // The second row is made when first needed.
    if (tk_.call({"winfo", "exists", widget::options_second_row}).str() != "1")
      tk_.call({"frame", widget::options_second_row});
    // Packed before Mode at the bottom, it spans the whole row.
    tk_.call({"pack", widget::options_second_row, "-side", "bottom", "-fill", "x", "-before",
              widget::mode_group});
    // The bar between Mode and Save to would end the first row.
    tk_.call({"pack", "forget", widget::options_bar1});
    for (const Obj& widget : moving) {
      tk_.call({"pack", "configure", widget, "-in", widget::options_second_row});
      // Made after them, the row would cover its widgets otherwise.
      tk_.call({"raise", widget, widget::options_second_row});
    }
  } else {
    tk_.call({"pack", widget::options_bar1, "-side", "left", "-after", widget::mode_group});
    Obj after(widget::options_bar1);
    for (const Obj& widget : moving) {
      tk_.call({"pack", "configure", widget, "-after", after});
      after = widget;
    }
    tk_.call({"pack", "forget", widget::options_second_row});
  }
}

void RIRIV_IDO::narrow_text_fields(long width) {
  struct Field {
    const char* widget;
    const char* block;  // what "." packs it in
  };
  for (const Field& field : {Field{widget::url_entry, widget::url_entry},
                             Field{widget::log_box, ".output"}}) {
    const std::vector<Obj> padding =
        tk_.call({"dict", "get", tk_.call({"pack", "info", field.block}), "-padx"}).elements();
    long row = number(tk_.call({"winfo", "reqwidth", field.block}));
    for (const Obj& pad : padding) row += number(pad);
    if (padding.size() == 1) row += number(padding[0]);
    if (row <= width) continue;
    // Widths are in characters of the widget's font, measured on "0".
    const Obj font = tk_.call({field.widget, "cget", "-font"});
    const long per_char = std::max(number(tk_.call({"font", "measure", font, "0"})), 1L);
    const long chars = number(tk_.call({field.widget, "cget", "-width"}));
    const long fewer = (row - width + per_char - 1) / per_char;
    tk_.call({field.widget, "configure", "-width", Obj::number(std::max(chars - fewer, 1L))});
  }
}

}  // namespace brelquin
