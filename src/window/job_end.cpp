// A job's end, as the user meets it: the verdict in the status line, the
// taskbar button following the jobs still running, and a desktop notice and
// an urgent taskbar button when the user looks elsewhere. The notice leads
// back: a click on it brings the window to the front, and a download's
// offers to show its file (only one inside its Save to folder) or the folder
// in the file manager.
#include "desktop/desktop_notifier.h"
#include "desktop/file_in_folder.h"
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
  if (!verdict.stopped) notify_if_unseen(verdict);
}

bool RIRIV_IDO::unseen() const {
  return tk_.call({"wm", "state", "."}).str() == "iconic" || tk_.call({"focus"}).str().empty();
}

void RIRIV_IDO::notify_if_unseen(const Verdict& verdict) {
  if (!unseen()) return;
  ask_for_attention();
  // Away from the window "see output above" says little: a failure names
  // what it failed on.
  std::string body = tk_.call({widget::status_lbl, "cget", "-text"}).str();
  if (verdict.failed() && !verdict.address.empty()) body += "\n" + verdict.address;
  // A download names its file too, when it lies in the folder the verdict
  // already names: yt-dlp prints the name as a page title made it, and
  // that may point anywhere.
  std::string file;
  std::string folder;
  if (!verdict.failed() && !verdict.folder.empty()) {
    folder = verdict.folder;
    file = file_in_folder(verdict.file, folder).value_or("");
  }
  if (!file.empty()) body += "\n" + file.substr(file.rfind('/') + 1);
  send_desktop_notice(DesktopNotice{"Brelquin", std::move(body), THEME_ICON_NAME, verdict.failed(),
                                    std::move(file), bring_to_front_from_elsewhere(),
                                    std::move(folder)});
}

}  // namespace brelquin
