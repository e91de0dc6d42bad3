// What each of the three jobs passes to yt-dlp and the verdict it ends
// with, as pure functions.
#include "jobs/yt_dlp_jobs.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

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

// A download whose file yt-dlp found already there, fetching nothing, ends
// neither green nor red: its verdict says so and names the folder (and the
// file, for the notice). One that fetched anything, another item of a list
// or only the subtitles, is complete as ever; a failure stays a failure.
TEST(YtDlpJobs, ADownloadThatFetchedNothingSaysTheFileWasAlreadyThere) {
  const std::string already = NOTHING_DOWNLOADED + std::string("/v");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int rc;
    std::string text;
    bool success;
    bool nothing_done;
    std::string file;
  };
  const Case cases[] = {
      {"a second format of the same video",
       {"[info] master: Downloading 1 format(s): 1600", "[download] /v/master.mp4 has already been downloaded",
        "[download] 100% of  194.95KiB"},
       0, already, false, true, "/v/master.mp4"},
      {"a merge already made",
       {"[info] x: Downloading 1 format(s): 137+140", "[download] /v/a [x].mp4 has already been downloaded"},
       0, already, false, true, "/v/a [x].mp4"},
      {"a name yt-dlp cannot print", {"[download] The file has already been downloaded"}, 0, already,
       false, true, ""},
      {"every item of a list already there",
       {"[download] /v/one.mp4 has already been downloaded", "[download] /v/two.mp4 has already been downloaded"},
       0, already, false, true, "/v/two.mp4"},
      {"one item of a list fetched",
       {"[download] /v/one.mp4 has already been downloaded", "[download] Destination: /v/two.mp4",
        "[download] 100% of 1.00MiB"},
       0, "Download complete \u2014 saved to: /v", true, false, "/v/two.mp4"},
      {"the subtitles fetched beside a video already there",
       {"[download] Destination: /v/a.en.vtt", "[download] /v/a.mp4 has already been downloaded"},
       0, "Download complete \u2014 saved to: /v", true, false, "/v/a.mp4"},
      {"already there, then an error",
       {"[download] /v/a.mp4 has already been downloaded", "ERROR: Postprocessing: Conversion failed!"},
       1, "Download failed \u2014 see output above.", false, false, ""},
      {"a line that only looks like it", {"[info] /v/a.mp4 has already been downloaded"}, 0,
       "Download complete \u2014 saved to: /v", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolJob download = download_job("https://a/x", "best", "/v", output_template("/v"));
    OutputBatch batch;
    for (const std::string& line : c.lines) download.on_line(line, batch);
    const Verdict verdict = download.verdict(c.rc, 0);
    EXPECT_EQ(verdict.text, c.text);
    EXPECT_EQ(verdict.success, c.success);
    EXPECT_EQ(verdict.nothing_done, c.nothing_done);
    EXPECT_EQ(verdict.failed(), !c.success && !c.nothing_done);
    EXPECT_EQ(verdict.file, c.file);
    EXPECT_EQ(verdict.address, "https://a/x");
    // Every line still goes to the pane.
    ASSERT_EQ(batch.groups().size(), 1u);
    EXPECT_EQ(batch.groups()[0].texts, c.lines);
  }
  EXPECT_EQ(already, "Nothing downloaded \u2014 a file of the same name is already in: /v");
}

// A failed update ends with a line of help when the yt-dlp that ran is the
// distribution's package: the package's file itself (or a link to it), or
// a copy that said apt installed it. Nothing otherwise, nor on success, nor
// for the other jobs.
TEST(YtDlpJobs, AFailedUpdateOfTheDistributionsPackageEndsWithHelp) {
  TempDir temp;
  const std::string packaged = temp.write_script("usr/bin/yt-dlp", "exit 100\n");
  const std::string own_build = temp.write_script("usr/local/bin/yt-dlp_linux", "exit 100\n");
  const std::string apt =
      "ERROR: As yt-dlp has been installed via apt, you should use that to update.  If you're on "
      "a stable release, also check backports.";
  struct Case {
    const char* name;
    std::string yt_dlp;
    std::vector<std::string> lines;
    int rc;
    bool help;
  };
  const Case cases[] = {
      {"the package, offline", packaged, {"ERROR: Unable to obtain version info; Please try again later"}, 100, true},
      {"the package, told by apt", packaged, {"Available version: stable@2025.12.08", apt}, 100, true},
      {"the package, killed", packaged, {}, -9, true},
      {"the package, up to date", packaged, {"yt-dlp is up to date (stable@2023.03.04)"}, 0, false},
      {"its own build, offline", own_build, {"ERROR: Unable to obtain version info"}, 100, false},
      {"its own build in a folder it may not write",
       own_build, {"ERROR: Unable to write to /usr/local/bin/yt-dlp_linux; Try running as administrator"}, 100, false},
      {"a copy elsewhere that apt installed", own_build, {apt}, 100, true},
      {"a copy elsewhere that apt installed, up to date", own_build, {apt}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolJob update = update_job(c.yt_dlp, packaged);
    OutputBatch batch;
    for (const std::string& line : c.lines) update.on_line(line, batch);
    ASSERT_TRUE(update.closing_line);
    EXPECT_EQ(update.closing_line(c.rc), c.help ? std::optional<std::string>(UPDATE_HELP) : std::nullopt);
    EXPECT_EQ(update.verdict(c.rc, 0).text,
              c.rc == 0 ? "yt-dlp update complete." : "yt-dlp update failed \u2014 see output above.");
  }
  const std::string help = UPDATE_HELP;
  EXPECT_NE(help.find("yt-dlp_linux"), std::string::npos);
  EXPECT_NE(help.find("/usr/local/bin/yt-dlp_linux"), std::string::npos);
  EXPECT_EQ(help.find('\n'), std::string::npos);
  EXPECT_FALSE(format_listing_job("https://a/x").closing_line);
  EXPECT_FALSE(download_job("https://a/x", "best", "/v", output_template("/v")).closing_line);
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
