// Handing a job to its own thread, with what it needs of the window.
#include "jobs/job.h"
#include "jobs/job_thread.h"
#include "window/ririv_ido.h"
#include "window/window_job_report.h"

#include <system_error>

namespace brelquin {

void RIRIV_IDO::_run_in_thread(std::function<void()> func) { run_detached(std::move(func)); }

void RIRIV_IDO::start_job(ToolJob work, JobRun run) {
  RunningJobs::Started started = jobs_.start();
  auto job = std::make_shared<Job>(tool(), std::move(work), std::move(started.stop));
  try {
    _run_in_thread([report = WindowJobReport(pump_->channel(), *this, started.id), job,
                    run]() mutable { run(*job, report); });
  } catch (const std::system_error& error) {
    // The user's process limit reached: the job ends as one whose child
    // could not start, and the spinner with it.
    _log_append_line("Error: cannot start a thread for the job: [Errno " +
                     std::to_string(error.code().value()) + "] " + error.code().message());
    _finish_job(started.id, -1, job->verdict_rule());
    return;
  }
  // The job's reports reach this thread only once this command has
  // returned, so Stop is there before anything of the job shows; and
  // should the toolkit refuse it, the job runs to its verdict all the same.
  job_row_.show();
  job_row_.refresh();
}

}  // namespace brelquin
