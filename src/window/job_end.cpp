// A job's end, as the user meets it: the verdict in the status line, the
// taskbar button following the jobs still running, and a desktop notice and
// an urgent taskbar button when the user looks elsewhere. The notice leads
// back: a click on it brings the window to the front, and a download's
// offers to show its file (only one inside its Save to folder) or the folder
// in the file manager.
#include "window/ririv_ido.h"

namespace brelquin {

void RIRIV_IDO::_finish_job(RunningJobs::Id job, int rc, const VerdictRule& rule) {
  const Verdict verdict = rule(rc, _fmt_rows().size());
  // Counted first: a status line the toolkit refuses must not leave the
  // taskbar button pulsing, or Stop showing, for a job that is over.
  jobs_.ended(job);
  job_row_.refresh();
  if (jobs_.empty()) job_row_.remove();
  _show_verdict(verdict);
  // The user who stopped it knows.
  if (!verdict.stopped) notices_.notify_if_unseen(verdict);
}

}  // namespace brelquin
