// The output pane, then the format list, give up lines whenever the window
// is lower than it asks for, at start-up and at every size it is given
// later (by the user, or a window manager that clamps it), and take them
// back when there is room: the packer would otherwise cut the status line
// and the footer, which it packs last.
#include "window/ririv_ido.h"

#include <tk.h>

namespace brelquin {

namespace {

using tk::Obj;

long number(const Obj& value) { return value.as_long().value_or(0); }

}  // namespace

void RIRIV_IDO::measure_line_heights() {
  // A widget asks for its new size as soon as it is configured, so one line
  // more tells a line's height with no layout pass.
  const auto line_height = [&](const char* widget) {
    const long lines = number(tk_.call({widget, "cget", "-height"}));
    const long before = number(tk_.call({"winfo", "reqheight", widget}));
    tk_.call({widget, "configure", "-height", Obj::number(lines + 1)});
    const long after = number(tk_.call({"winfo", "reqheight", widget}));
    tk_.call({widget, "configure", "-height", Obj::number(lines)});
    return after - before;
  };
  pane_line_ = line_height(widget::log_box);
  list_line_ = line_height(widget::fmt_list);
}

LineBlocks RIRIV_IDO::line_blocks() const {
  const auto reqheight = [&](const char* widget) {
    return number(tk_.call({"winfo", "reqheight", widget}));
  };
  const auto lines = [&](const char* widget) {
    return number(tk_.call({widget, "cget", "-height"}));
  };
  // The pane's frame: the text over its horizontal scrollbar, beside the
  // vertical one; the list's: the list beside its scrollbar.
  const long pane_base = reqheight(widget::log_box) - lines(widget::log_box) * pane_line_ +
                         reqheight(".output.xscroll");
  const long list_base = reqheight(widget::fmt_list) - lines(widget::fmt_list) * list_line_;
  return {{pane_line_, pane_base, reqheight(".output.yscroll")},
          {list_line_, list_base, reqheight(widget::fmt_scroll)}};
}

void RIRIV_IDO::fit_height(long height) {
  const Lines now{number(tk_.call({widget::log_box, "cget", "-height"})),
                  number(tk_.call({widget::fmt_list, "cget", "-height"}))};
  const LineBlocks blocks = line_blocks();
  const long fixed = number(tk_.call({"winfo", "reqheight", "."})) - height_with(now, 0, blocks);
  set_min_size(fixed, blocks);
  const Lines lines = lines_for_height(height, fixed, blocks);
  if (lines.pane != now.pane)
    tk_.call({widget::log_box, "configure", "-height", Obj::number(lines.pane)});
  if (lines.list != now.list)
    tk_.call({widget::fmt_list, "configure", "-height", Obj::number(lines.list)});
}

void RIRIV_IDO::on_structure_event(ClientData data, XEvent* event) {
  auto* window = static_cast<RIRIV_IDO*>(data);
  // Tk gives the window no size before the fit has run and it is mapped.
  if (event->type != ConfigureNotify || window->fit_pending_) return;
  window->given_ = {event->xconfigure.width, event->xconfigure.height};
  if (window->given_.width <= 1 || window->given_.height <= 1) return;
  // The size it asks for holds everything already.
  const Tk_Window main = Tk_MainWindow(window->tk_.raw());
  if (main && window->given_.width == Tk_ReqWidth(main) &&
      window->given_.height == Tk_ReqHeight(main))
    return;
  if (window->refit_pending_) return;
  window->refit_pending_ = true;
  Tcl_DoWhenIdle(on_refit_idle, window);
}

void RIRIV_IDO::refit() {
  fit_options_row(given_.width);
  tk_.call({"update", "idletasks"});
  fit_height(given_.height);
}

}  // namespace brelquin
