// The job row. Its height is the status line's with its padding at rest, so
// the window keeps its size. The progress changes at most every INTERVAL,
// a flood of progress lines and of jobs starting and ending included; the
// latest value always arrives, by a timer.
#include "window/job_row.h"

#include "input/key_bindings.h"
#include "window/status_colors.h"
#include "window/widget_paths.h"

#include <algorithm>
#include <exception>

namespace brelquin {
namespace {

using tk::Obj;
using tk::number;
using Progress = RunningJobs::Progress;

constexpr long PROGRESS_BAR_LENGTH = 120;
constexpr long PROGRESS_BAR_THICKNESS = 10;
constexpr const char* PROGRESS_STYLE = "Status.Horizontal.TProgressbar";

Obj px_of(const UiScale& scale, long pixels) { return Obj::number(scale.px(pixels)); }

long reqheight(const tk::Interp& tk, const char* widget) {
  return number(tk.call({"winfo", "reqheight", widget}));
}

}  // namespace

JobRow::JobRow(tk::Interp tk, const UiScale& scale, const StatusLine& status,
               const RunningJobs& jobs, std::function<void()> on_stop,
               std::function<void(const Progress&)> on_taskbar)
    : tk_(tk),
      scale_(scale),
      status_(status),
      jobs_(jobs),
      on_stop_(std::move(on_stop)),
      on_taskbar_(std::move(on_taskbar)) {}

JobRow::~JobRow() {
  if (timer_) Tcl_DeleteTimerHandler(timer_);
  for (const std::string* name : {&stop_command_, &stop_keys_command_})
    if (!name->empty()) tk_.delete_command(*name);
}

bool JobRow::shown() const {
  return tk_.call({"winfo", "exists", widget::status_row}).str() == "1";
}

void JobRow::show() {
  if (shown()) return;
  // The row comes and goes with the jobs; its commands are made once, so
  // nothing piles up job after job.
  if (stop_command_.empty())
    stop_command_ = tk_.create_command([this](const tk::Words&) { on_stop_(); });
  if (stop_keys_command_.empty()) {
    // As every button's Enter does (bind_enter_invokes), ending the event.
    stop_keys_command_ = tk_.create_command(
        [this](const tk::Words&) {
          tk_.call({"event", "generate", widget::btn_stop, "<<Invoke>>"});
        },
        tk::Interp::Then::break_bindings);
  }
  // Below the status line in stacking order, which is packed into it: the
  // label stays visible, and Tab reaches Stop right after the output pane.
  tk_.call({"frame", widget::status_row});
  tk_.call({"lower", widget::status_row, widget::status_lbl});
  tk_.call({"button", widget::btn_stop, "-text", "Stop", "-command", Obj::text(stop_command_),
            "-padx", px_of(scale_, 10), "-pady", "0"});
  bind_enter_to_command(tk_, widget::btn_stop, stop_keys_command_);
  // A thin bar, so the row keeps its height.
  tk_.call({"ttk::style", "configure", PROGRESS_STYLE, "-thickness",
            px_of(scale_, PROGRESS_BAR_THICKNESS)});
  tk_.call({"ttk::progressbar", widget::progress_bar, "-style", PROGRESS_STYLE, "-orient",
            "horizontal", "-mode", "determinate", "-maximum", "100", "-length",
            px_of(scale_, PROGRESS_BAR_LENGTH), "-variable", tk_var::job_progress});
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
  const long pad_above = scale_.px(StatusLine::PAD_ABOVE);
  const long pad_below = scale_.px(StatusLine::PAD_BELOW);
  const long spare =
      std::max(0L, reqheight(tk_, widget::status_lbl) + pad_above + pad_below - content);
  const long above = std::min(pad_above, spare * pad_above / (pad_above + pad_below));
  tk_.call({"pack", widget::status_row, "-before", widget::status_lbl, "-side", "top", "-fill", "x",
            "-padx", px_of(scale_, StatusLine::PADX), "-pady",
            Obj::list({Obj::number(above), Obj::number(spare - above)})});
  tk_.call({"pack", widget::status_lbl, "-in", widget::status_row, "-side", "left", "-fill", "x",
            "-expand", "1", "-padx", "0", "-pady", "0"});
  // Nothing shows on it yet.
  shown_ = Progress{Progress::Kind::none, 0};
}

void JobRow::remove() {
  if (!shown()) return;
  // Stop going away with the keyboard on it (pressed by key, or its job
  // ending meanwhile) would leave the keyboard on no control. It goes on to
  // the address, where Tab from Stop leads and the window starts: a second
  // press meant for Stop there only lists formats, where on Download
  // Selected it would start again what was just stopped. Asked of the
  // window, not the display, so it holds while another program is active.
  const bool stop_had_keyboard =
      tk_.call({"focus", "-lastfor", widget::btn_stop}).str() == widget::btn_stop;
  tk::Words pack{"pack", widget::status_lbl};
  const tk::Words packing = status_.packing();
  pack.insert(pack.end(), packing.begin(), packing.end());
  pack.insert(pack.end(), {"-expand", "0", "-anchor", "center", "-before", widget::status_row});
  tk_.call(pack);
  tk_.call({"destroy", widget::status_row});
  tk_.try_call({"unset", "-nocomplain", tk_var::job_progress});
  if (stop_had_keyboard) tk_.call({"focus", widget::url_entry});
}

void JobRow::refresh() {
  const Progress wanted = jobs_.progress();
  if (wanted == shown_) return;
  // Whatever asks (a percentage, a job's start or end, Stop, Reset), a
  // change shows no sooner than INTERVAL after the one before;
  // until then the one timer holds it, and shows what is wanted by then.
  const auto since = std::chrono::steady_clock::now() - shown_at_;
  if (since < INTERVAL) {
    if (!timer_) {
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(INTERVAL - since);
      timer_ = Tcl_CreateTimerHandler(static_cast<int>(wait.count()), on_timer, this);
    }
    return;
  }
  show_progress(wanted);
}

// A failure is reported like that of any failing callback.
void JobRow::on_timer(ClientData data) {
  auto* row = static_cast<JobRow*>(data);
  row->timer_ = nullptr;
  try {
    row->refresh();
  } catch (const std::exception& error) {
    row->tk_.report_in_background(error);
  }
}

void JobRow::show_progress(Progress progress) {
  // Counted as shown first: should the toolkit refuse the bar, the taskbar
  // button still follows and no timer keeps trying.
  shown_ = progress;
  shown_at_ = std::chrono::steady_clock::now();
  on_taskbar_(progress);
  if (!shown()) return;
  if (progress.kind == Progress::Kind::percent) {
    tk_.set_var(tk_var::job_progress, Obj::number(progress.percent));
    tk_.call({widget::progress_lbl, "configure", "-text",
              Obj::text(std::to_string(progress.percent) + "%")});
    if (tk_.call({"winfo", "manager", widget::progress_bar}).str().empty()) {
      tk_.call({"pack", widget::progress_lbl, "-in", widget::status_row, "-side", "right", "-before",
                widget::status_lbl});
      tk_.call({"pack", widget::progress_bar, "-in", widget::status_row, "-side", "right",
                "-padx", px_of(scale_, 6), "-before", widget::status_lbl});
    }
  } else {
    tk_.call({"pack", "forget", widget::progress_bar, widget::progress_lbl});
  }
}

}  // namespace brelquin
