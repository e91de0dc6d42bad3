#include "jobs/yt_dlp_jobs.h"

#include "jobs/download_outcome.h"
#include "jobs/download_progress.h"
#include "jobs/downloaded_file.h"
#include "jobs/format_table_reader.h"
#include "jobs/packaged_yt_dlp.h"
#include "text/path_join.h"

#include <memory>
#include <optional>

namespace brelquin {
namespace {

// An address naming a video and the list it is in ("watch?v=...&list=...",
// every link copied from a playlist or a mix) means that video, not every
// item of the list; an address naming only a list is still the list.
constexpr const char* NO_PLAYLIST = "--no-playlist";

}  // namespace

ToolJob format_listing_job(const std::string& url) {
  // One reader per job: its table state belongs to this run's output only.
  auto reader = std::make_shared<FormatTableReader>();
  ToolJob job;
  job.args = {"--no-color", NO_PLAYLIST, "-F", url};
  job.on_line = [reader](std::string line, OutputBatch& batch) {
    FormatTableReader::Result result = reader->read(line);
    if (result.action == FormatTableReader::Action::show) batch.add_pane_line(std::move(line));
    else if (result.action == FormatTableReader::Action::row)
      batch.add_row(std::move(result.fmt_id), std::move(line));
  };
  job.verdict = [url](int rc, std::size_t listed_rows) {
    Verdict verdict = format_listing_verdict(rc, listed_rows);
    verdict.address = url;
    return verdict;
  };
  return job;
}

std::string format_listing_command_line(const std::string& yt_dlp, const std::string& url) {
  return "Running:\n " + yt_dlp + " --no-color " + NO_PLAYLIST + " -F \"" + url + "\"";
}

Verdict format_listing_verdict(int rc, std::size_t listed_rows) {
  // The status outranks the rows: status 1 with 5 rows listed is still a failure, and status 0
  // with none is one too.
  if (rc != 0) return {"Failed to fetch formats \u2014 see output above.", false};
  if (listed_rows == 0) return {"No formats found \u2014 see output above.", false};
  return {"Formats loaded \u2014 " + std::to_string(listed_rows) + " option(s) found.", true};
}

ToolJob download_job(const std::string& url, const std::string& fmt, const std::string& out_dir,
                     const std::string& out_tpl) {
  ToolJob job;
  job.args = {NO_PLAYLIST, "-f", fmt, "-o", out_tpl, url};
  job.first_line = "Downloading with format: " + fmt;
  job.percent = download_percent;
  // The last file yt-dlp named, and whether it fetched anything. Written by
  // the line handler on the job thread; the verdict is worked out after the
  // last line, while the job waits for it to be shown.
  auto file = std::make_shared<std::string>();
  auto outcome = std::make_shared<DownloadOutcome>();
  job.on_line = [file, outcome](std::string line, OutputBatch& batch) {
    if (std::optional<std::string> named = downloaded_file(line)) *file = std::move(*named);
    outcome->read(line);
    batch.add_pane_line(std::move(line));
  };
  job.verdict = [url, out_dir, file, outcome](int rc, std::size_t) {
    Verdict verdict = download_verdict(rc, out_dir, outcome->nothing_fetched());
    verdict.address = url;
    verdict.folder = out_dir;
    // The file that is there, whether fetched now or found.
    if (!verdict.failed()) verdict.file = *file;
    return verdict;
  };
  job.stopped_text = DOWNLOAD_STOPPED;
  return job;
}

std::string output_template(const std::string& out_dir) {
  return join_path(out_dir, "%(title)s.%(ext)s");
}

Verdict download_verdict(int rc, const std::string& out_dir, bool nothing_fetched) {
  if (rc == 0 && nothing_fetched) {
    Verdict verdict{NOTHING_DOWNLOADED + out_dir, false};
    verdict.nothing_done = true;
    return verdict;
  }
  if (rc == 0) return {"Download complete \u2014 saved to: " + out_dir, true};
  return {"Download failed \u2014 see output above.", false};
}

ToolJob update_job(std::string yt_dlp, std::string distribution) {
  ToolJob job;
  job.args = {"-U"};
  // Written by the line handler on the job thread, read after the last line.
  auto said_apt = std::make_shared<bool>(false);
  job.on_line = [said_apt](std::string line, OutputBatch& batch) {
    if (says_installed_via_apt(line)) *said_apt = true;
    batch.add_pane_line(std::move(line));
  };
  // Without the network the package says only that it could not reach it,
  // as if trying again would help: the file itself tells.
  job.closing_line = [said_apt, yt_dlp = std::move(yt_dlp),
                      distribution = std::move(distribution)](int rc) -> std::optional<std::string> {
    if (rc != 0 && (*said_apt || same_file(yt_dlp, distribution))) return UPDATE_HELP;
    return std::nullopt;
  };
  job.verdict = [](int rc, std::size_t) { return update_verdict(rc); };
  return job;
}

Verdict update_verdict(int rc) {
  if (rc == 0) return {"yt-dlp update complete.", true};
  return {"yt-dlp update failed \u2014 see output above.", false};
}

}  // namespace brelquin
