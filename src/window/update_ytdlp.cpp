// "Update yt-dlp": yt-dlp replaces itself; its output streams into the pane,
// and when the distribution's package fails to, a line says what helps.
#include "jobs/yt_dlp_jobs.h"
#include "window/ririv_ido.h"
#include "window/window_job_report.h"

namespace brelquin {

void RIRIV_IDO::update_ytdlp() {
  tk_.call({widget::log_box, "delete", "1.0", "end"});
  _start_spinner("Updating yt-dlp\u2026");
  start_job([tool = tool(), distribution = constants_.DISTRIBUTION_YT_DLP](WindowJobReport& report) {
    _run_update_ytdlp(report, tool, distribution);
  }, update_job().verdict);
}

void RIRIV_IDO::_run_update_ytdlp(WindowJobReport& report, const Tool& tool,
                                  const std::string& distribution) {
  run_tool_job(tool, update_job(tool.path, distribution), report, report.stop());
}

}  // namespace brelquin
