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
#include <cstdlib>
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
  explicit JobStopTest(JobStop::Timing timing = {}) : stop(timing) {}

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

// The same steps, short, so that tests of children that shrug off every
// signal but SIGKILL still check their order quickly.
const JobStop::Timing QUICK{std::chrono::milliseconds(300), std::chrono::milliseconds(600),
                            std::chrono::milliseconds(300)};

double seconds(std::chrono::milliseconds duration) { return duration.count() / 1000.0; }

// A python3 child (Debian's, which setup.sh installs) that moves itself
// into its parent's process group (so its own group is empty) and, told
// so, shrugs off SIGINT and SIGTERM.
std::string moving_child(bool shrugs_off) {
  return std::string(R"(exec /usr/bin/python3 -c '
import os, signal, sys, time
def note(word):
    with open(sys.argv[1] + "/notes", "a") as notes:
        notes.write(word + "\n")
def on_int(*_):
    note("INT")
    if sys.argv[2] == "exits":
        print("ERROR: Interrupted by user", flush=True)
        os._exit(1)
os.setpgid(0, os.getpgid(os.getppid()))
signal.signal(signal.SIGINT, on_int)
signal.signal(signal.SIGTERM, lambda *_: note("TERM"))
print("started", flush=True)
while True:
    time.sleep(0.05)
' "$dir" )") + (shrugs_off ? "shrugs" : "exits") + "\n";
}

// Children and descendants that would keep a stopped job from its verdict:
// whatever they do, the stopped verdict comes within the stop's bound.
struct Escape {
  const char* name;
  std::string script;  // "started" once its traps are set
  Lines notes;         // the signals the child noted, in order
  const char* exit_line;
  bool killed;  // only SIGKILL ends the child
};

void PrintTo(const Escape& c, std::ostream* out) { *out << c.name; }

class QuickStopTest : public JobStopTest {
 protected:
  QuickStopTest() : JobStopTest(QUICK) {}
  // The process id the fake wrote into note `name`, once it is there.
  pid_t pid_note(const std::string& name) const {
    std::ifstream in(temp.file(name));
    pid_t pid = 0;
    return in >> pid ? pid : 0;
  }
  // Ended: gone, or a zombie of another parent (one outside our group is
  // not ours to reap).
  static bool ended(pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string state = process_state(pid);
    while (!state.empty() && state != "Z" && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      state = process_state(pid);
    }
    return state.empty() || state == "Z";
  }
  void TearDown() override {
    // What escaped the group is the test's to end.
    for (const char* name : {"grandchild", "child"})
      if (const pid_t pid = pid_note(name); pid > 0) ::kill(pid, SIGKILL);
    JobStopTest::TearDown();
  }
};

// A child and a grandchild (holding the pipe, as ffmpeg would) that shrug
// off SIGINT and SIGTERM: the group gets SIGTERM, then SIGKILL (after 3 s
// and 6 s in the program, short here), and the job ends with nothing left
// behind. "started" waits until the grandchild has set its traps, however
// slow the machine.
TEST_F(QuickStopTest, WhatIgnoresTheStopGetsSigtermThenSigkill) {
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
  EXPECT_GE(took, seconds(QUICK.kill_after));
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

class StopEscape : public QuickStopTest, public ::testing::WithParamInterface<Escape> {};

TEST_P(StopEscape, EndsWithTheStoppedVerdictWithinTheBound) {
  const Escape& c = GetParam();
  start(fake(c.script));
  ASSERT_TRUE(shown_line("pane started"));
  const auto pressed = Clock::now();
  stop.request();
  const double took = seconds_to_verdict(pressed);
  const double bound = seconds(QUICK.kill_after + QUICK.grace);
  std::cout << "[ figures  ] " << c.name << ": the stopped verdict " << took
            << " s after the request (bound " << bound << " s)\n";
  EXPECT_EQ(notes(), c.notes);
  const Lines shown = report.shown();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[shown.size() - 3], std::string("line \n") + c.exit_line);
  EXPECT_EQ(shown[shown.size() - 2], "line Stopped by the user.");
  EXPECT_EQ(shown.back(), DOWNLOAD_STOPPED_VERDICT);
  if (c.killed) {
    EXPECT_GE(took, seconds(QUICK.kill_after));
  }
  // The bound, with room for a slow machine (the fault was never ending).
  EXPECT_LT(took, bound + 3.0);
  EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
}

// A grandchild in a session of its own writes on into the pipe after the
// job gave it up: its next write fails (SIGPIPE), and it ends by itself.
TEST_F(QuickStopTest, AnEscapedGrandchildThatWritesOnEndsAtItsNextWrite) {
  start(fake(R"(trap 'note INT; exit 1' INT
setsid sh -c 'trap "" INT TERM; echo $$ > "$1/grandchild.new"; mv "$1/grandchild.new" "$1/grandchild"; while :; do echo tick; sleep 0.05; done' grandchild "$dir" &
wait_for grandchild
echo started
while :; do sleep 0.05; done
)"));
  ASSERT_TRUE(shown_line("pane started"));
  stop.request();
  seconds_to_verdict(Clock::now());
  EXPECT_EQ(report.shown().back(), DOWNLOAD_STOPPED_VERDICT);
  const pid_t grandchild = pid_note("grandchild");
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(ended(grandchild)) << process_state(grandchild);
}

// A grandchild in the child's group that shrugs off SIGINT and SIGTERM and
// holds the pipe, after the child ended on SIGINT: once the grace has
// passed it gets SIGKILL, well before the stop's own time for it.
TEST_F(QuickStopTest, AGrandchildInTheGroupHoldingThePipeIsKilledOnceTheChildIsGone) {
  start(fake(R"(trap 'note INT; exit 1' INT
sh -c 'trap "" INT TERM; echo $$ > "$1/grandchild.new"; mv "$1/grandchild.new" "$1/grandchild"; exec sleep 1000' grandchild "$dir" &
wait_for grandchild
echo started
while :; do sleep 0.05; done
)"));
  ASSERT_TRUE(shown_line("pane started"));
  const auto pressed = Clock::now();
  stop.request();
  const double took = seconds_to_verdict(pressed);
  std::cout << "[ figures  ] the stopped verdict " << took << " s after the request\n";
  EXPECT_EQ(report.shown().back(), DOWNLOAD_STOPPED_VERDICT);
  EXPECT_GE(took, seconds(QUICK.grace));
  const pid_t grandchild = pid_note("grandchild");
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(ended(grandchild)) << process_state(grandchild);
}

const char* const ESCAPED_GRANDCHILD =
    "setsid sh -c 'trap \"\" INT TERM; echo $$ > \"$1/grandchild.new\"; "
    "mv \"$1/grandchild.new\" \"$1/grandchild\"; exec sleep 1000' grandchild \"$dir\" &\n"
    "wait_for grandchild\n";

INSTANTIATE_TEST_SUITE_P(
    Stop, StopEscape,
    ::testing::Values(
        // yt-dlp interrupted, its ffmpeg in a session of its own keeps the pipe.
        Escape{"ChildEndsItsGrandchildInASessionOfItsOwnKeepsThePipe",
               std::string("trap 'note INT; exit 1' INT\n") + ESCAPED_GRANDCHILD +
                   "echo started\nwhile :; do sleep 0.05; done\n",
               {"INT"}, "[Exit code: 1]", false},
        Escape{"NeitherChildNorEscapedGrandchildHeedsTheStop",
               std::string("trap 'note INT' INT\ntrap 'note TERM' TERM\n") + ESCAPED_GRANDCHILD +
                   "echo started\nwhile :; do sleep 0.05; done\n",
               {"INT", "TERM"}, "[Exit code: -9]", true},
        Escape{"ChildInAnotherProcessGroup", moving_child(false), {"INT"}, "[Exit code: 1]", false},
        Escape{"ChildInAnotherProcessGroupShrugsOffTheStop", moving_child(true), {"INT", "TERM"},
               "[Exit code: -9]", true},
        // The output ends before the child does: its end is waited for with
        // the signals still going out, with a pidfd or without.
        Escape{"ChildClosedItsOutputAndShrugsOffTheStop",
               "trap 'note INT' INT\ntrap 'note TERM' TERM\necho started\n"
               "exec >/dev/null 2>&1\nwhile :; do sleep 0.05; done\n",
               {"INT", "TERM"}, "[Exit code: -9]", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A job that fails while its child runs on (after a byte it cannot decode)
// stops the child as Stop does, reaps it and says so, before its failure
// verdict.
struct RunsOn {
  const char* name;
  const char* traps;
  Lines notes;
  bool killed;
};

void PrintTo(const RunsOn& c, std::ostream* out) { *out << c.name; }

class FailureWhileTheChildRunsOn : public QuickStopTest,
                                   public ::testing::WithParamInterface<RunsOn> {};

TEST_P(FailureWhileTheChildRunsOn, StopsAndReapsTheChild) {
  const RunsOn& c = GetParam();
  start(fake(std::string(c.traps) +
             "echo $$ > \"$dir/child\"\nprintf 'ok\\n\\377'\nwhile :; do sleep 0.05; done\n"));
  const auto started = Clock::now();
  const double took = seconds_to_verdict(started);
  std::cout << "[ figures  ] " << c.name << ": the failure verdict " << took
            << " s after the start\n";
  const Lines shown = report.shown();
  ASSERT_EQ(shown.size(), 5u) << ::testing::PrintToString(shown);
  EXPECT_EQ(shown[1], "pane ok");
  EXPECT_TRUE(shown[2].starts_with("line Error: 'UTF-8' codec can't decode byte 0xff")) << shown[2];
  EXPECT_EQ(shown[3], std::string("line ") + STOPPED_AFTER_FAILURE_LINE);
  EXPECT_EQ(shown[4], "verdict Download failed \u2014 see output above. (failed)");
  EXPECT_EQ(notes(), c.notes);
  if (c.killed) {
    EXPECT_GE(took, seconds(QUICK.kill_after));
  }
  const pid_t child = pid_note("child");
  ASSERT_GT(child, 0);
  EXPECT_EQ(process_state(child), "") << "not reaped";
  EXPECT_EQ(zombie_children(), std::vector<pid_t>{});
}

INSTANTIATE_TEST_SUITE_P(
    Failure, FailureWhileTheChildRunsOn,
    ::testing::Values(RunsOn{"Interrupted", "trap 'note INT; exit 1' INT\n", {"INT"}, false},
                      RunsOn{"ShrugsOffTheStop", "trap 'note INT' INT\ntrap 'note TERM' TERM\n",
                             {"INT", "TERM"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Run once more with tests/support/preload/no_pidfd_open.cpp preloaded
// (BRELQUIN_NO_PIDFD set), every test here runs as on a kernel or in a
// sandbox that refuses pidfd_open: that it does is checked here.
TEST(WithoutPidfd, ThePreloadedLibraryRefusesPidfds) {
  ChildProcess child = ChildProcess::spawn("/bin/true", {}, {});
  if (std::getenv("BRELQUIN_NO_PIDFD"))
    EXPECT_EQ(child.exit_fd(), -1) << "the preloaded library did not refuse pidfd_open";
  else
    EXPECT_GE(child.exit_fd(), 0) << "this kernel gives no pidfd: the run without one proves less";
  child.wait();
}

}  // namespace
}  // namespace brelquin
