// "Update yt-dlp": yt-dlp replaces itself; its output streams into the pane,
// and when the distribution's package fails to, a line says what helps.
#include "jobs/job.h"
#include "jobs/yt_dlp_jobs.h"
#include "window/ririv_ido.h"

namespace brelquin {

void RIRIV_IDO::update_ytdlp() {
  pane_.clear();
  _start_spinner("Updating yt-dlp\u2026");
  start_job(update_job(constants_.YT_DLP, constants_.DISTRIBUTION_YT_DLP), _run_update_ytdlp);
}

void RIRIV_IDO::_run_update_ytdlp(Job& job, JobReport& report) { job.run(report); }

}  // namespace brelquin
