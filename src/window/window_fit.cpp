#include "window/window_fit.h"

#include "window/layout_arrangements.h"
#include "window/widget_paths.h"
#include "x11/frame_extents.h"
#include "x11/monitors.h"
#include "x11/screen_changes.h"
#include "x11/work_area.h"

#include <algorithm>
#include <chrono>

#include <exception>
#include <string>
#include <utility>

namespace brelquin {

namespace {

using tk::Obj;
using tk::number;

// How long a window manager that says it tells its frame may take to
// answer; they answer within milliseconds.
constexpr std::chrono::milliseconds FRAME_ANSWER_WAIT{200};

// The smallest window, in pixels of the 96 dpi layout.
constexpr long MIN_WIDTH = 1000;
constexpr long MIN_HEIGHT = 420;

// How long the desktop stays still before the window fits it again.
constexpr int DESKTOP_SETTLE_MS = 250;

}  // namespace

// When: Tk maps a new toplevel from an idle handler that first runs every
// other pending idle handler, so that its geometry is settled before the
// window manager sees it. The first fit is one of those handlers: it
// measures the geometry that is being worked out anyway and changes it
// before the map, with one layout pass more only when the options row
// moves to two rows (withdrawing the window to measure it cost about 2 ms
// of start-up).
WindowFit::WindowFit(tk::Interp tk, UiScale scale)
    : tk_(tk), scale_(scale), main_(Tk_MainWindow(tk.raw())) {
  full_entry_chars_ = number(tk_.call({widget::url_entry, "cget", "-width"}));
  full_pane_chars_ = number(tk_.call({widget::log_box, "cget", "-width"}));
  tk_scaling_ = tk_.call({"tk", "scaling"});
  Tcl_DoWhenIdle(on_idle, this);
  if (main_) {
    Tk_CreateEventHandler(main_, StructureNotifyMask, on_structure_event, this);
    screen_changes_ = std::make_unique<x11::ScreenChanges>(main_, [this] { on_desktop_changed(); });
  }
}

WindowFit::~WindowFit() {
  if (pending_) Tcl_CancelIdleCall(on_idle, this);
  if (desktop_settle_) Tcl_DeleteTimerHandler(desktop_settle_);
  screen_changes_.reset();
  // Gone with the main window when that was destroyed first.
  if (Tk_MainWindow(tk_.raw()))
    Tk_DeleteEventHandler(main_, StructureNotifyMask, on_structure_event, this);
}

void WindowFit::run_reported(void (WindowFit::*step)()) {
  try {
    (this->*step)();
  } catch (const std::exception& error) {
    tk_.report_in_background(error);
  }
}

void WindowFit::request(Pending what) {
  if (!pending_) Tcl_DoWhenIdle(on_idle, this);
  pending_ |= what;
}

void WindowFit::on_idle(ClientData data) {
  static_cast<WindowFit*>(data)->run_reported(&WindowFit::run_pending);
}

void WindowFit::run_pending() {
  unsigned what = pending_;
  pending_ = 0;
  // A window manager slow to tell its frame before the window showed tells
  // it on the window: the fit then counts it.
  if ((what & FRAME) && !frame_) {
    frame_ = x11::framed_extents(main_);
    if (frame_) what |= DESKTOP;
  }
  if (what & FIRST_FIT) {
    fit_to_screen();
  } else if ((what & DESKTOP) || ((what & PLACE) && changed_monitor())) {
    refit_to_screen();
  } else if (what & SIZE) {
    refit();
  }
}

void WindowFit::on_structure_event(ClientData data, XEvent* event) {
  auto* fit = static_cast<WindowFit*>(data);
  // Tk gives the window no size before the fit has run and it is mapped.
  if (event->type != ConfigureNotify || (fit->pending_ & FIRST_FIT)) return;
  // Tk reports moves of a toplevel this way too, in screen coordinates.
  if (fit->monitors_.size() > 1) fit->request(PLACE);
  if (!fit->frame_) fit->request(FRAME);
  fit->given_ = {event->xconfigure.width, event->xconfigure.height};
  if (fit->given_.width <= 1 || fit->given_.height <= 1) return;
  // The size it asks for holds everything already.
  if (fit->given_.width == Tk_ReqWidth(fit->main_) && fit->given_.height == Tk_ReqHeight(fit->main_))
    return;
  fit->request(SIZE);
}

void WindowFit::on_desktop_changed() {
  // Xlib takes the screen's new millimetres with its new size, and Tk its
  // scaling from those: the scaling stays what it was.
  tk_.try_call({"tk", "scaling", tk_scaling_});
  if (pending_ & FIRST_FIT) return;
  // One change comes as several (the screen, then the work area the window
  // manager works out anew), and the window manager moves windows of its
  // own accord: the fit waits until all is still for a moment.
  if (desktop_settle_) Tcl_DeleteTimerHandler(desktop_settle_);
  desktop_settle_ = Tcl_CreateTimerHandler(DESKTOP_SETTLE_MS, on_desktop_settled, this);
}

void WindowFit::on_desktop_settled(ClientData data) {
  auto* fit = static_cast<WindowFit*>(data);
  fit->desktop_settle_ = nullptr;
  fit->request(DESKTOP);
}

DesktopView WindowFit::desktop_view(std::optional<x11::Point> around) const {
  DesktopView desktop;
  desktop.screen = {0, 0, number(tk_.call({"winfo", "screenwidth", "."})),
                    number(tk_.call({"winfo", "screenheight", "."}))};
  desktop.work_area = x11::published_work_area(main_);
  desktop.monitors = x11::screen_monitors(main_);
  desktop.pointer = around;
  desktop.scale = scale_.factor();
  return desktop;
}

void WindowFit::fit_to_screen() {
  // Asked first: the window manager works out its answer while the rest is
  // read. The frame stays the same for later fits.
  x11::FrameExtentsQuery frame(main_);
  DesktopView desktop = desktop_view(x11::pointer_position(main_));
  desktop.frame = frame.extents(std::chrono::steady_clock::now() + FRAME_ANSWER_WAIT);
  frame_ = desktop.frame;
  area_ = area_for_window(desktop);
  space_ = space_for_window(desktop);
  monitor_ = monitor_for(desktop);
  monitors_ = desktop.monitors;
  // The geometry the packer works out when idle.
  tk_.call({"update", "idletasks"});
  one_row_options_width_ = number(tk_.call({"winfo", "reqwidth", widget::options_row}));
  fit_options_row(space_.width);
  narrow_text_fields(space_.width);
  if (options_two_rows_) tk_.call({"update", "idletasks"});
  measure_line_heights();
  fit_title_block(space_.height);
  fit_height(space_.height);
}

void WindowFit::refit_to_screen() {
  const WindowSpace asked{Tk_ReqWidth(main_), Tk_ReqHeight(main_)};
  const long x = number(tk_.call({"winfo", "rootx", "."}));
  const long y = number(tk_.call({"winfo", "rooty", "."}));
  const long width = number(tk_.call({"winfo", "width", "."}));
  const long height = number(tk_.call({"winfo", "height", "."}));
  DesktopView desktop = desktop_view(x11::Point{x + width / 2, y + height / 2});
  desktop.frame = frame_;
  area_ = area_for_window(desktop);
  space_ = space_for_window(desktop);
  monitor_ = monitor_for(desktop);
  monitors_ = desktop.monitors;
  restore_text_fields();
  fit_options_row(space_.width);
  tk_.call({"update", "idletasks"});
  narrow_text_fields(space_.width);
  fit_title_block(space_.height);
  fit_height(space_.height);
  tk_.call({"update", "idletasks"});
  // A window at the size it asked for takes the new one. One made larger
  // by hand than the new space takes it too; one made smaller keeps its
  // size, and the lines follow it.
  const bool own_size = width == asked.width && height == asked.height;
  const bool too_large = width > space_.width || height > space_.height;
  if (!own_size && too_large) tk_.call({"wm", "geometry", ".", ""});
  // The size it will have: what it asks for, but no less than its minimum.
  const std::vector<Obj> least = tk_.call({"wm", "minsize", "."}).elements();
  WindowSpace size{std::max<long>(Tk_ReqWidth(main_), least.size() == 2 ? number(least[0]) : 0),
                   std::max<long>(Tk_ReqHeight(main_), least.size() == 2 ? number(least[1]) : 0)};
  if (!own_size && !too_large) {
    size = {width, height};
    if (width < Tk_ReqWidth(main_) || height < Tk_ReqHeight(main_)) {
      given_ = size;
      refit();
    }
  }
  move_into_area({x, y}, size);
}

void WindowFit::move_into_area(x11::Point at, WindowSpace size) {
  // Not every window manager moves a window back onto a screen that shrank
  // under it (metacity leaves it where it was). The window itself must lie
  // within the area less its frame.
  const x11::FrameExtents frame = frame_.value_or(x11::FrameExtents{0, 0, 0, 0});
  const x11::ScreenArea inside{area_.x + frame.left, area_.y + frame.top,
                               area_.width - frame.left - frame.right,
                               area_.height - frame.top - frame.bottom};
  const x11::Point to = place_within(
      inside, at, {std::min(size.width, space_.width), std::min(size.height, space_.height)});
  if (to.x == at.x && to.y == at.y) return;
  // "wm geometry" asks the window manager to put the frame there, and the
  // window lands inside it by the frame's announced size.
  tk_.call({"wm", "geometry", ".",
            Obj::text("+" + std::to_string(to.x - frame.left) + "+" + std::to_string(to.y - frame.top))});
}

void WindowFit::refit() {
  // What stands out of the space (a size from before the screen shrank)
  // cannot be seen: the fit is for the part that can.
  fit_options_row(std::min(given_.width, space_.width));
  tk_.call({"update", "idletasks"});
  fit_height(std::min(given_.height, space_.height));
}

bool WindowFit::changed_monitor() const {
  const long x = number(tk_.call({"winfo", "rootx", "."}));
  const long y = number(tk_.call({"winfo", "rooty", "."}));
  const long width = number(tk_.call({"winfo", "width", "."}));
  const long height = number(tk_.call({"winfo", "height", "."}));
  DesktopView desktop;
  desktop.monitors = monitors_;
  desktop.pointer = x11::Point{x + width / 2, y + height / 2};
  return monitor_for(desktop) != monitor_;
}

// On a screen narrower than the window asks for (a 1024x768 virtual
// machine, an 800x600 netbook) every control stays visible and whole: Save
// to and Force English Audio continue on a second row under Mode. Where the
// width suffices nothing changes.
void WindowFit::fit_options_row(long width) { set_options_rows(width < one_row_options_width_); }

void WindowFit::set_options_rows(bool two_rows) {
  if (two_rows == options_two_rows_) return;
  options_two_rows_ = two_rows;
  arrange_options_rows(tk_, two_rows);
}

// The address entry and the output pane fill whatever width the window
// has; they only must not ask for more than the screen's.
void WindowFit::narrow_text_fields(long width) {
  struct Field {
    const char* widget;
    const char* block;  // what "." packs it in
  };
  for (const Field& field : {Field{widget::url_entry, widget::url_entry},
                             Field{widget::log_box, widget::output_frame}}) {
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

void WindowFit::restore_text_fields() {
  for (const auto& [field, chars] : {std::pair{widget::url_entry, full_entry_chars_},
                                     std::pair{widget::log_box, full_pane_chars_}}) {
    if (number(tk_.call({field, "cget", "-width"})) != chars)
      tk_.call({field, "configure", "-width", Obj::number(chars)});
  }
}

void WindowFit::fit_title_block(long height) {
  const std::array<long, TITLE_STEPS> savings = title_step_savings(tk_, scale_);
  long given_way = 0;
  for (int step = 0; step < title_steps_; ++step) given_way += savings[step];
  // The window with the whole title block and the fewest lines.
  tk_.call({"update", "idletasks"});
  const LineBlocks blocks = line_blocks();
  const long least = height_with(FEWEST_LINES, fixed_height(blocks) + given_way, blocks);
  set_title_steps(title_steps_for(least - height, savings));
}

void WindowFit::set_title_steps(int steps) {
  if (steps == title_steps_) return;
  title_steps_ = steps;
  arrange_title_block(tk_, scale_, steps);
}

void WindowFit::measure_line_heights() {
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

LineBlocks WindowFit::line_blocks() const {
  const auto reqheight = [&](const char* widget) {
    return number(tk_.call({"winfo", "reqheight", widget}));
  };
  const auto lines = [&](const char* widget) {
    return number(tk_.call({widget, "cget", "-height"}));
  };
  const long pane_base = reqheight(widget::log_box) - lines(widget::log_box) * pane_line_ +
                         reqheight(widget::log_xscroll);
  const long list_base = reqheight(widget::fmt_list) - lines(widget::fmt_list) * list_line_;
  return {{pane_line_, pane_base, reqheight(widget::log_yscroll)},
          {list_line_, list_base, reqheight(widget::fmt_scroll)}};
}

long WindowFit::fixed_height(const LineBlocks& blocks) const {
  const Lines now{number(tk_.call({widget::log_box, "cget", "-height"})),
                  number(tk_.call({widget::fmt_list, "cget", "-height"}))};
  return number(tk_.call({"winfo", "reqheight", "."})) - height_with(now, 0, blocks);
}

void WindowFit::fit_height(long height) {
  const Lines now{number(tk_.call({widget::log_box, "cget", "-height"})),
                  number(tk_.call({widget::fmt_list, "cget", "-height"}))};
  const LineBlocks blocks = line_blocks();
  const long fixed = fixed_height(blocks);
  set_min_size(fixed, blocks);
  const Lines lines = lines_for_height(height, fixed, blocks);
  if (lines.pane != now.pane)
    tk_.call({widget::log_box, "configure", "-height", Obj::number(lines.pane)});
  if (lines.list != now.list)
    tk_.call({widget::fmt_list, "configure", "-height", Obj::number(lines.list)});
}

void WindowFit::set_min_size(long fixed_height, const LineBlocks& blocks) {
  // The fewest lines of the pane and the list above the status line and
  // the footer: a window any lower would cut them.
  const long whole = height_with(FEWEST_LINES, fixed_height, blocks);
  const long width = std::clamp(space_.width, 1L, scale_.px(MIN_WIDTH));
  const long height =
      std::clamp(std::max(whole, scale_.px(MIN_HEIGHT)), 1L, std::max(space_.height, 1L));
  const std::vector<Obj> now = tk_.call({"wm", "minsize", "."}).elements();
  if (now.size() == 2 && number(now[0]) == width && number(now[1]) == height) return;
  tk_.call({"wm", "minsize", ".", Obj::number(width), Obj::number(height)});
}

}  // namespace brelquin
