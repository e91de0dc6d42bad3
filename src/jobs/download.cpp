// "Download Selected": the chosen row's format, Mode and Force English Audio
// become a yt-dlp format selector; the file lands in the Save-to folder.
#include "input/url_extract.h"
#include "jobs/format_selector.h"
#include "jobs/tool_job.h"
#include "window/riri_vido.h"

namespace brelquin {

using tk::Obj;

// Adds the window's force_english setting to the arguments and leaves the choice to the free
// function of the same name.
std::string RIRIV_IDO::build_format_selector(std::optional<std::string_view> chosen_id,
                                             std::string_view site_mode_value,
                                             bool prefer_non_opus) const {
  int force = 0;
  const Obj value = tk_.get_var(force_english.c_str());
  // A value Tcl cannot read as a boolean counts as off; with no interpreter passed, the failed
  // conversion leaves no error message behind.
  if (Tcl_GetBooleanFromObj(nullptr, value.get(), &force) != TCL_OK) force = 0;
  return brelquin::build_format_selector(chosen_id, site_mode_value, force != 0, prefer_non_opus);
}

void RIRIV_IDO::download_selected() {
  const std::string url = extract_first_url(tk_.call({Obj::text(url_entry), "get"}).str());
  if (url.empty()) {
    warn_invalid_url();
    return;
  }
  // Stays empty when no row is selected, which makes the selector "best".
  std::string chosen_id;
  const Obj selection = tk_.call({Obj::text(fmt_list), "curselection"});
  Tcl_Obj* first = nullptr;
  // For an empty list Tcl returns TCL_OK and sets the element to null, so both are tested.
  if (Tcl_ListObjIndex(nullptr, selection.get(), 0, &first) == TCL_OK && first) {
    const std::string text = tk_.call({Obj::text(fmt_list), "get", Obj(first)}).str();
    // The row is found by its text, not its index; of two identical lines the first one's ID is
    // taken.
    for (const FormatRow& row : _fmt_rows) {
      if (row.line == text) {
        chosen_id = row.fmt_id;
        break;
      }
    }
  }
  const std::string fmt = build_format_selector(chosen_id, variable_value(site_mode));
  const std::string out_dir = target_folder();
  // The slash is added only where it lacks: "/a" and "/a/" both give "/a/%(title)s.%(ext)s", whose
  // fields yt-dlp fills in.
  const std::string out_tpl =
      (out_dir.ends_with('/') ? out_dir : out_dir + "/") + "%(title)s.%(ext)s";
  tk_.call({Obj::text(log_box), "delete", "1.0", "end"});
  _start_spinner("Downloading\u2026");
  update_footer();
  // Widgets and variables are read before this point; the job gets copies and does not capture the
  // window.
  _run_in_thread([context = job_context(), url, fmt, out_dir, out_tpl] {
    _run_download(context, url, fmt, out_dir, out_tpl);
  });
}

void RIRIV_IDO::_run_download(const JobContext& context, const std::string& url,
                              const std::string& fmt, const std::string& out_dir,
                              const std::string& out_tpl) {
  ToolJob job;
  job.args = {"-f", fmt, "-o", out_tpl, url};
  job.first_line = "Downloading with format: " + fmt;
  job.verdict = [out_dir](const RIRIV_IDO&, int rc) {
    if (rc == 0) return Verdict{"Download complete \u2014 saved to: " + out_dir, COLOR_OK};
    return Verdict{"Download failed \u2014 see output above.", COLOR_ERROR};
  };
  run_tool_job(context, std::move(job));
}

}  // namespace brelquin
