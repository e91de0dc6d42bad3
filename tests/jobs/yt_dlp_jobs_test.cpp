// What each of the three jobs passes to yt-dlp and the verdict it ends
// with, as pure functions.
#include "jobs/yt_dlp_jobs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelquin {
namespace {

using Args = std::vector<std::string>;

TEST(YtDlpJobs, Arguments) {
  EXPECT_EQ(format_listing_job("https://a/x").args, (Args{"--no-color", "--no-playlist", "-F", "https://a/x"}));
  const ToolJob download = download_job("https://a/x", "137+bestaudio", "/h/Videos",
                                        output_template("/h/Videos"));
  EXPECT_EQ(download.args,
            (Args{"--no-playlist", "-f", "137+bestaudio", "-o", "/h/Videos/%(title)s.%(ext)s", "https://a/x"}));
  EXPECT_EQ(download.first_line, "Downloading with format: 137+bestaudio");
  EXPECT_EQ(update_job().args, Args{"-U"});
  EXPECT_EQ(output_template("/"), "/%(title)s.%(ext)s");
  EXPECT_EQ(format_listing_command_line("/usr/bin/yt-dlp", "https://a/x"),
            "Running:\n /usr/bin/yt-dlp --no-color --no-playlist -F \"https://a/x\"");
}

TEST(YtDlpJobs, Verdicts) {
  struct Case {
    Verdict verdict;
    std::string text;
    bool success;
  };
  const Case cases[] = {
      {format_listing_verdict(0, 3), "Formats loaded \u2014 3 option(s) found.", true},
      {format_listing_verdict(0, 0), "No formats found \u2014 see output above.", false},
      {format_listing_verdict(1, 3), "Failed to fetch formats \u2014 see output above.", false},
      {format_listing_verdict(-9, 0), "Failed to fetch formats \u2014 see output above.", false},
      {download_verdict(0, "/h/Desktop"), "Download complete \u2014 saved to: /h/Desktop", true},
      {download_verdict(-1, "/h/Desktop"), "Download failed \u2014 see output above.", false},
      {update_verdict(0), "yt-dlp update complete.", true},
      {update_verdict(100), "yt-dlp update failed \u2014 see output above.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.verdict.text, c.text);
    EXPECT_EQ(c.verdict.success, c.success);
  }
  // The listing's rule counts the rows the list holds when the job ends,
  // whoever put them there.
  EXPECT_EQ(format_listing_job("https://a/x").verdict(0, 5).text,
            "Formats loaded \u2014 5 option(s) found.");
}

// The jobs that work on an address name it with their verdict, for a
// notice read away from the window; the update has none.
TEST(YtDlpJobs, VerdictsNameTheAddress) {
  const std::string url = "https://a/x?v=1&t=[2]";
  EXPECT_EQ(format_listing_job(url).verdict(1, 0).address, url);
  EXPECT_EQ(format_listing_job(url).verdict(0, 2).address, url);
  EXPECT_EQ(download_job(url, "best", "/h/Videos", output_template("/h/Videos")).verdict(1, 0).address,
            url);
  EXPECT_EQ(update_job().verdict(1, 0).address, "");
}

// A successful download's verdict names the last file yt-dlp named, as it
// printed it (the merge comes after its parts); a failed one names none,
// nor do the jobs that download nothing.
TEST(YtDlpJobs, DownloadVerdictNamesTheLastFile) {
  struct Case {
    std::vector<std::string> lines;
    int rc;
    std::string file;
  };
  const Case cases[] = {
      {{"[download] Destination: /v/a [x].f1.mp4", "[download] 100% of 1.00MiB",
        "[download] Destination: /v/a [x].f2.m4a", "[Merger] Merging formats into \"/v/a [x].mp4\"",
        "Deleting original file /v/a [x].f1.mp4 (pass -k to keep)"},
       0, "/v/a [x].mp4"},
      {{"[download] /v/b.mp4 has already been downloaded"}, 0, "/v/b.mp4"},
      {{"[download] Destination: /v/c.mp4", "ERROR: unable to download"}, 1, ""},
      {{"[info] nothing to do"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ToolJob download = download_job("https://a/x", "best", "/v", output_template("/v"));
    OutputBatch batch;
    for (const std::string& line : c.lines) download.on_line(line, batch);
    EXPECT_EQ(download.verdict(c.rc, 0).file, c.file);
  }
  EXPECT_EQ(update_job().verdict(0, 0).file, "");
  ToolJob listing = format_listing_job("https://a/x");
  OutputBatch batch;
  listing.on_line("[download] Destination: /v/d.mp4", batch);
  EXPECT_EQ(listing.verdict(0, 1).file, "");
}

// A download reads yt-dlp's progress lines (the skeleton hands the latest
// percentage on with each batch, see tool_job_test); the other jobs show
// none. Each job has its own stopped verdict.
TEST(YtDlpJobs, OnlyTheDownloadReadsPercentages) {
  const ToolJob download = download_job("https://a/x", "best", "/v", output_template("/v"));
  ASSERT_TRUE(download.percent);
  EXPECT_EQ(download.percent("[download]  99.5% of 1.00MiB"), 99);
  EXPECT_EQ(download.percent("[Merger] Merging formats"), std::nullopt);
  EXPECT_FALSE(format_listing_job("https://a/x").percent);
  EXPECT_FALSE(update_job().percent);

  EXPECT_EQ(download.stopped_text, "Download stopped \u2014 the partial file stays in the folder.");
  EXPECT_EQ(format_listing_job("https://a/x").stopped_text, "Stopped.");
  EXPECT_EQ(update_job().stopped_text, "Stopped.");
}

}  // namespace
}  // namespace brelquin
