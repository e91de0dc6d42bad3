// One job the window starts, made once on the UI thread: what it passes to
// yt-dlp, its line handler and its verdict rule (a ToolJob), and the stop
// the Stop button reaches. It then runs to its verdict on its own thread;
// whatever shows it only shows.
#pragma once

#include "jobs/job_report.h"
#include "jobs/job_stop.h"
#include "jobs/tool_job.h"

#include <memory>
#include <utility>

namespace brelquin {

class Job {
 public:
  // `stop` is shared with whoever may ask the job to stop.
  Job(Tool tool, ToolJob work, std::shared_ptr<JobStop> stop)
      : tool_(std::move(tool)), work_(std::move(work)), stop_(std::move(stop)) {}
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Job thread: the child started, its output shown and reaped, and the
  // verdict shown (see run_tool_job). Once only.
  void run(JobReport& report) { run_tool_job(tool_, std::move(work_), report, *stop_); }

  // The verdict of a job that ended before its run began (no thread for it).
  const VerdictRule& verdict_rule() const { return work_.verdict; }
  JobStop& stop() const { return *stop_; }

 private:
  Tool tool_;
  ToolJob work_;
  std::shared_ptr<JobStop> stop_;
};

}  // namespace brelquin
