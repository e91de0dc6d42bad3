// A job made once: the stop it holds is the one its run watches, and its
// verdict rule, stopped or not, comes from the job alone.
#include "jobs/job.h"
#include "jobs/yt_dlp_jobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "jobs/recording_report.h"
#include "support/temp_dir.h"

namespace brelquin {
namespace {

// Checks which verdict a job ends with, through a recorded run in this first test and by calling
// the verdict functions directly in the others. The stop is requested before the run starts, so a
// script that would sleep 30 seconds must still end in the stopped verdict.
TEST(Job, TheStopItHoldsIsTheOneItsRunWatches) {
  TempDir temp;
  const Tool tool{temp.write_script("yt-dlp", "exec sleep 30\n"), "UTF-8"};
  auto stop = std::make_shared<JobStop>();
  Job job(tool, download_job("https://a/x", "best", "/tmp", "/tmp/%(title)s.%(ext)s"), stop);
  EXPECT_EQ(&job.stop(), stop.get());
  job.stop().request();
  RecordingReport report;
  job.run(report);
  EXPECT_EQ(report.shown().back(), std::string("verdict ") + DOWNLOAD_STOPPED + " (stopped)");
}

TEST(Job, ItsVerdictRuleIsItsWorksOwn) {
  Job job(Tool{"yt-dlp", "UTF-8"}, format_listing_job("https://a/x"),
          std::make_shared<JobStop>());
  // The rule takes an exit code and a count of rows shown.
  EXPECT_EQ(job.verdict_rule()(-1, 0).text, format_listing_verdict(-1, 0).text);
  EXPECT_EQ(job.verdict_rule()(0, 3).text, format_listing_verdict(0, 3).text);
}

TEST(Job, AStoppedVerdictIsMadeInOnePlaceFromTheJobsStoppedText) {
  const ToolJob download = download_job("https://a/x", "best", "/tmp", "/tmp/t");
  const Verdict stopped = job_verdict(download, 1, 0, true);
  EXPECT_EQ(stopped.text, DOWNLOAD_STOPPED);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_FALSE(stopped.success);
  // Exit code 1 and row count 0 are as above, so the last argument alone turns the stopped text
  // into the download's own.
  const Verdict own = job_verdict(download, 1, 0, false);
  EXPECT_EQ(own.text, download_verdict(1, "/tmp").text);
  EXPECT_FALSE(own.stopped);
}

}  // namespace
}  // namespace brelquin
