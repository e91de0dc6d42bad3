// The window's bookkeeping of running jobs: which progress shows, and Stop
// reaching every job.
#include "jobs/running_jobs.h"

#include <gtest/gtest.h>

namespace brelquin {
namespace {

using Progress = RunningJobs::Progress;
using Kind = Progress::Kind;

const Progress NOTHING{};
const Progress PULSE{Kind::pulse, 0};
Progress at(int percent) { return {Kind::percent, percent}; }

TEST(RunningJobs, ShowsThePercentageReportedLastAmongTheRunningJobs) {
  RunningJobs jobs;
  EXPECT_EQ(jobs.progress(), NOTHING);
  const auto download = jobs.start();
  // A running job without a percentage gives a pulse, which is distinct from nothing running at
  // all.
  EXPECT_EQ(jobs.progress(), PULSE) << "no percentage yet";
  jobs.progressed(download.id, 42);
  EXPECT_EQ(jobs.progress(), at(42));

  // A listing starts and ends beside it: the download's percentage stays.
  const auto listing = jobs.start();
  // The listing has reported nothing, so its start must not turn the known 42 back into a pulse.
  EXPECT_EQ(jobs.progress(), at(42));
  jobs.ended(listing.id);
  EXPECT_EQ(jobs.progress(), at(42));

  // Two downloads: the latest report shows; when its job ends, the other's.
  const auto second = jobs.start();
  jobs.progressed(second.id, 7);
  EXPECT_EQ(jobs.progress(), at(7));
  jobs.progressed(download.id, 43);
  EXPECT_EQ(jobs.progress(), at(43));
  jobs.ended(download.id);
  EXPECT_EQ(jobs.progress(), at(7));
  jobs.ended(second.id);
  EXPECT_EQ(jobs.progress(), NOTHING);
  EXPECT_TRUE(jobs.empty());

  jobs.ended(second.id);  // twice, or unknown: nothing happens
  // A report that arrives after its job ended must not bring the job back.
  jobs.progressed(second.id, 50);
  EXPECT_EQ(jobs.progress(), NOTHING);
}

TEST(RunningJobs, PercentagesOutsideZeroToHundredAreClamped) {
  RunningJobs jobs;
  const auto job = jobs.start();
  jobs.progressed(job.id, 142);
  EXPECT_EQ(jobs.progress(), at(100));
  jobs.progressed(job.id, -3);
  EXPECT_EQ(jobs.progress(), at(0));
}

// After forget_progress the job still runs, yet the progress is NOTHING rather than PULSE. Its
// next report, 44, shows again as usual.
TEST(RunningJobs, ResetHidesTheProgressUntilTheNextReportOrStart) {
  RunningJobs jobs;
  const auto job = jobs.start();
  jobs.progressed(job.id, 42);
  jobs.forget_progress();
  EXPECT_EQ(jobs.progress(), NOTHING);
  jobs.progressed(job.id, 44);
  EXPECT_EQ(jobs.progress(), at(44));
  jobs.forget_progress();
  // A new start gives a pulse, not the forgotten 44: the old percentage is gone for good, not
  // merely hidden.
  jobs.start();
  EXPECT_EQ(jobs.progress(), PULSE);
}

// Stopping removes no job: each stays listed, without a percentage, until ended is called for it.
// That is why the progress is a pulse here and not NOTHING.
TEST(RunningJobs, StopAsksEveryJobAndItsPercentagesGo) {
  RunningJobs jobs;
  const auto first = jobs.start();
  const auto second = jobs.start();
  jobs.progressed(first.id, 42);
  jobs.stop_all();
  EXPECT_TRUE(first.stop->requested());
  EXPECT_TRUE(second.stop->requested());
  EXPECT_EQ(jobs.progress(), PULSE) << "still running until their verdicts";
  jobs.progressed(first.id, 43);
  EXPECT_EQ(jobs.progress(), PULSE) << "a stopping job's percentage";
  // The stop request reaches the jobs running at that moment and does not carry over to later
  // ones.
  const auto third = jobs.start();
  EXPECT_FALSE(third.stop->requested()) << "a job started after Stop";
}

}  // namespace
}  // namespace brelquin
