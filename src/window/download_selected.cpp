// "Download Selected": the chosen row's format, Mode and Force English Audio
// become a yt-dlp format selector; the file lands in the Save-to folder.
#include "address/url_extract.h"
#include "jobs/format_selector.h"
#include "jobs/job.h"
#include "jobs/yt_dlp_jobs.h"
#include "window/ririv_ido.h"

namespace brelquin {

using tk::Obj;

std::string RIRIV_IDO::build_format_selector(std::optional<std::string_view> chosen_id,
                                             std::string_view site_mode_value,
                                             bool prefer_non_opus) const {
  int force = 0;
  const Obj value = tk_.get_var(tk_var::force_english);
  // The null interpreter keeps Tcl from leaving an error message behind; a value that is no
  // boolean counts as off.
  if (Tcl_GetBooleanFromObj(nullptr, value.get(), &force) != TCL_OK) force = 0;
  // The qualified name is needed: unqualified, it would find this member, which hides the free
  // function of the same name.
  return brelquin::build_format_selector(chosen_id, site_mode_value, force != 0, prefer_non_opus);
}

void RIRIV_IDO::download_selected() {
  const std::string url = extract_first_url(tk_.call({widget::url_entry, "get"}).str());
  if (url.empty()) {
    warn_invalid_url();
    return;
  }
  // With no entry selected this is empty, and goes on as a present but empty ID, not as nullopt.
  const std::string chosen_id = formats_.selected_id();
  const std::string fmt = build_format_selector(chosen_id, variable_value(tk_var::site_mode));
  const std::string out_dir = target_folder();
  const std::string out_tpl = output_template(out_dir);
  pane_.clear();
  _start_spinner("Downloading\u2026");
  // Also creates the target folder if need be, ahead of the job that saves there.
  update_footer();
  start_job(download_job(url, fmt, out_dir, out_tpl), _run_download);
}

void RIRIV_IDO::_run_download(Job& job, JobReport& report) { job.run(report); }

}  // namespace brelquin
