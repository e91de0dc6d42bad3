// "Update yt-dlp": yt-dlp replaces itself; its output streams into the pane.
#include "jobs/yt_dlp_jobs.h"
#include "window/ririv_ido.h"
#include "window/window_job_report.h"

namespace brelquin {

void RIRIV_IDO::update_ytdlp() {
  tk_.call({widget::log_box, "delete", "1.0", "end"});
  _start_spinner("Updating yt-dlp\u2026");
  start_job([tool = tool()](WindowJobReport& report) { _run_update_ytdlp(report, tool); },
            update_job().verdict);
}

void RIRIV_IDO::_run_update_ytdlp(WindowJobReport& report, const Tool& tool) {
  run_tool_job(tool, update_job(), report, report.stop());
}

}  // namespace brelquin
