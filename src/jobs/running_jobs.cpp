/*
 * Keeps the list of running jobs and works out from it, anew on each progress() call, what the
 * progress shows. Percentages live in the entries, while quiet_ only holds back the pulse.
 */
#include "jobs/running_jobs.h"

#include <algorithm>

namespace brelquin {

RunningJobs::Started RunningJobs::start() {
  Job job{next_id_++, std::make_shared<JobStop>(), std::nullopt, 0};
  jobs_.push_back(job);
  quiet_ = false;
  return {job.id, job.stop};
}

void RunningJobs::ended(Id id) {
  std::erase_if(jobs_, [id](const Job& job) { return job.id == id; });
}

void RunningJobs::progressed(Id id, int percent) {
  Job* job = find(id);
  // A report may arrive after its job has left the list, and one from a stopping job must not
  // bring back the percentage stop_all() cleared.
  if (!job || job->stop->requested()) return;
  job->percent = std::clamp(percent, 0, 100);
  // Gives each accepted report its own rising number, so progress() never meets a tie.
  job->reported = ++reports_;
  quiet_ = false;
}

void RunningJobs::forget_progress() {
  for (Job& job : jobs_) job.percent.reset();
  quiet_ = true;
}

void RunningJobs::stop_all() {
  // The jobs stay listed until ended() removes them.
  for (Job& job : jobs_) {
    job.stop->request();
    job.percent.reset();
  }
}

RunningJobs::Progress RunningJobs::progress() const {
  const Job* latest = nullptr;
  for (const Job& job : jobs_)
    if (job.percent && (!latest || job.reported > latest->reported)) latest = &job;
  if (latest) return {Progress::Kind::percent, *latest->percent};
  if (jobs_.empty() || quiet_) return {};
  return {Progress::Kind::pulse, 0};
}

RunningJobs::Job* RunningJobs::find(Id id) {
  const auto at = std::find_if(jobs_.begin(), jobs_.end(), [id](const Job& job) { return job.id == id; });
  return at == jobs_.end() ? nullptr : &*at;
}

}  // namespace brelquin
