// Handing a job to its own thread, with what it needs of the window.
#include "jobs/job_thread.h"
#include "window/ririv_ido.h"
#include "window/window_job_report.h"

#include <system_error>

namespace brelquin {

void RIRIV_IDO::_run_in_thread(std::function<void()> func) { run_detached(std::move(func)); }

void RIRIV_IDO::start_job(std::function<void()> func, const VerdictRule& rule) {
  job_started();
  try {
    _run_in_thread(std::move(func));
  } catch (const std::system_error& error) {
    // The user's process limit reached: the job ends as one whose child
    // could not start, and the spinner with it.
    _log_append_line("Error: cannot start a thread for the job: [Errno " +
                     std::to_string(error.code().value()) + "] " + error.code().message());
    _finish_job(-1, rule);
  }
}

WindowJobReport RIRIV_IDO::job_report() { return WindowJobReport(pump_->channel(), *this); }

}  // namespace brelquin
