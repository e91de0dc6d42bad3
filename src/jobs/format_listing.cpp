// "Get Formats": yt-dlp's format table becomes the format list; every other
// line of its output goes to the pane.
#include "input/url_extract.h"
#include "jobs/format_table_reader.h"
#include "jobs/tool_job.h"
#include "window/riri_vido.h"

#include <memory>

namespace brelquin {

using tk::Obj;

void RIRIV_IDO::warn_invalid_url() const {
  tk_.call({"tk_messageBox", "-icon", "warning", "-type", "ok", "-title", "Invalid URL",
            "-message", "Please paste a valid video URL."});
}

// Empties the list, its rows and the pane before the job starts, so that nothing of an earlier
// address remains beside the new results.
void RIRIV_IDO::get_formats() {
  const std::string url = extract_first_url(tk_.call({Obj::text(url_entry), "get"}).str());
  if (url.empty()) {
    warn_invalid_url();
    return;
  }
  tk_.call({Obj::text(fmt_list), "delete", "0", "end"});
  // Cleared together with the list: download_selected looks a selected line up in these rows, and
  // the verdict below counts them.
  _fmt_rows.clear();
  tk_.call({Obj::text(log_box), "delete", "1.0", "end"});
  _log_append_line("Running:\n " + constants_.YT_DLP + " --no-color -F \"" + url + "\"");
  _start_spinner("Fetching formats\u2026");
  _run_in_thread([context = job_context(), url] { _run_get_formats(context, url); });
}

void RIRIV_IDO::_run_get_formats(const JobContext& context, const std::string& url) {
  // The reader remembers between lines whether the table has begun. Sharing it keeps it alive
  // after this function's own pointer is gone, and copies of the callback go on with the same
  // state.
  auto reader = std::make_shared<FormatTableReader>();
  ToolJob job;
  // Colour codes would become part of the first word, which is taken as the format ID.
  job.args = {"--no-color", "-F", url};
  job.on_line = [reader](std::string line, UpdateBatch& batch) {
    // The result holds its own copy of the ID, so the line can be moved away afterwards. Lines
    // marked drop, such as the table's header and rules, reach neither the pane nor the list.
    FormatTableReader::Result result = reader->read(line);
    if (result.action == FormatTableReader::Action::show) batch.add_pane_line(std::move(line));
    else if (result.action == FormatTableReader::Action::row)
      batch.add_row(std::move(result.fmt_id), std::move(line));
  };
  job.verdict = [](const RIRIV_IDO& window, int rc) {
    if (rc != 0) return Verdict{"Failed to fetch formats \u2014 see output above.", COLOR_ERROR};
    // An exit code of 0 is not enough: a run that left no rows is reported as an error too.
    if (window._fmt_rows.empty())
      return Verdict{"No formats found \u2014 see output above.", COLOR_ERROR};
    return Verdict{"Formats loaded \u2014 " + std::to_string(window._fmt_rows.size()) +
                       " option(s) found.",
                   COLOR_OK};
  };
  run_tool_job(context, std::move(job));
}

}  // namespace brelquin
