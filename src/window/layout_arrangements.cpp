#include "window/layout_arrangements.h"

#include "window/widget_paths.h"

namespace brelquin {

using tk::Obj;
using tk::number;

void arrange_options_rows(const tk::Interp& tk, bool two_rows) {
  // Packed again, a widget keeps the options it was packed with.
  const Obj moving[] = {widget::save_group, widget::options_bar2, widget::force_english_check};
  if (two_rows) {
    // The second row is made when first needed.
    if (tk.call({"winfo", "exists", widget::options_second_row}).str() != "1")
      tk.call({"frame", widget::options_second_row});
    // Packed before Mode at the bottom, it spans the whole row.
    tk.call({"pack", widget::options_second_row, "-side", "bottom", "-fill", "x", "-before",
             widget::mode_group});
    // The bar between Mode and Save to would end the first row.
    tk.call({"pack", "forget", widget::options_bar1});
    for (const Obj& widget : moving) {
      tk.call({"pack", "configure", widget, "-in", widget::options_second_row});
      // Made after them, the row would cover its widgets otherwise.
      tk.call({"raise", widget, widget::options_second_row});
    }
  } else {
    tk.call({"pack", widget::options_bar1, "-side", "left", "-after", widget::mode_group});
    Obj after(widget::options_bar1);
    for (const Obj& widget : moving) {
      tk.call({"pack", "configure", widget, "-after", after});
      after = widget;
    }
    tk.call({"pack", "forget", widget::options_second_row});
  }
}

void arrange_title_block(const tk::Interp& tk, const UiScale& scale, int steps) {
  const auto managed = [&](const char* widget) {
    return !tk.call({"winfo", "manager", widget}).str().empty();
  };
  const Obj padding = steps >= 1 ? Obj::list({"0", "0"})
                                 : Obj::list({Obj::number(scale.px(TITLE_PAD_ABOVE)),
                                              Obj::number(scale.px(TITLE_PAD_BELOW))});
  if (steps >= 3) {
    tk.call({"pack", "forget", widget::title_block});
  } else if (!managed(widget::title_block)) {
    tk.call({"pack", widget::title_block, "-before", widget::url_caption, "-fill", "x"});
  }
  if (managed(widget::title_block)) tk.call({"pack", "configure", widget::title_block, "-pady", padding});
  if (steps >= 2) {
    tk.call({"pack", "forget", widget::subtitle_lbl});
  } else if (!managed(widget::subtitle_lbl)) {
    tk.call({"pack", widget::subtitle_lbl, "-after", widget::title_lbl});
  }
  tk.call({"update", "idletasks"});
}

std::array<long, TITLE_STEPS> title_step_savings(const tk::Interp& tk, const UiScale& scale) {
  const auto reqheight = [&](const char* widget) {
    return number(tk.call({"winfo", "reqheight", widget}));
  };
  return {scale.px(TITLE_PAD_ABOVE) + scale.px(TITLE_PAD_BELOW), reqheight(widget::subtitle_lbl),
          reqheight(widget::title_lbl)};
}

}  // namespace brelquin
