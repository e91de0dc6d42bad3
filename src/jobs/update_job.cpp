// "Update yt-dlp": yt-dlp replaces itself; its output streams into the pane.
#include "jobs/tool_job.h"
#include "window/riri_vido.h"

namespace brelquin {

void RIRIV_IDO::update_ytdlp() {
  // Tk counts text lines from 1 and columns from 0, so "1.0" is the very start.
  tk_.call({tk::Obj::text(log_box), "delete", "1.0", "end"});
  _start_spinner("Updating yt-dlp\u2026");
  // The closure owns its context and captures no window pointer, so the job's thread does not
  // depend on this call's locals.
  _run_in_thread([context = job_context()] { _run_update_ytdlp(context); });
}

void RIRIV_IDO::_run_update_ytdlp(const JobContext& context) {
  ToolJob job;
  job.args = {"-U"};
  job.verdict = [](const RIRIV_IDO&, int rc) {
    if (rc == 0) return Verdict{"yt-dlp update complete.", COLOR_OK};
    return Verdict{"yt-dlp update failed \u2014 see output above.", COLOR_ERROR};
  };
  run_tool_job(context, std::move(job));
}

}  // namespace brelquin
