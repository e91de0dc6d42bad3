// A job's start and end as the window meets them: the job made once and
// handed to its own thread with a report into the window; at its end the
// verdict in the status line, the job row following the jobs still
// running, and a desktop notice when the user looks elsewhere.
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

void RIRIV_IDO::_finish_job(RunningJobs::Id job, int rc, const VerdictRule& rule) {
  const Verdict verdict = rule(rc, _fmt_rows().size());
  // Counted first: a status line the toolkit refuses must not leave the
  // taskbar button pulsing, or Stop showing, for a job that is over.
  jobs_.ended(job);
  job_row_.refresh();
  if (jobs_.empty()) job_row_.remove();
  _show_verdict(verdict);
  // The user who stopped it knows.
  if (!verdict.stopped) notices_.notify_if_unseen(verdict);
}

}  // namespace brelquin
