// The real program started the ways a desktop may start it: by a launcher
// that ignores SIGCHLD (which exec keeps), and under a process limit that
// leaves no thread for a job. It is driven through Tk's send; its jobs run
// a fake yt-dlp given to it (brelquin_with_yt_dlp).
#include "support/background_program.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

// Runs its last argument with SIGCHLD ignored, as such a launcher leaves it.
const char* const IGNORING_SIGCHLD =
    "import os, signal, sys\n"
    "signal.signal(signal.SIGCHLD, signal.SIG_IGN)\n"
    "os.execv(sys.argv[1], sys.argv[1:])\n";

const char* const ADDRESS = "https://example.com/watch?v=x";

// The fake yt-dlp: one line, then an exit status no other step gives.
const char* const FAKE_YT_DLP = "echo 'no formats here'\nexit 3\n";

// On an X server of the test's own: it admits every local user, so a
// program dropped to another user can open its window there.
class LaunchConditionsTest : public ScriptedTkTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void SetUp() override {
    ScriptedTkTest::SetUp();
    namespace fs = std::filesystem;
    const char* binary = std::getenv("BRELQUIN_WITH_YT_DLP");
    ASSERT_NE(binary, nullptr) << "BRELQUIN_WITH_YT_DLP is not set";
    // Copies anyone may run, in folders anyone may enter and write: the
    // build tree may be closed to other users.
    const auto open_to_all = fs::perms::all;
    fs::permissions(dir.path(), open_to_all);
    const std::string program = dir.file("brelquin");
    fs::copy_file(binary, program);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    program_with_fake = {program, dir.write_script("yt-dlp", FAKE_YT_DLP)};
    home = dir.make_dir("home");
    fs::permissions(home, open_to_all);
  }

  // Starts `command`, then waits until the program's window shows; its Tk
  // application name.
  std::string start(std::vector<std::string> command) {
    launched = std::make_unique<BackgroundProgram>(std::move(command), home, log());
    const std::string name = application_of_pid(launched->pid());
    if (name.empty()) return name;
    if (!pump_until([&] { return send(name, "winfo ismapped .") == "1"; }, 30s)) return "";
    return name;
  }

  std::string send(const std::string& name, const std::string& script) const {
    return call({"send", Obj::text(name), Obj::text(script)});
  }

  // Puts an address into the program's window and presses "Get Formats"
  // there.
  void get_formats(const std::string& name) const {
    send(name, std::string(widget::url_entry) + " insert 0 " + ADDRESS);
    send(name, std::string(widget::btn_get) + " invoke");
  }

  // The program's output pane once its job has ended (its spinner stopped).
  std::vector<std::string> pane_after_job(const std::string& name) {
    const std::string spinning = "Fetching formats";
    pump_until(
        [&] {
          const std::string status = send(name, std::string(widget::status_lbl) + " cget -text");
          return !status.empty() && !status.starts_with(spinning);
        },
        60s);
    const std::string pane = send(name, std::string(widget::log_box) + " get 1.0 end-1c");
    std::vector<std::string> lines;
    std::istringstream in(pane);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string status(const std::string& name) const {
    return send(name, std::string(widget::status_lbl) + " cget -text");
  }
  std::string log() const { return dir.file("program.log"); }

  TempDir dir;
  std::vector<std::string> program_with_fake;  // the program's command line
  std::string home;
  std::unique_ptr<BackgroundProgram> launched;
};

TEST_F(LaunchConditionsTest, WithSigchldIgnoredByTheLauncherJobsStillEndWithTheirExitStatus) {
  std::vector<std::string> command{"python3", "-c", IGNORING_SIGCHLD};
  command.insert(command.end(), program_with_fake.begin(), program_with_fake.end());
  const std::string name = start(command);
  ASSERT_FALSE(name.empty()) << read_file(log());
  get_formats(name);
  const std::vector<std::string> lines = pane_after_job(name);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "no formats here"), lines.end());
  EXPECT_EQ(lines.back(), "[Exit code: 3]");
  for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("Error: ")) << line;
}

// `command` run as the user the limit test runs the program as: RLIMIT_NPROC
// does not hold for root, so as root that user is nobody.
std::vector<std::string> as_limited_user(std::vector<std::string> command) {
  if (::geteuid() == 0)
    command.insert(command.begin(),
                   {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"});
  return command;
}

// The limit comes once the program idles with its two threads, set by its
// own user (as one may lower one's own limits), and allows not one task
// more; other processes of that user do not matter.
TEST_F(LaunchConditionsTest, AJobWithoutAThreadEndsWithAnErrorLineAndItsFailedVerdict) {
  const std::string name = start(as_limited_user(program_with_fake));
  ASSERT_FALSE(name.empty()) << read_file(log());
  const std::vector<std::string> prlimit =
      as_limited_user({"prlimit", "--pid", std::to_string(launched->pid()), "--nproc=1:1"});
  const ProgramResult limit = run_program(prlimit.front(), {prlimit.begin() + 1, prlimit.end()});
  ASSERT_EQ(limit.status, 0) << limit.output;

  get_formats(name);
  const std::vector<std::string> lines = pane_after_job(name);
  // "Running:" and the command, then the one line the job could show.
  ASSERT_EQ(lines.size(), 3u) << send(name, std::string(widget::log_box) + " get 1.0 end-1c");
  EXPECT_EQ(lines[0], "Running:");
  EXPECT_EQ(lines[2], "Error: cannot start a thread for the job: [Errno 11] "
                      "Resource temporarily unavailable");
  EXPECT_EQ(status(name), "Failed to fetch formats \u2014 see output above.");
  // The desktop notice of that verdict had no thread either: it is lost,
  // and nothing is reported.
  EXPECT_EQ(read_file(log()), "");
}

// Started with the process limit already reached, Tcl cannot start its
// notifier thread and panics: one plain line on standard error and status
// 1, no abort and no core.
TEST_F(LaunchConditionsTest, StartedAtTheProcessLimitItEndsWithOneLineAndStatusOne) {
  std::vector<std::string> command{"prlimit", "--nproc=1:1"};
  command.insert(command.end(), program_with_fake.begin(), program_with_fake.end());
  launched = std::make_unique<BackgroundProgram>(as_limited_user(command), home, log());
  const std::optional<int> status = launched->end_status(60s);
  ASSERT_TRUE(status) << "still running under the limit: " << read_file(log());
  EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status << ": " << read_file(log());
  if (WIFEXITED(*status)) {
    EXPECT_EQ(WEXITSTATUS(*status), 1) << read_file(log());
  }
  const std::string output = read_file(log());
  EXPECT_TRUE(output.starts_with("brelquin: ")) << output;
  EXPECT_NE(output.find("notifier thread"), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_TRUE(output.ends_with("\n")) << output;
}

}  // namespace
}  // namespace brelquin
