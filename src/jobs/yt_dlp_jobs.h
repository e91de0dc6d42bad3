// The three yt-dlp jobs: what each passes to yt-dlp, what it does with the
// output and the verdict it ends with. Pure: no thread, no window.
#pragma once

#include "jobs/packaged_yt_dlp.h"
#include "jobs/tool_job.h"

#include <cstddef>
#include <string>

namespace brelquin {

// "Get Formats": "--no-color --no-playlist -F <url>"; the format table
// becomes rows, every other line goes to the pane. The verdicts of this job
// and the download name their address.
ToolJob format_listing_job(const std::string& url);
// What the pane shows before a listing starts: "Running:", then the command
// (the address in double quotes, for the eye only: no shell is involved).
std::string format_listing_command_line(const std::string& yt_dlp, const std::string& url);
Verdict format_listing_verdict(int rc, std::size_t listed_rows);

// "Download Selected": "--no-playlist -f <fmt> -o <out_tpl> <url>"; every
// line goes to the pane, and a batch carries the percentage of its latest
// progress line (the one still being redrawn included).
ToolJob download_job(const std::string& url, const std::string& fmt, const std::string& out_dir,
                     const std::string& out_tpl);
// yt-dlp's output template for a download into `out_dir`.
std::string output_template(const std::string& out_dir);
// `nothing_fetched`: yt-dlp found its file already in `out_dir` and fetched
// nothing (see DownloadOutcome).
Verdict download_verdict(int rc, const std::string& out_dir, bool nothing_fetched = false);
// A download that found its file already there, before the folder: the
// template names files by title alone, so this is also what a second
// format of the same video ends with.
inline constexpr const char* NOTHING_DOWNLOADED =
    "Nothing downloaded \u2014 a file of the same name is already in: ";
// A stopped download's status line: yt-dlp keeps what it fetched as a
// ".part" file, and the same download started again continues it.
inline constexpr const char* DOWNLOAD_STOPPED =
    "Download stopped \u2014 the partial file stays in the folder.";

// "Update yt-dlp": "-U", run by `yt_dlp`. When the update fails and that
// is the distribution's package (the file `distribution`, or a copy that
// says apt installed it), which cannot update itself, the pane's last line
// is UPDATE_HELP.
ToolJob update_job(std::string yt_dlp = {}, std::string distribution = DISTRIBUTION_YT_DLP);
inline constexpr const char* UPDATE_HELP =
    "This yt-dlp is the distribution's package, which cannot update itself. For one that can, "
    "put yt-dlp's own build for Linux, yt-dlp_linux "
    "(https://github.com/yt-dlp/yt-dlp/releases/latest/download/yt-dlp_linux), at "
    "/usr/local/bin/yt-dlp_linux, where this program looks first (its README shows how, under "
    "\"When listings or downloads fail\"), then start the program again.";
Verdict update_verdict(int rc);

}  // namespace brelquin
