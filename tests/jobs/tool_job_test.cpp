// The job skeleton run with no window and no toolkit: a recorder stands in
// for the window, fake yt-dlp scripts for yt-dlp.
#include "jobs/tool_job.h"
#include "jobs/yt_dlp_jobs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brelquin {
namespace {

// Records what a job shows, one text per update, in order.
class RecordingReport : public JobReport {
 public:
  enum class Then { show, refuse_verdict, close_at_first_batch };
  explicit RecordingReport(Then then = Then::show) : then_(then) {}

  bool show_line(const std::string& line) override {
    shown.push_back("line " + line);
    return true;
  }
  bool show_batch(OutputBatch batch) override {
    if (then_ == Then::close_at_first_batch) return false;
    for (const OutputBatch::Group& group : batch.groups()) {
      for (std::size_t i = 0; i < group.texts.size(); ++i) {
        if (group.kind == OutputBatch::Kind::pane_line) {
          shown.push_back("pane " + group.texts[i]);
        } else {
          shown.push_back("row " + group.ids[i] + " | " + group.texts[i]);
          ++rows;
        }
      }
    }
    return true;
  }
  bool show_verdict(int rc, const VerdictRule& rule) override {
    if (then_ == Then::refuse_verdict) throw std::runtime_error("the verdict cannot be shown");
    const Verdict verdict = rule(rc, rows);
    shown.push_back("verdict " + verdict.text + (verdict.success ? " (ok)" : " (failed)"));
    return true;
  }

  std::vector<std::string> shown;
  std::size_t rows = 0;

 private:
  Then then_;
};

class ToolJobTest : public ::testing::Test {
 protected:
  // A fake yt-dlp: a /bin/sh script with `body` that notes its process id.
  Tool fake(const std::string& body) {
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
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == -1 && errno == ECHILD &&
           !std::filesystem::exists("/proc/" + std::to_string(pid));
  }

  TempDir temp;
};

TEST_F(ToolJobTest, UpdateShowsEachLineTheExitLineAndTheVerdict) {
  RecordingReport report;
  run_tool_job(fake("printf 'a\\r\\nb\\rc'\nprintf 'warn\\n' >&2\nexit 1\n"), update_job(), report);
  EXPECT_EQ(report.shown,
            (std::vector<std::string>{"pane a", "pane b", "pane cwarn", "line \n[Exit code: 1]",
                                      "verdict yt-dlp update failed \u2014 see output above. (failed)"}));
}

TEST_F(ToolJobTest, ListingTurnsTheTableIntoRows) {
  RecordingReport report;
  const std::string listing =
      "printf '[info] Extracting\\n[info] Available formats for x:\\n"
      "ID  EXT\\n---------\\n18  mp4 640x360\\n22  mp4 1280x720\\n\\nafter\\n'\n";
  run_tool_job(fake(listing), format_listing_job("https://example.invalid/x"), report);
  EXPECT_EQ(report.shown, (std::vector<std::string>{
                              "pane [info] Extracting", "row 18 | 18  mp4 640x360",
                              "row 22 | 22  mp4 1280x720", "pane after", "line \n[Exit code: 0]",
                              "verdict Formats loaded \u2014 2 option(s) found. (ok)"}));
}

TEST_F(ToolJobTest, DownloadShowsItsFirstLineBeforeTheChildStarts) {
  RecordingReport report;
  const Tool tool = fake("echo \"$@\"\n");
  run_tool_job(tool, download_job("https://example.invalid/x", "18", "/out", "/out/t"), report);
  EXPECT_EQ(report.shown,
            (std::vector<std::string>{"line Downloading with format: 18",
                                      "pane -f 18 -o /out/t https://example.invalid/x",
                                      "line \n[Exit code: 0]",
                                      "verdict Download complete \u2014 saved to: /out (ok)"}));
}

TEST_F(ToolJobTest, AProgramThatCannotStartGivesOneErrorLineAndTheFailedVerdict) {
  RecordingReport report;
  const std::string missing = temp.file("no-such-yt-dlp");
  run_tool_job(Tool{missing, "UTF-8"}, update_job(), report);
  EXPECT_EQ(report.shown,
            (std::vector<std::string>{
                "line Error: [Errno 2] No such file or directory: '" + missing + "'",
                "verdict yt-dlp update failed \u2014 see output above. (failed)"}));
}

TEST_F(ToolJobTest, ChildIsDrainedAndReapedWhenTheVerdictCannotBeShown) {
  RecordingReport report(RecordingReport::Then::refuse_verdict);
  const Tool tool = fake("printf 'ok\\n\\377'\nsleep 0.3\necho unseen\n");
  EXPECT_THROW(run_tool_job(tool, update_job(), report), std::runtime_error);
  EXPECT_TRUE(reaped(fake_pid())) << fake_pid();
  ASSERT_EQ(report.shown.size(), 2u);
  EXPECT_EQ(report.shown[0], "pane ok");
  EXPECT_TRUE(report.shown[1].starts_with("line Error: 'UTF-8' codec can't decode byte 0xff"))
      << report.shown[1];
}

TEST_F(ToolJobTest, AWindowThatWentAwayEndsTheJobQuietlyAndTheChildIsReaped) {
  RecordingReport report(RecordingReport::Then::close_at_first_batch);
  run_tool_job(fake("echo first\nsleep 0.3\necho second\n"), update_job(), report);
  EXPECT_TRUE(report.shown.empty());
  EXPECT_TRUE(reaped(fake_pid())) << fake_pid();
}

}  // namespace
}  // namespace brelquin
