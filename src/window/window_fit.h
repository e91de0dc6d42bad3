// WindowFit: the window fitted to the desktop it opens on, and to every
// size it is given later. The packer squeezes the widgets packed last when
// the window gets less height than it asks for, and those are the status
// line and the footer: on a 1366x768 laptop with a panel they ended up 0-1
// pixels high. So before the window is first mapped it asks for no more
// than the space the desktop leaves it (the pointer's monitor, less panels
// and the window manager's frame): on a narrow screen the options row
// continues on a second row and the address entry and the output pane ask
// for fewer characters; the output pane, then the format list, give up
// lines until it fits; the minimum size stays within the space too. Later,
// whenever the window is lower or narrower than it asks for (made so by
// hand, or by a window manager that clamps it), the same rules run again.
// The rules themselves are in window_fit_rules.h. UI thread only.
#pragma once

#include "tk/interp.h"
#include "window/window_fit_rules.h"

#include <tk.h>

// Xlib's XEvent, declared without Xlib's header: its macros (None, Bool,
// Status) clash with code that includes this one, the tests among it.
union _XEvent;

namespace brelquin {

class WindowFit {
 public:
  // Fits the window built on Tk's main window of `tk` when Tk is next idle,
  // which is before it maps the window, and follows its size from then on.
  explicit WindowFit(tk::Interp tk);
  ~WindowFit();
  WindowFit(const WindowFit&) = delete;
  WindowFit& operator=(const WindowFit&) = delete;

 private:
  static void on_fit_idle(ClientData data);
  static void on_structure_event(ClientData data, _XEvent* event);
  static void on_refit_idle(ClientData data);
  // Runs `step` for an idle handler, which no command wraps: a failure is
  // reported like that of any failing callback.
  void run_reported(void (WindowFit::*step)());

  // The first fit, to the space the desktop leaves the window.
  WindowSpace space_for_window() const;
  void fit_to_screen();
  // The fit again for the size the window was given last.
  void refit();
  // The options row on one row, or on two when `width` is too narrow.
  void fit_options_row(long width);
  void set_options_rows(bool two_rows);
  // The address entry and the output pane asking for no more than `width`.
  void narrow_text_fields(long width);
  // Pane and list lines for a window `height` pixels high, and the minimum
  // size that keeps one line of each.
  void fit_height(long height);
  void set_min_size(long fixed_height, const LineBlocks& blocks);
  void measure_line_heights();
  LineBlocks line_blocks() const;

  tk::Interp tk_;
  Tk_Window main_;                      // null once Tk has destroyed it
  bool fit_pending_ = true;             // on_fit_idle is yet to run
  bool refit_pending_ = false;          // on_refit_idle is yet to run
  WindowSpace space_{0, 0};             // where the window may extend (set by the first fit)
  long pane_line_ = 0, list_line_ = 0;  // pixels per pane and per list line
  long one_row_options_width_ = 0;      // the options row's width on one row
  bool options_two_rows_ = false;       // Save to and the check button under Mode
  WindowSpace given_{0, 0};             // the size last given to "." after the fit
};

}  // namespace brelquin
