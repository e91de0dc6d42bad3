// The skeleton every yt-dlp run shares: start the child, stream its merged
// output line by line into the window, report its exit status and verdict.
// run_tool_job runs on a job thread; every window update goes through the UI
// channel and is applied before the job reads on.
#pragma once

#include "tk/ui_channel.h"
#include "window/update_batch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brelquin {

class RIRIV_IDO;

struct Verdict {
  std::string text;
  const char* color;
};

// What a job thread may know: copies made on the UI thread, plus the window,
// which it touches only inside work handed to the UI channel.
struct JobContext {
  std::shared_ptr<tk::UiChannel> ui;
  std::string yt_dlp;
  std::string encoding;
  RIRIV_IDO* window;
};

struct ToolJob {
  std::vector<std::string> args;          // after the executable
  std::optional<std::string> first_line;  // shown before the child starts
  // Turns one line of output into window updates; by default a pane line.
  std::function<void(std::string line, UpdateBatch& batch)> on_line;
  // The verdict for exit status `rc`, worked out on the UI thread.
  std::function<Verdict(const RIRIV_IDO& window, int rc)> verdict;
};

// Runs `job` to its end on the calling (job) thread.
void run_tool_job(const JobContext& context, ToolJob job);

// "[Exit code: N]" for exit status `rc`.
std::string exit_status_line(int rc);

}  // namespace brelquin
