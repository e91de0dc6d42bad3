// While jobs run, the status line's row also holds a Stop button and, once
// a running download has shown a percentage, its progress as a bar and as
// text; the taskbar button shows the same progress. The row exists only
// while a job runs: made when the first job starts, destroyed with the last
// verdict, so the window at rest is exactly as ever. Its height is the
// status line's with its padding at rest, so the window keeps its size.
// The progress changes at most every PROGRESS_INTERVAL, a flood of
// progress lines and of jobs starting and ending included; the latest
// value always arrives, by a timer.
#include "input/key_bindings.h"
#include "window/ririv_ido.h"
#include "x11/toplevel_hints.h"

#include <algorithm>

namespace brelquin {
namespace {

using tk::Obj;
using tk::number;
using Progress = RunningJobs::Progress;

constexpr long PROGRESS_BAR_LENGTH = 120;
constexpr long PROGRESS_BAR_THICKNESS = 10;
constexpr const char* PROGRESS_STYLE = "Status.Horizontal.TProgressbar";

long reqheight(const tk::Interp& tk, const char* widget) {
  return number(tk.call({"winfo", "reqheight", widget}));
}

x11::TaskbarProgress on_taskbar(const Progress& progress) {
  switch (progress.kind) {
    case Progress::Kind::none: return x11::TaskbarProgress::none();
    case Progress::Kind::pulse: return x11::TaskbarProgress::pulse();
    case Progress::Kind::percent: return x11::TaskbarProgress::at(progress.percent);
  }
  return x11::TaskbarProgress::none();
}

}  // namespace

void RIRIV_IDO::_job_progressed(RunningJobs::Id job, int percent) {
  jobs_.progressed(job, percent);
  refresh_progress();
}

void RIRIV_IDO::stop_jobs() {
  jobs_.stop_all();
  refresh_progress();
}

bool RIRIV_IDO::job_controls_shown() const {
  return tk_.call({"winfo", "exists", widget::status_row}).str() == "1";
}

void RIRIV_IDO::show_job_controls() {
  if (job_controls_shown()) return;
  // The row comes and goes with the jobs; its commands are made once, so
  // nothing piles up job after job.
  if (stop_command_.empty()) stop_command_ = command([this] { stop_jobs(); });
  if (stop_keys_command_.empty()) {
    // As every button's Enter does (bind_enter_invokes), ending the event.
    stop_keys_command_ = command(
        [this] { tk_.call({"event", "generate", widget::btn_stop, "<<Invoke>>"}); },
        tk::Interp::Then::break_bindings);
  }
  // Below the status line in stacking order, which is packed into it: the
  // label stays visible, and Tab reaches Stop right after the output pane.
  tk_.call({"frame", widget::status_row});
  tk_.call({"lower", widget::status_row, widget::status_lbl});
  tk_.call({"button", widget::btn_stop, "-text", "Stop", "-command", Obj::text(stop_command_),
            "-padx", px(10), "-pady", "0"});
  bind_enter_to_command(tk_, widget::btn_stop, stop_keys_command_);
  // A thin bar, so the row keeps its height.
  tk_.call({"ttk::style", "configure", PROGRESS_STYLE, "-thickness",
            px(PROGRESS_BAR_THICKNESS)});
  tk_.call({"ttk::progressbar", widget::progress_bar, "-style", PROGRESS_STYLE, "-orient",
            "horizontal", "-mode", "determinate", "-maximum", "100", "-length",
            px(PROGRESS_BAR_LENGTH), "-variable", tk_var::job_progress});
  // Wide enough for "100%", so the bar does not move as the text changes.
  tk_.call({"label", widget::progress_lbl, "-text", "", "-width", "4", "-anchor", "e", "-fg",
            COLOR_INFO});
  // Right to left: Stop, then (while a percentage shows) the percentage and
  // the bar; the status text takes what is left.
  tk_.call({"pack", widget::btn_stop, "-in", widget::status_row, "-side", "right"});

  // The row as high as the status line with its padding at rest, as long as
  // what it holds allows.
  const long content =
      std::max({reqheight(tk_, widget::status_lbl), reqheight(tk_, widget::btn_stop),
                reqheight(tk_, widget::progress_bar), reqheight(tk_, widget::progress_lbl)});
  const long pad_above = ui_scale_.px(STATUS_PAD_ABOVE);
  const long pad_below = ui_scale_.px(STATUS_PAD_BELOW);
  const long spare =
      std::max(0L, reqheight(tk_, widget::status_lbl) + pad_above + pad_below - content);
  const long above = std::min(pad_above, spare * pad_above / (pad_above + pad_below));
  tk_.call({"pack", widget::status_row, "-before", widget::status_lbl, "-side", "top", "-fill", "x",
            "-padx", px(STATUS_PADX), "-pady",
            Obj::list({Obj::number(above), Obj::number(spare - above)})});
  tk_.call({"pack", widget::status_lbl, "-in", widget::status_row, "-side", "left", "-fill", "x",
            "-expand", "1", "-padx", "0", "-pady", "0"});
  // Nothing shows on it yet.
  shown_progress_ = Progress{Progress::Kind::none, 0};
}

void RIRIV_IDO::remove_job_controls() {
  if (!job_controls_shown()) return;
  // Stop going away with the keyboard on it (pressed by key, or its job
  // ending meanwhile) would leave the keyboard on no control. It goes on to
  // the address, where Tab from Stop leads and the window starts: a second
  // press meant for Stop there only lists formats, where on Download
  // Selected it would start again what was just stopped. Asked of the
  // window, not the display, so it holds while another program is active.
  const bool stop_had_keyboard =
      tk_.call({"focus", "-lastfor", widget::btn_stop}).str() == widget::btn_stop;
  tk::Words pack{"pack", widget::status_lbl};
  const tk::Words packing = status_line_packing();
  pack.insert(pack.end(), packing.begin(), packing.end());
  pack.insert(pack.end(), {"-expand", "0", "-anchor", "center", "-before", widget::status_row});
  tk_.call(pack);
  tk_.call({"destroy", widget::status_row});
  tk_.try_call({"unset", "-nocomplain", tk_var::job_progress});
  if (stop_had_keyboard) tk_.call({"focus", widget::url_entry});
}

void RIRIV_IDO::refresh_progress() {
  const Progress wanted = jobs_.progress();
  if (wanted == shown_progress_) return;
  // Whatever asks (a percentage, a job's start or end, Stop, Reset), a
  // change shows no sooner than PROGRESS_INTERVAL after the one before;
  // until then the one timer holds it, and shows what is wanted by then.
  const auto since = std::chrono::steady_clock::now() - progress_shown_at_;
  if (since < PROGRESS_INTERVAL) {
    if (!progress_timer_) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(PROGRESS_INTERVAL - since);
      progress_timer_ = Tcl_CreateTimerHandler(static_cast<int>(wait.count()), on_progress_timer, this);
    }
    return;
  }
  show_progress(wanted);
}

void RIRIV_IDO::on_progress_timer(ClientData data) {
  auto* window = static_cast<RIRIV_IDO*>(data);
  window->progress_timer_ = nullptr;
  window->run_reported(&RIRIV_IDO::refresh_progress);
}

void RIRIV_IDO::show_progress(Progress progress) {
  // Counted as shown first: should the toolkit refuse the bar, the taskbar
  // button still follows and no timer keeps trying.
  shown_progress_ = progress;
  progress_shown_at_ = std::chrono::steady_clock::now();
  hints_->show_progress(on_taskbar(progress));
  if (!job_controls_shown()) return;
  if (progress.kind == Progress::Kind::percent) {
    tk_.set_var(tk_var::job_progress, Obj::number(progress.percent));
    tk_.call({widget::progress_lbl, "configure", "-text",
              Obj::text(std::to_string(progress.percent) + "%")});
    if (tk_.call({"winfo", "manager", widget::progress_bar}).str().empty()) {
      tk_.call({"pack", widget::progress_lbl, "-in", widget::status_row, "-side", "right", "-before",
                widget::status_lbl});
      tk_.call({"pack", widget::progress_bar, "-in", widget::status_row, "-side", "right",
                "-padx", px(6), "-before", widget::status_lbl});
    }
  } else {
    tk_.call({"pack", "forget", widget::progress_bar, widget::progress_lbl});
  }
}

}  // namespace brelquin
