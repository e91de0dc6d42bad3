// RIRIV_IDO: the one window controller. It builds the window and its
// public methods are the widgets' commands; each part of the window is a
// class of its own that owns its widgets and state (StatusLine,
// OutputPane, FormatList, JobRow, Notices, Drops, WindowFit), and the
// controller's names for their steps (_set_status, _log_append_line, ...)
// forward to them. Everything here runs on the UI thread; a job's thread
// reaches the window only through a WindowJobReport.
//
// ririv_ido.cpp holds construction, the Tcl commands the controller makes
// and the hand-over between its parts; layout.cpp the building, keyboard.cpp
// the keys, job_life.cpp a job's start and end, and each button's command
// the file named for it (get_formats.cpp, download_selected.cpp,
// update_ytdlp.cpp, footer.cpp for Reset and the footer).
//
// The name breaks our CamelCase rule on purpose: the project has called the
// window controller RIRIV_IDO from the start, and its issues, notes and
// tests name it and its methods (get_formats, _run_download, _stop_spinner,
// ...) that way, so one name serves everyone who reads about the window.
#pragma once

#include "jobs/format_row.h"
#include "jobs/running_jobs.h"
#include "jobs/tool_job.h"
#include "tk/interp.h"
#include "tk/ui_channel.h"
#include "window/app_constants.h"
#include "window/prepared_batch.h"
#include "window/drops.h"
#include "window/format_list.h"
#include "window/job_row.h"
#include "window/notices.h"
#include "window/output_pane.h"
#include "window/status_colors.h"
#include "window/status_line.h"
#include "window/ui_scale.h"
#include "window/widget_paths.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelquin {

class Job;
class WindowFit;
class WindowJobReport;

class RIRIV_IDO {
 public:
  // Builds the whole window on Tk's main window of `root`.
  RIRIV_IDO(tk::Interp root, AppConstants constants);
  // Deletes the Tcl commands it made, so widgets that outlive the controller
  // call nothing of it, and refuses all further work from jobs.
  ~RIRIV_IDO();
  RIRIV_IDO(const RIRIV_IDO&) = delete;
  RIRIV_IDO& operator=(const RIRIV_IDO&) = delete;

  // Widget commands.
  void get_formats();
  void download_selected();
  void reset_all();
  void update_ytdlp();
  void update_footer();
  // The Stop button's: every running job is asked to stop.
  void stop_jobs();

  // The yt-dlp format selector for a chosen format ID under the current
  // Force English Audio choice.
  std::string build_format_selector(std::optional<std::string_view> chosen_id,
                                    std::string_view site_mode,
                                    bool prefer_non_opus = true) const;

  // The steps every command and job goes through to change the status line
  // and the output pane; tests drive them directly, as a job does.
  void _set_status(std::string_view text, std::string_view color = COLOR_INFO) {
    status_.set(text, color);
  }
  void _start_spinner(std::string_view base_text) { status_.start_spinner(base_text); }
  void _spin_tick() { status_.tick(); }
  void _stop_spinner(std::string_view final_text = "", std::string_view color = COLOR_INFO) {
    status_.stop_spinner(final_text, color);
  }
  // One line at the end of the output pane, then the end scrolled into view.
  void _log_append_line(std::string_view txt = "") { pane_.append_line(txt); }
  // A job's batch: its pane lines and format rows, in order, then one scroll.
  void _apply_batch(const PreparedBatch& batch);
  // Job `job` reported `percent`: the progress shown follows, at most every
  // PROGRESS_INTERVAL (as it does every job's start and end, Stop and Reset).
  void _job_progressed(RunningJobs::Id job, int percent);
  // Job `job`'s end: the verdict `rule` gives for exit status `rc` and the
  // rows listed now is shown, the progress follows the jobs still running
  // (the Stop button and the bar go with the last), and the user hears of
  // it when looking elsewhere, unless the user stopped it.
  void _finish_job(RunningJobs::Id job, int rc, const VerdictRule& rule);
  // The verdict in the status line, in green or red (a stopped job's in the
  // neutral colour); the spinner stops.
  void _show_verdict(const Verdict& verdict) { status_.show_verdict(verdict); }

  // The least time between two changes of the progress shown.
  static constexpr std::chrono::milliseconds PROGRESS_INTERVAL = JobRow::INTERVAL;

  // Starts `func` on a new detached thread; throws std::system_error when
  // no thread can be started.
  static void _run_in_thread(std::function<void()> func);

  // The folder Save to currently selects.
  std::string target_folder() const;

 private:
  // Tests read what Tk cannot show (the format rows, the spinner between
  // two ticks) and what the window was made with.
  friend class WindowTestAccess;

  void build_title_block();
  void build_address_block();
  void build_options_row();
  void build_upper_buttons();
  void build_format_list();
  void build_lower_buttons();
  void build_output_pane();
  void build_status_and_footer();
  void bind_keys();
  // `pixels` of the 96 dpi layout at the window's scale, as a Tk word; a
  // padding pair (before, after) likewise.
  tk::Obj px(long pixels) const;
  tk::Obj pad(long before, long after) const;
  tk::Words button_padding() const;
  // The keyboard focus ring of every control made from here on, in a colour
  // that shows beside every fill of the window.
  void show_focus_rings();

  // A Tcl command running `action`, deleted with the controller.
  std::string command(std::function<void()> action,
                      tk::Interp::Then then = tk::Interp::Then::go_on);
  std::string command(tk::Command action, tk::Interp::Then then = tk::Interp::Then::go_on);
  std::string variable_value(const char* name) const;
  void warn_invalid_url() const;
  // One per fmt_list entry, same order.
  const std::vector<FormatRow>& _fmt_rows() const { return formats_.rows(); }

  // Makes the job `work` once, with the stop the Stop button reaches, and
  // hands it to `run` on its own thread with a report into the window. When
  // no thread can be started (the user's process limit reached), the pane
  // shows an "Error: " line and the status line the failure verdict.
  using JobRun = void (*)(Job& job, JobReport& report);
  void start_job(ToolJob work, JobRun run);
  Tool tool() const { return Tool{constants_.YT_DLP, constants_.OUTPUT_ENCODING}; }
  // The three jobs, each made by its button and run on its own job thread.
  static void _run_get_formats(Job& job, JobReport& report);
  static void _run_download(Job& job, JobReport& report);
  static void _run_update_ytdlp(Job& job, JobReport& report);

  tk::Interp tk_;
  UiScale ui_scale_;  // set before any widget is made
  AppConstants constants_;
  std::unique_ptr<tk::UiPump> pump_;
  std::vector<std::string> commands_;  // every Tcl command made by command()
  std::string btn_bold;                // the Reset button's font (a named font)

  StatusLine status_;               // the status line and its spinner
  OutputPane pane_;                 // log_box, its caption and scroll bars
  FormatList formats_;              // fmt_list and the rows behind its entries
  std::unique_ptr<WindowFit> fit_;  // the window fitted to its screen

  // The jobs started and without a verdict yet. Only the Stop button needs
  // them; no job is otherwise kept.
  RunningJobs jobs_;
  Notices notices_;  // the taskbar button and the desktop's notices
  JobRow job_row_;  // Stop, the bar and the percentage, while jobs run
  Drops drops_;     // links dropped from other programs
};

}  // namespace brelquin
