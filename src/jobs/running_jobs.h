// The jobs the window has started and not yet seen end: each one's stop
// and the progress it reported, for the Stop button and for what the
// window shows of the progress (the bar beside the status line and the
// taskbar button, which always agree). UI thread only; no window here.
#pragma once

#include "jobs/job_stop.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace brelquin {

class RunningJobs {
 public:
  using Id = std::uint64_t;

  // What the progress shows: nothing (no job runs, or Reset just emptied
  // the window), a pulse (jobs run, none with a percentage), or the
  // percentage of the running job that reported one last.
  struct Progress {
    enum class Kind { none, pulse, percent };
    Kind kind = Kind::none;
    int percent = 0;  // 0 to 100, for Kind::percent
    bool operator==(const Progress&) const = default;
  };

  struct Started {
    Id id;
    std::shared_ptr<JobStop> stop;  // shared with the job's thread
  };
  // A new job, and the stop its thread watches.
  Started start();
  // Job `id` ended: it leaves the set (an id not in it is ignored).
  void ended(Id id);

  // Job `id` reported `percent`; ignored once the job is being stopped.
  void progressed(Id id, int percent);
  // Reset: every percentage so far is forgotten, and nothing shows until
  // a job starts or reports a percentage.
  void forget_progress();
  // Stop: every running job is asked to stop; their percentages so far
  // and later are forgotten.
  void stop_all();

  bool empty() const { return jobs_.empty(); }
  std::size_t size() const { return jobs_.size(); }
  Progress progress() const;

 private:
  struct Job {
    Id id;
    std::shared_ptr<JobStop> stop;
    std::optional<int> percent;  // the latest reported, 0 to 100
    std::uint64_t reported = 0;  // when, counted in reports
  };
  Job* find(Id id);

  std::vector<Job> jobs_;  // in the order they started
  Id next_id_ = 1;
  std::uint64_t reports_ = 0;  // percentages reported so far
  bool quiet_ = false;         // Reset emptied the window since the last start or report
};

}  // namespace brelquin
