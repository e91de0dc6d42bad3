// The skeleton every yt-dlp run shares: start the child, stream its merged
// output line by line to the job's report, show its exit status and verdict.
// run_tool_job runs on a job thread and knows nothing of the window.
#pragma once

#include "jobs/job_report.h"
#include "jobs/job_stop.h"
#include "jobs/output_batch.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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
  // The progress percentage a line shows, if any; looked at for every
  // line and for the line still being written, whose percentage is handed
  // on at once. Unset: the job shows no progress.
  std::function<std::optional<int>(std::string_view line)> percent;
  VerdictRule verdict;
  // The status line's text when the user stopped the job.
  std::string stopped_text = "Stopped.";
  // A line of the program's own for the pane after the exit status, given
  // it, when the user did not stop the job; unset or nothing: none.
  std::function<std::optional<std::string>(int rc)> closing_line;
};

// The verdict `job` ends with for exit status `rc` (-1 when the run failed)
// and `listed_rows` format rows: its own rule's, or, when the user's stop
// ended it (`stopped`), its stopped_text in the neutral colour.
Verdict job_verdict(const ToolJob& job, int rc, std::size_t listed_rows, bool stopped);

// Runs `job` to its end on the calling (job) thread, stopped through `stop`
// when the user asks. The child is always reaped before this returns or
// throws; a child whose output is no longer shown is first read to its end
// unseen, so it never blocks on a full pipe.
//
// A stop ends the run within the stop's kill_after plus its grace (6.5 s;
// up to 50 ms more where the kernel gives no pidfd), whatever the child
// and its descendants do: the child and its group get SIGINT, SIGTERM and
// SIGKILL in turn, and once the child is gone and the grace has passed,
// the output is no longer waited for: what is left of the group gets
// SIGKILL at once and our end of the pipe is closed. A descendant that
// left the group (setsid) and still holds the pipe runs on on its own, and
// gets EPIPE (or SIGPIPE) when it next writes.
//
// A run that fails while its child still runs (output it cannot decode)
// stops the child the same way, reaps it and says so in the pane
// (STOPPED_AFTER_FAILURE_LINE) before its failure verdict.
//
// Every run ends in exactly one verdict while the report takes updates. A
// stopped job ends with its stopped_text (and a pane line saying so after
// the exit status) when a signal of the stop reached its child while the
// child still ran, and the child then ended with a status other than 0; a
// child that had ended by itself, or ends with 0 all the same, and a run
// that fails (no child, undecodable output) keep their own verdict.
void run_tool_job(const Tool& tool, ToolJob job, JobReport& report, JobStop& stop);
// The same, for a job nobody can stop.
void run_tool_job(const Tool& tool, ToolJob job, JobReport& report);

// "[Exit code: N]" for exit status `rc`.
std::string exit_status_line(int rc);

// The pane's last line of a job the user stopped.
inline constexpr const char* STOPPED_LINE = "Stopped by the user.";
// The pane's line, after the "Error: " line, when a job failed while its
// child still ran and the job stopped it.
inline constexpr const char* STOPPED_AFTER_FAILURE_LINE =
    "yt-dlp was still running, so it was stopped.";

}  // namespace brelquin
