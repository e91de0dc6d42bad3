// The window's side of a job's report: each update is handed to the UI
// thread through the UI channel and shown there by the controller, while
// the job's thread waits for it. It also carries the job's stop, which the
// Stop button reaches through the controller's running jobs.
#pragma once

#include "jobs/job_report.h"
#include "jobs/job_stop.h"
#include "jobs/running_jobs.h"
#include "tk/ui_channel.h"

#include <memory>

namespace brelquin {

class RIRIV_IDO;

class WindowJobReport final : public JobReport {
 public:
  WindowJobReport(std::shared_ptr<tk::UiChannel> ui, RIRIV_IDO& window,
                  RunningJobs::Started job)
      : ui_(std::move(ui)), window_(&window), job_(job.id), stop_(std::move(job.stop)) {}

  bool show_line(const std::string& line) override;
  bool show_batch(OutputBatch batch) override;
  bool show_verdict(int rc, const VerdictRule& rule) override;

  // What the job's thread watches for the user's Stop.
  JobStop& stop() { return *stop_; }

 private:
  std::shared_ptr<tk::UiChannel> ui_;
  // Used only inside work the channel runs on the UI thread. The controller
  // owns the channel's pump, and the channel refuses all work once the pump
  // is gone, so the controller is alive whenever that work runs.
  RIRIV_IDO* window_;
  RunningJobs::Id job_;            // this job among the controller's running jobs
  std::shared_ptr<JobStop> stop_;  // shared with the controller's running jobs
};

}  // namespace brelquin
