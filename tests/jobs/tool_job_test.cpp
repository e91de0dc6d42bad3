// The job skeleton run with no window and no toolkit: a recorder stands in
// for the window, fake yt-dlp scripts for yt-dlp.
#include "jobs/tool_job.h"
#include "jobs/yt_dlp_jobs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "jobs/recording_report.h"
#include "support/temp_dir.h"

namespace brelquin {
namespace {

// Each test has its own temporary folder for the fake program and the files it writes.
// run_tool_job returns only when the job is over, so a test can check the recorder and the child's
// process id right after it.
class ToolJobTest : public ::testing::Test {
 protected:
  // A fake yt-dlp: a /bin/sh script with `body` that notes its process id.
  Tool fake(const std::string& body) {
    // The process id is written before anything in the body runs, so the pid file also tells
    // whether the script was started at all. The script finds the folder from its own path, $0.
    return Tool{temp.write_script("yt-dlp", "echo $$ > \"$(dirname \"$0\")/pid\"\n" + body),
                "UTF-8"};
  }
  pid_t fake_pid() const {
    std::ifstream in(temp.file("pid"));
    pid_t pid = -1;
    in >> pid;
    return pid;
  }
  // True once `pid` is neither running nor a zombie of ours.
  static bool reaped(pid_t pid) {
    // With WNOHANG, waitpid gives 0 for a child still running and the id for a zombie; both make
    // this false. Only -1 with ECHILD means that it is no longer our child, and the /proc check
    // then confirms that the process is gone.
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD &&
           !std::filesystem::exists("/proc/" + std::to_string(pid));
  }

  TempDir temp;
};

TEST_F(ToolJobTest, UpdateShowsEachLineTheExitLineAndTheVerdict) {
  RecordingReport report;
  // Both "\r\n" and a lone "\r" end a line, which gives a and b. The c has no line end, so the
  // warning from stderr joins it as "cwarn": the two streams are read as one.
  run_tool_job(fake("printf 'a\\r\\nb\\rc'\nprintf 'warn\\n' >&2\nexit 1\n"), update_job(), report);
  EXPECT_EQ(report.shown(),
            (std::vector<std::string>{"pane a", "pane b", "pane cwarn", "line \n[Exit code: 1]",
                                      "verdict yt-dlp update failed \u2014 see output above. (failed)"}));
}

// The distribution's yt-dlp, which cannot update itself, fails: after its
// own lines and the exit status comes the line that says what helps; the
// verdict stays. Another yt-dlp failing, or this one succeeding, gets none.
TEST_F(ToolJobTest, AFailedUpdateOfTheDistributionsYtDlpEndsWithHelp) {
  const std::string offline =
      "ERROR: Unable to obtain version info; Please try again later or visit  "
      "https://github.com/yt-dlp/yt-dlp/releases/latest";
  const Tool packaged = fake("echo '" + offline + "'\nexit 100\n");
  RecordingReport report;
  run_tool_job(packaged, update_job(packaged.path, packaged.path), report);
  EXPECT_EQ(report.shown(),
            (std::vector<std::string>{"pane " + offline, "line \n[Exit code: 100]",
                                      std::string("line ") + UPDATE_HELP,
                                      "verdict yt-dlp update failed \u2014 see output above. (failed)"}));

  RecordingReport other;
  run_tool_job(packaged, update_job(packaged.path, temp.file("usr/bin/yt-dlp")), other);
  EXPECT_EQ(other.shown().size(), 3u);
  EXPECT_EQ(other.shown()[1], "line \n[Exit code: 100]");

  RecordingReport updated;
  const Tool up_to_date = fake("echo 'yt-dlp is up to date (stable@2023.03.04)'\n");
  run_tool_job(up_to_date, update_job(up_to_date.path, up_to_date.path), updated);
  EXPECT_EQ(updated.shown().back(), "verdict yt-dlp update complete. (ok)");
  EXPECT_EQ(updated.shown().size(), 3u);
}

TEST_F(ToolJobTest, ListingTurnsTheTableIntoRows) {
  RecordingReport report;
  // The header and the dashes are dropped, and the empty line ends the table, so "after" goes to
  // the pane again. The 2 in the verdict is the recorder's own count of rows, handed to the
  // verdict rule.
  const std::string listing =
      "printf '[info] Extracting\\n[info] Available formats for x:\\n"
      "ID  EXT\\n---------\\n18  mp4 640x360\\n22  mp4 1280x720\\n\\nafter\\n'\n";
  run_tool_job(fake(listing), format_listing_job("https://example.invalid/x"), report);
  EXPECT_EQ(report.shown(), (std::vector<std::string>{
                              "pane [info] Extracting", "row 18 | 18  mp4 640x360",
                              "row 22 | 22  mp4 1280x720", "pane after", "line \n[Exit code: 0]",
                              "verdict Formats loaded \u2014 2 option(s) found. (ok)"}));
}

TEST_F(ToolJobTest, DownloadShowsItsFirstLineBeforeTheChildStarts) {
  RecordingReport report;
  const Tool tool = fake("echo \"$@\"\n");
  run_tool_job(tool, download_job("https://example.invalid/x", "18", "/out", "/out/t"), report);
  EXPECT_EQ(report.shown(),
            (std::vector<std::string>{"line Downloading with format: 18",
                                      "pane --no-playlist -f 18 -o /out/t https://example.invalid/x",
                                      "line \n[Exit code: 0]",
                                      "verdict Download complete \u2014 saved to: /out (ok)"}));
}

TEST_F(ToolJobTest, AProgramThatCannotStartGivesOneErrorLineAndTheFailedVerdict) {
  RecordingReport report;
  const std::string missing = temp.file("no-such-yt-dlp");
  // No child ran, so there is no exit code line between the error and the verdict.
  run_tool_job(Tool{missing, "UTF-8"}, update_job(), report);
  EXPECT_EQ(report.shown(),
            (std::vector<std::string>{
                "line Error: [Errno 2] No such file or directory: '" + missing + "'",
                "verdict yt-dlp update failed \u2014 see output above. (failed)"}));
}

TEST_F(ToolJobTest, ChildIsDrainedAndReapedWhenTheVerdictCannotBeShown) {
  RecordingReport report(RecordingReport::Then::refuse_verdict);
  // After the stop's SIGINT (ignored) the child writes more than a pipe
  // holds: only a job that reads it all lets the child finish and note it.
  const Tool tool = fake(
      "trap '' INT\nprintf 'ok\\n\\377'\nsleep 0.3\n"
      "head -c 300000 /dev/zero && echo drained > \"$(dirname \"$0\")/drained\"\n");
  EXPECT_THROW(run_tool_job(tool, update_job(), report), std::runtime_error);
  EXPECT_TRUE(reaped(fake_pid())) << fake_pid();
  EXPECT_TRUE(std::filesystem::exists(temp.file("drained")));
  const std::vector<std::string> shown = report.shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "pane ok");
  EXPECT_TRUE(shown[1].starts_with("line Error: 'UTF-8' codec can't decode byte 0xff")) << shown[1];
  // The child still ran (its "sleep"): it was stopped.
  EXPECT_EQ(shown[2], std::string("line ") + STOPPED_AFTER_FAILURE_LINE);
}

TEST_F(ToolJobTest, AWindowThatWentAwayEndsTheJobQuietlyAndTheChildIsReaped) {
  // This recorder refuses batches only and would still record a line or a verdict. An empty record
  // thus shows that the job offered neither once a batch came back false.
  RecordingReport report(RecordingReport::Then::close_at_first_batch);
  run_tool_job(fake("echo first\nsleep 0.3\necho second\n"), update_job(), report);
  EXPECT_TRUE(report.shown().empty());
  EXPECT_TRUE(reaped(fake_pid())) << fake_pid();
}

// A download's batch carries the percentage of its latest progress line
// and still shows every line; a listing's carries none.
TEST_F(ToolJobTest, ABatchCarriesTheLatestPercentageOfItsRead) {
  // The doubled percent signs are for the shell's printf, which prints one. The text holds 99.5,
  // 100 and then 2.0 for a second file; the batch must carry 2, the latest and not the highest,
  // with the fraction cut.
  const std::string lines =
      "[download] Destination: /v/a.f1.mp4\\n[download]  99.5%% of 1.00MiB\\n"
      "[download] 100%% of 1.00MiB in 00:00:01\\n[download] Destination: /v/a.f2.m4a\\n"
      "[download]   2.0%% of 1.00MiB\\n[Merger] Merging formats\\n";
  RecordingReport download;
  run_tool_job(fake("printf '" + lines + "'\n"),
               download_job("https://a/x", "best", "/v", output_template("/v")), download);
  EXPECT_EQ(download.shown(),
            (std::vector<std::string>{
                "line Downloading with format: best", "pane [download] Destination: /v/a.f1.mp4",
                "pane [download]  99.5% of 1.00MiB", "pane [download] 100% of 1.00MiB in 00:00:01",
                "pane [download] Destination: /v/a.f2.m4a", "pane [download]   2.0% of 1.00MiB",
                "pane [Merger] Merging formats", "progress 2", "line \n[Exit code: 0]",
                "verdict Download complete \u2014 saved to: /v (ok)"}));

  RecordingReport listing;
  run_tool_job(fake("printf '[download]  42.0%% of 1.00MiB\\n'\n"), format_listing_job("https://a/x"),
               listing);
  // The listing job gets a line that would count as progress in a download, and must report no
  // percentage for it.
  for (const std::string& shown : listing.shown()) EXPECT_FALSE(shown.starts_with("progress"));
}

// yt-dlp ends a progress line only when it draws the next one: the
// percentage on the line still being drawn reaches the report at once, and
// only when it changes.
TEST_F(ToolJobTest, TheLineStillBeingRedrawnShowsItsPercentageAtOnce) {
  const std::string note = temp.file("go");
  // The 42.0% line has no end when the script starts to wait, so its percentage can only come from
  // the unfinished line. After the wait the "\r" ends that line, and 42.7 follows, which also
  // counts as 42.
  const Tool tool = fake(
      "printf '[download] Destination: /v/a.mp4\\n\\r[download]  42.0%% of 1.00MiB'\n"
      "while [ ! -e '" + note + "' ]; do sleep 0.02; done\n"
      "printf ' at 1.00MiB/s ETA 00:01\\r[download]  42.7%% of 1.00MiB\\n'\n");
  RecordingReport report;
  // The job needs its own thread: the script waits for a file that this thread creates, so running
  // the job here would never return.
  std::thread job([&] {
    run_tool_job(tool, download_job("https://a/x", "best", "/v", output_template("/v")), report);
  });
  // The result is kept and checked only after the join. Leaving the test early would destroy a
  // joinable thread, which terminates the program, and the script would go on waiting.
  const bool seen = report.wait_until([](const std::vector<std::string>& shown) {
    return !shown.empty() && shown.back() == "progress 42";
  });
  std::ofstream(note).put('\n');
  // After the join the record is final, so the counts below cannot change under the test.
  job.join();
  EXPECT_TRUE(seen) << "the percentage waited for its line's end";
  const std::vector<std::string> shown = report.shown();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "progress 42"), 2)
      << "once while drawn, once with its finished line";
  EXPECT_EQ(shown.back(), "verdict Download complete \u2014 saved to: /v (ok)");
}

// Lines a child writes one by one are gathered into fewer hand-overs (the
// benchmark measures how many), but none waits for the child's next line:
// those written before the child falls silent are shown while it is silent.
TEST_F(ToolJobTest, NoLineWaitsForTheChildsNextLine) {
  const std::string note = temp.file("go");
  const Tool tool = fake(
      "i=0; while [ $i -lt 50 ]; do echo line$i; i=$((i + 1)); done\n"
      "while [ ! -e '" + note + "' ]; do sleep 0.02; done\n"
      "echo last\n");
  RecordingReport report;
  std::thread job([&] { run_tool_job(tool, update_job(), report); });
  const bool seen = report.wait_until([](const std::vector<std::string>& shown) {
    return !shown.empty() && shown.back() == "pane line49";
  });
  std::ofstream(note).put('\n');
  job.join();
  EXPECT_TRUE(seen) << "the lines waited for the child's next line";
  const std::vector<std::string> shown = report.shown();
  ASSERT_EQ(shown.size(), 53u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(shown[i], "pane line" + std::to_string(i));
  EXPECT_EQ(shown[50], "pane last");
}

// However the first line fails to show, the job still ends in exactly one
// verdict, and no child is started for it.
TEST_F(ToolJobTest, AFirstLineTheReportRefusesStillEndsInOneVerdict) {
  // The recorder throws for the first line only. The job turns that exception into an error line,
  // which is accepted, and then gives the verdict.
  RecordingReport report(RecordingReport::Then::refuse_first_line);
  run_tool_job(fake("echo started\n"), download_job("https://a/x", "18", "/out", "/out/t"), report);
  EXPECT_EQ(report.shown(),
            (std::vector<std::string>{"line Error: the line cannot be shown",
                                      "verdict Download failed \u2014 see output above. (failed)"}));
  // The fake writes its pid file before anything else, so a missing file means that it never ran.
  EXPECT_FALSE(std::filesystem::exists(temp.file("pid"))) << "the child started all the same";
}

}  // namespace
}  // namespace brelquin
