// The window's side of a job's report: each update is handed to the UI
// thread through the UI channel and shown there by the controller, while
// the job's thread waits for it. It only shows: the job's stop and verdict
// rule are the job's own (jobs/job.h).
#pragma once

#include "jobs/job_report.h"
#include "jobs/running_jobs.h"
#include "tk/ui_channel.h"

#include <memory>

namespace brelquin {

class RIRIV_IDO;

class WindowJobReport final : public JobReport {
 public:
  WindowJobReport(std::shared_ptr<tk::UiChannel> ui, RIRIV_IDO& window, RunningJobs::Id job)
      : ui_(std::move(ui)), window_(&window), job_(job) {}

  bool show_line(const std::string& line) override;
  bool show_batch(OutputBatch batch) override;
  bool show_verdict(int rc, const VerdictRule& rule) override;

 private:
  std::shared_ptr<tk::UiChannel> ui_;
  // Used only inside work the channel runs on the UI thread. The controller
  // owns the channel's pump, and the channel refuses all work once the pump
  // is gone, so the controller is alive whenever that work runs.
  RIRIV_IDO* window_;
  RunningJobs::Id job_;  // this job among the controller's running jobs
};

}  // namespace brelquin
