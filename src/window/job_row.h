// While jobs run, the status line's row also holds a Stop button and, once
// a running download has shown a percentage, its progress as a bar and as
// text; the taskbar button shows the same progress. The row exists only
// while a job runs: made when the first job starts, destroyed with the last
// verdict, so the window at rest is exactly as ever. UI thread only.
#pragma once

#include "jobs/running_jobs.h"
#include "tk/interp.h"
#include "window/status_line.h"
#include "window/ui_scale.h"

#include <chrono>
#include <functional>
#include <string>

namespace brelquin {

class JobRow {
 public:
  using Progress = RunningJobs::Progress;

  // `jobs`, `scale` and `status` outlive the row. `on_stop` is the Stop
  // button's command; `on_taskbar` shows on the taskbar button what the
  // bar shows.
  JobRow(tk::Interp tk, const UiScale& scale, const StatusLine& status, const RunningJobs& jobs,
         std::function<void()> on_stop, std::function<void(const Progress&)> on_taskbar);
  // Its commands and pending timer go with it.
  ~JobRow();
  JobRow(const JobRow&) = delete;
  JobRow& operator=(const JobRow&) = delete;

  void show();
  void remove();
  bool shown() const;

  // The progress the running jobs call for, on the bar and the taskbar
  // button alike: at once, or, when the last change is less than
  // INTERVAL old, by a timer when it is.
  void refresh();
  // The least time between two changes of the progress shown.
  static constexpr std::chrono::milliseconds INTERVAL{100};

 private:
  void show_progress(Progress progress);
  static void on_timer(ClientData data);

  tk::Interp tk_;
  const UiScale& scale_;
  const StatusLine& status_;
  const RunningJobs& jobs_;
  std::function<void()> on_stop_;
  std::function<void(const Progress&)> on_taskbar_;
  std::string stop_command_;       // the Stop button's command, made once
  std::string stop_keys_command_;  // Enter on the Stop button, made once
  Progress shown_;                 // on the bar and the taskbar button
  std::chrono::steady_clock::time_point shown_at_{};  // its last change
  Tcl_TimerToken timer_ = nullptr;  // a change due, held back
};

}  // namespace brelquin
