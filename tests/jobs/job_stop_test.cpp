// Stopping a job, with no window: fake yt-dlp scripts note the signals
// their process group gets, a recorder stands in for the window.
#include "jobs/job_stop.h"
#include "jobs/tool_job.h"
#include "jobs/yt_dlp_jobs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "jobs/recording_report.h"
#include "support/process_census.h"
#include "support/temp_dir.h"

namespace brelquin {
namespace {

using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

const std::string DOWNLOAD_STOPPED_VERDICT =
    "verdict Download stopped \u2014 the partial file stays in the folder. (stopped)";

// The state letter of process `pid` ("S", "Z", ...); empty once it is gone.
std::string process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  const std::size_t name_end = text.rfind(") ");
  return name_end == std::string::npos ? "" : text.substr(name_end + 2, 1);
}

class JobStopTest : public ::testing::Test {
 protected:
  // A fake yt-dlp: a /bin/sh script with `body`. "note WORD" appends WORD
  // to the notes file, "wait_for NAME" waits for the test's note file NAME
  // (and gives up once the test's folder is gone).
  Tool fake(const std::string& body) {
    return Tool{temp.write_script("yt-dlp",
                                  "dir=$(dirname \"$0\")\n"
                                  "note() { echo \"$1\" >> \"$dir/notes\"; }\n"
                                  "wait_for() { while [ ! -e \"$dir/$1\" ]; do "
                                  "[ -d \"$dir\" ] || exit 1; sleep 0.02; done; }\n" +
                                      body),
                "UTF-8"};
  }
  Lines notes() const {
    std::ifstream in(temp.file("notes"));
    Lines lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void let_go(const std::string& name) const { std::ofstream(temp.file(name)).put('\n'); }

  // Runs a download with `tool` on a thread of its own.
  void start(const Tool& tool) {
    job_ = std::thread([this, tool] {
      run_tool_job(tool, download_job("https://a/x", "best", "/v", output_template("/v")), report,
                   stop);
    });
  }
  // Waits for the job's verdict; how long it took from `since`.
  double seconds_to_verdict(Clock::time_point since) {
    EXPECT_TRUE(report.wait_until(
        [](const Lines& shown) { return !shown.empty() && shown.back().starts_with("verdict"); },
        std::chrono::seconds(30)));
    const double seconds = std::chrono::duration<double>(Clock::now() - since).count();
    job_.join();
    return seconds;
  }
  bool shown_line(const std::string& text) {
    return report.wait_until([&](const Lines& shown) {
      return std::find(shown.begin(), shown.end(), text) != shown.end();
    });
  }

  void TearDown() override {
    if (job_.joinable()) {
      let_go("end");
      stop.request();
      job_.join();
    }
  }

  TempDir temp;
  RecordingReport report;
  JobStop stop;
  std::thread job_;
};

// yt-dlp's own way with SIGINT: a last line, the partial file kept, exit 1.
const char* const INTERRUPTIBLE = R"(trap 'note INT; echo "ERROR: Interrupted by user"; exit 1' INT
echo started
while :; do sleep 0.05; done
)";

TEST_F(JobStopTest, StopInterruptsTheChildAndEndsWithTheStoppedVerdict) {
  start(fake(INTERRUPTIBLE));
  ASSERT_TRUE(shown_line("pane started"));
  const auto pressed = Clock::now();
  stop.request();
  const double took = seconds_to_verdict(pressed);
  std::cout << "[ figures  ] stopped " << took << " s after the request\n";
  EXPECT_LT(took, 3.0) << "not ended by SIGINT alone";
  EXPECT_EQ(notes(), Lines{"INT"});
  EXPECT_EQ(report.shown(),
            (Lines{"line Downloading with format: best", "pane started",
                   "pane ERROR: Interrupted by user", "line \n[Exit code: 1]",
                   "line Stopped by the user.", DOWNLOAD_STOPPED_VERDICT}));
  EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
}

// A child and a grandchild (holding the pipe, as ffmpeg would) that shrug
// off SIGINT and SIGTERM: after 3 s the group gets SIGTERM, after 6 s
// SIGKILL, and the job ends with nothing left behind. "started" waits until
// the grandchild has set its traps, however slow the machine.
TEST_F(JobStopTest, WhatIgnoresTheStopGetsSigtermThenSigkill) {
  const Tool tool = fake(R"(trap 'note INT' INT
trap 'note TERM' TERM
sh -c 'trap "" INT TERM; echo $$ > "$1/grandchild.new"; mv "$1/grandchild.new" "$1/grandchild"; exec sleep 1000' grandchild "$dir" &
wait_for grandchild
echo started
while :; do sleep 0.05; done
)");
  start(tool);
  ASSERT_TRUE(shown_line("pane started"));
  const auto pressed = Clock::now();
  stop.request();
  const double took = seconds_to_verdict(pressed);
  std::cout << "[ figures  ] killed " << took << " s after the request\n";
  EXPECT_GE(took, 6.0);
  EXPECT_EQ(notes(), (Lines{"INT", "TERM"}));
  const Lines shown = report.shown();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[shown.size() - 3], "line \n[Exit code: -9]");
  EXPECT_EQ(shown[shown.size() - 2], "line Stopped by the user.");
  EXPECT_EQ(shown.back(), DOWNLOAD_STOPPED_VERDICT);
  std::ifstream grandchild(temp.file("grandchild"));
  pid_t pid = 0;
  ASSERT_TRUE(grandchild >> pid);
  // Dead: gone, or a zombie its new parent has yet to reap. SIGKILL reached
  // it with the job's end, but a busy machine may still be taking it down.
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  std::string state = process_state(pid);
  while (!state.empty() && state != "Z" && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    state = process_state(pid);
  }
  EXPECT_TRUE(state.empty() || state == "Z") << state;
}

// A stop asked for before the child starts reaches it as it starts.
TEST_F(JobStopTest, AStopBeforeTheChildStartsReachesItAtOnce) {
  stop.request();
  start(fake("wait_for end\necho ended on its own\n"));
  seconds_to_verdict(Clock::now());
  EXPECT_EQ(report.shown().back(), DOWNLOAD_STOPPED_VERDICT);
  EXPECT_EQ(report.shown()[1], "line \n[Exit code: -2]");
}

// The stopped verdict needs a child that still ran when the stop reached it
// and did not end with 0; otherwise the job keeps its own verdict.
struct OwnEnd {
  const char* name;
  const char* script;
  bool stop_after_the_child_ended;  // else while it runs
  const char* verdict;
};

void PrintTo(const OwnEnd& c, std::ostream* out) { *out << c.name; }

class JobEndingByItself : public JobStopTest, public ::testing::WithParamInterface<OwnEnd> {};

TEST_P(JobEndingByItself, KeepsItsOwnVerdict) {
  const OwnEnd& c = GetParam();
  start(fake(c.script));
  ASSERT_TRUE(shown_line("pane started"));
  if (c.stop_after_the_child_ended) {
    // The child prints its last line and ends while the job stands still
    // at showing that line, as behind a busy window, before it reaps.
    report.hold_next_update();
    let_go("go");
    ASSERT_TRUE(shown_line("pane last"));
    const auto ended = [&] {
      std::ifstream in(temp.file("pid"));
      pid_t pid = 0;
      return in >> pid && process_state(pid) == "Z";
    };
    for (const auto until = Clock::now() + std::chrono::seconds(20); !ended();)
      ASSERT_LT(Clock::now(), until) << "the child did not end";
  }
  stop.request();
  report.resume();
  seconds_to_verdict(Clock::now());
  EXPECT_EQ(report.shown().back(), std::string("verdict ") + c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Stop, JobEndingByItself,
    ::testing::Values(
        OwnEnd{"FailedBeforeTheStop",
               "echo $$ > \"$dir/pid\"\necho started\nwait_for go\necho last\nexit 3\n", true,
               "Download failed \u2014 see output above. (failed)"},
        OwnEnd{"EndedWithZeroDespiteTheStop",
               "trap 'echo last; exit 0' INT\necho started\nwhile :; do sleep 0.05; done\n", false,
               "Download complete \u2014 saved to: /v (ok)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
