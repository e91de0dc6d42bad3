// WindowFit: the window fitted to the desktop it opens on, to every size it
// is given later, and to every change of that desktop while it is open.
// The packer squeezes the widgets packed last when the window gets less
// height than it asks for, and those are the status line and the footer:
// on a 1366x768 laptop with a panel they ended up 0-1 pixels high. So
// before the window is first mapped it asks for no more than the space the
// desktop leaves it (the pointer's monitor, less panels and the window
// manager's frame): on a narrow screen the options row continues on a
// second row and the address entry and the output pane ask for fewer
// characters; the output pane, then the format list, give up lines until
// it fits, and on a screen lower still (640x480) the title block gives
// way; the minimum size stays within the space too. Whenever the window is
// lower or narrower than it asks for (made so by hand, or by a window
// manager that clamps it), the lines and option rows follow; whenever the
// screen, its monitors or the work area change, or the window lands on
// another monitor (moved there, or placed there by a window manager that
// ignores the pointer), the whole fit runs again for that monitor. Every
// fixed size of it follows the window's scale. The rules themselves are in
// window_fit_rules.h. UI thread only.
#pragma once

#include "tk/interp.h"
#include "window/ui_scale.h"
#include "window/window_fit_rules.h"

#include <tk.h>

#include <memory>
#include <optional>
#include <vector>

// Xlib's XEvent, declared without Xlib's header: its macros (None, Bool,
// Status) clash with code that includes this one, the tests among it.
union _XEvent;

namespace brelquin {

namespace x11 {
class ScreenChanges;
}

class WindowFit {
 public:
  // Fits the window built on Tk's main window of `tk` when Tk is next idle,
  // which is before it maps the window, and follows its size, its place
  // and its desktop from then on. `scale` is the window's (UiScale).
  WindowFit(tk::Interp tk, UiScale scale);
  ~WindowFit();
  WindowFit(const WindowFit&) = delete;
  WindowFit& operator=(const WindowFit&) = delete;

 private:
  // What runs when Tk is next idle; several requests make one run.
  enum Pending : unsigned { FIRST_FIT = 1, SIZE = 2, PLACE = 4, DESKTOP = 8, FRAME = 16 };
  void request(Pending what);
  static void on_idle(ClientData data);
  static void on_structure_event(ClientData data, _XEvent* event);
  void on_desktop_changed();
  static void on_desktop_settled(ClientData data);
  // Runs `step` for an idle handler, which no command wraps: a failure is
  // reported like that of any failing callback.
  void run_reported(void (WindowFit::*step)());
  void run_pending();

  // The desktop as it is now; `around` stands for the pointer (the window's
  // centre once it is open).
  DesktopView desktop_view(std::optional<x11::Point> around) const;
  // The whole fit to the space the desktop leaves the window: the first
  // before the window shows, later ones for the monitor it is on.
  void fit_to_screen();
  void refit_to_screen();
  // The fit again for the size the window was given last.
  void refit();
  // Whether the window's centre has left the monitor it was fitted to.
  bool changed_monitor() const;
  // The options row on one row, or on two when `width` is too narrow.
  void fit_options_row(long width);
  void set_options_rows(bool two_rows);
  // The address entry and the output pane asking for no more than `width`.
  void narrow_text_fields(long width);
  void restore_text_fields();
  // The title block giving way as far as a window `height` pixels high
  // needs it (title_steps_for).
  void fit_title_block(long height);
  void set_title_steps(int steps);
  // Pane and list lines for a window `height` pixels high, and the minimum
  // size that keeps one line of each.
  void fit_height(long height);
  void set_min_size(long fixed_height, const LineBlocks& blocks);
  long fixed_height(const LineBlocks& blocks) const;
  void measure_line_heights();
  LineBlocks line_blocks() const;
  // A window of `size` at `at` (screen coordinates, frame excluded) that
  // stands out of the area it may take moves into it.
  void move_into_area(x11::Point at, WindowSpace size);

  tk::Interp tk_;
  UiScale scale_;
  Tk_Window main_;                      // null once Tk has destroyed it
  unsigned pending_ = FIRST_FIT;        // what on_idle is yet to do
  x11::ScreenArea area_{0, 0, 0, 0};    // where the window with its frame may lie
  WindowSpace space_{0, 0};             // the size it may take there (set by each fit)
  std::optional<x11::ScreenArea> monitor_;  // the monitor of the last fit, if any
  std::vector<x11::Monitor> monitors_;      // the screen's monitors at the last fit
  long pane_line_ = 0, list_line_ = 0;  // pixels per pane and per list line
  long one_row_options_width_ = 0;      // the options row's width on one row
  bool options_two_rows_ = false;       // Save to and the check button under Mode
  long full_entry_chars_ = 0, full_pane_chars_ = 0;  // the text fields' widths as built
  int title_steps_ = 0;                 // how far the title block gave way
  WindowSpace given_{0, 0};             // the size last given to "." after the fit
  std::optional<x11::FrameExtents> frame_;  // as the window manager announced it at the first fit
  tk::Obj tk_scaling_;                  // Tk's scaling, kept across screen changes
  std::unique_ptr<x11::ScreenChanges> screen_changes_;
  Tcl_TimerToken desktop_settle_ = nullptr;  // the fit after a desktop change, pending
};

}  // namespace brelquin
