// The skeleton every yt-dlp run shares: start the child, stream its merged
// output line by line to the job's report, show its exit status and verdict.
// run_tool_job runs on a job thread and knows nothing of the window.
#pragma once

#include "jobs/job_report.h"
#include "jobs/output_batch.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brelquin {

// The yt-dlp every job runs, fixed at start-up.
struct Tool {
  std::string path;      // the executable (a bare name is looked up in the child's PATH)
  std::string encoding;  // the encoding its output is decoded from
};

struct ToolJob {
  std::vector<std::string> args;          // after the executable
  std::optional<std::string> first_line;  // shown before the child starts
  // Turns one line of output into updates; by default a pane line.
  std::function<void(std::string line, OutputBatch& batch)> on_line;
  VerdictRule verdict;
};

// Runs `job` to its end on the calling (job) thread. The child is always
// reaped before this returns or throws; a child whose output is no longer
// shown is first read to its end unseen, so it never blocks on a full pipe.
void run_tool_job(const Tool& tool, ToolJob job, JobReport& report);

// "[Exit code: N]" for exit status `rc`.
std::string exit_status_line(int rc);

}  // namespace brelquin
