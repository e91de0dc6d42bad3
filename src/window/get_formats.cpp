// "Get Formats": the address from the entry, then a listing job whose
// format table fills the format list.
#include "input/edit_actions.h"
#include "address/url_extract.h"
#include "jobs/job.h"
#include "jobs/yt_dlp_jobs.h"
#include "window/ririv_ido.h"

namespace brelquin {

using tk::Obj;

void RIRIV_IDO::warn_invalid_url() const {
  tk_.call({"tk_messageBox", "-icon", "warning", "-type", "ok", "-title", "Invalid URL",
            "-message", "Please paste a valid video URL."});
  // Back to the address, all of it selected, ready to be pasted over.
  tk_.call({"focus", widget::url_entry});
  select_all_in_entry(tk_, widget::url_entry);
}

void RIRIV_IDO::get_formats() {
  const std::string url = extract_first_url(tk_.call({widget::url_entry, "get"}).str());
  if (url.empty()) {
    warn_invalid_url();
    return;
  }
  formats_.clear();
  pane_.clear();
  _log_append_line(format_listing_command_line(constants_.YT_DLP, url));
  _start_spinner("Fetching formats\u2026");
  start_job(format_listing_job(url), _run_get_formats);
}

void RIRIV_IDO::_run_get_formats(Job& job, JobReport& report) { job.run(report); }

}  // namespace brelquin
