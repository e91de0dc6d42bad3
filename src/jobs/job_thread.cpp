// Job threads: detached, never joined, and never allowed to take the
// program down with them.
#include "jobs/tool_job.h"
#include "window/riri_vido.h"

#include <cstdio>
#include <exception>
#include <thread>

namespace brelquin {

void RIRIV_IDO::_run_in_thread(std::function<void()> func) {
  std::thread([func = std::move(func)] {
    try {
      func();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "brelquin: a job ended unexpectedly: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "brelquin: a job ended unexpectedly\n");
    }
  }).detach();
}

JobContext RIRIV_IDO::job_context() {
  return JobContext{pump_->channel(), constants_.YT_DLP, constants_.OUTPUT_ENCODING, this};
}

}  // namespace brelquin
