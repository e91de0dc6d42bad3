// The status line and its spinner: the label under the output pane, and
// the mark that turns after its text while a job runs. UI thread only.
#pragma once

#include "jobs/job_report.h"
#include "tk/interp.h"
#include "window/status_colors.h"
#include "window/ui_scale.h"

#include <string>
#include <string_view>

namespace brelquin {

class StatusLine {
 public:
  // `scale` outlives the status line.
  StatusLine(tk::Interp tk, const UiScale& scale) : tk_(tk), scale_(scale) {}
  // The pending tick, if any, goes with it.
  ~StatusLine();
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // Makes the label, in `font`.
  void build(const tk::Obj& font);
  // How the label is packed in the window at rest.
  static constexpr long PADX = 8, PAD_ABOVE = 2, PAD_BELOW = 6;
  tk::Words packing() const;

  // The text in `color`; text Tk cannot show is shown as far as it can be.
  void set(std::string_view text, std::string_view color = COLOR_INFO);
  // The spinner: `base_text` and a mark that turns every
  // SPINNER_INTERVAL_MS until stopped. At most one tick is ever pending.
  void start_spinner(std::string_view base_text);
  void tick();
  // The spinner stops; a `final_text` then replaces its text.
  void stop_spinner(std::string_view final_text = "", std::string_view color = COLOR_INFO);
  // A job's verdict in green or red (a stopped job's in the neutral colour).
  void show_verdict(const Verdict& verdict);

  bool spinning() const { return running_; }
  long ticks() const { return ticks_; }  // since the last start
  // Tick timers armed and not yet fired or deleted: Tcl's `after info`
  // does not list them, so the line counts them itself.
  int pending_ticks() const { return pending_ticks_; }

 private:
  void cancel_timer();
  static void on_timer(ClientData data);

  tk::Interp tk_;
  const UiScale& scale_;
  bool running_ = false;
  long ticks_ = 0;  // never wraps
  std::string base_;
  Tcl_TimerToken timer_ = nullptr;  // the one pending tick, if any
  int pending_ticks_ = 0;            // tick timers armed, not yet fired or deleted
};

}  // namespace brelquin
