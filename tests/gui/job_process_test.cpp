// Jobs as processes: what a child inherits from the window's process, and
// what closing the window does to a program whose jobs still run.
#include "gui/job_test_support.h"
#include "support/run_program.h"
#include "support/scoped_signal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iostream>
#include <map>
#include <regex>
#include <thread>

extern char** environ;

namespace brelquin {
namespace {

using tk::Obj;
using Clock = std::chrono::steady_clock;

class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  ~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// fd number -> link target, from the lines of `ls -l /proc/self/fd`.
std::map<int, std::string> descriptors_listed(const std::vector<std::string>& lines) {
  static const std::regex entry(".* ([0-9]+) -> (.*)");
  std::map<int, std::string> fds;
  std::smatch match;
  for (const std::string& line : lines) {
    if (std::regex_match(line, match, entry)) fds[std::stoi(match[1])] = match[2];
  }
  return fds;
}

// The hex mask on the fake's "SigIgn <mask>" line.
unsigned long long ignored_mask(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.starts_with("SigIgn ")) return std::stoull(line.substr(7), nullptr, 16);
  }
  ADD_FAILURE() << "the fake printed no SigIgn line";
  return ~0ULL;
}

// First run: holds its pipe open until the second run has listed its
// descriptors (at most 10 s). Second run: its ignored signals and its
// descriptors.
const char* const HOLD_THEN_LIST = R"(dir=$(dirname "$0")
if mkdir "$dir/first-run" 2>/dev/null; then
  echo holding
  n=0
  while [ ! -e "$dir/listed" ] && [ $n -lt 100 ]; do sleep 0.1; n=$((n+1)); done
  exit 0
fi
while read -r key value; do
  case $key in SigIgn:) echo "SigIgn $value";; esac
done < /proc/$$/status
ls -l /proc/self/fd
: > "$dir/listed"
)";

TEST_F(JobTest, ChildInheritsOnlyItsOutputPipeAndDefaultSigpipe) {
  make_window_running(HOLD_THEN_LIST);
  // Ignored here, so the child sees it ignored unless the job resets it.
  ScopedIgnoredSignal pipe_ignored(SIGPIPE);
  // A descriptor a careless library might leave inheritable.
  OwnedFd inheritable(::open("/dev/null", O_RDONLY));
  ASSERT_GE(inheritable.get(), 3);

  record_status_texts();
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return pane_text().find("holding") != std::string::npos; }));
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return recorded_status_count(UPDATE_OK) == 2; })) << pane_text();

  const std::vector<std::string> lines = pane_lines();
  EXPECT_EQ(ignored_mask(lines) & (1ULL << (SIGPIPE - 1)), 0u) << pane_text();
  std::map<int, std::string> fds = descriptors_listed(lines);
  ASSERT_TRUE(fds.contains(1) && fds.contains(2)) << pane_text();
  EXPECT_TRUE(fds[1].starts_with("pipe:")) << pane_text();
  EXPECT_EQ(fds[1], fds[2]) << pane_text();
  if (fds.contains(0)) {
    EXPECT_NE(fds[0], fds[1]) << pane_text();
  }
  // Beyond 0 to 2, only the folder ls itself opened to list.
  static const std::regex own_listing("/proc/[0-9]+/fd");
  for (const auto& [fd, target] : fds) {
    if (fd > 2) {
      EXPECT_TRUE(std::regex_match(target, own_listing))
          << "fd " << fd << " (" << target << ") leaked into the child:\n" << pane_text();
    }
  }
}

// A TCP listener on loopback that completes connections and never answers.
class SilentServer {
 public:
  SilentServer() : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    if (socket_.get() < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_.get(), 16) != 0 ||
        ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::system_error(errno, std::generic_category(), "listen on loopback");
    port_ = ntohs(address.sin_port);
  }
  int port() const { return port_; }
  // Accepts (and holds) every connection waiting now; returns how many are held.
  std::size_t accept_waiting() {
    for (;;) {
      const int client = ::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) break;
      clients_.emplace_back(client);
    }
    return clients_.size();
  }

 private:
  OwnedFd socket_;
  std::vector<OwnedFd> clients_;
  int port_ = 0;
};

// The program, started with HOME changed and its output in `output_file`.
pid_t start_program(const std::string& binary, const std::string& home_dir,
                    const std::string& output_file, std::vector<std::string> args = {}) {
  std::vector<std::string> env{"HOME=" + home_dir};
  for (char** entry = environ; *entry; ++entry) {
    if (!std::string_view(*entry).starts_with("HOME=")) env.emplace_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), binary);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  EXPECT_EQ(::posix_spawn_file_actions_init(&actions), 0);
  EXPECT_EQ(::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0), 0);
  EXPECT_EQ(::posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC, 0644),
            0);
  EXPECT_EQ(::posix_spawn_file_actions_adddup2(&actions, 1, 2), 0);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << std::strerror(rc);
  return rc == 0 ? pid : -1;
}

// Process ids whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> children;
  DIR* proc = ::opendir("/proc");
  if (!proc) return children;
  while (const dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto stat = read_text_file("/proc/" + name + "/stat");
    if (!stat) continue;
    // "pid (comm) state ppid ...": comm may hold spaces, so start after ')'.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat->substr(close + 1));
    std::string state;
    long ppid = 0;
    if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
  }
  ::closedir(proc);
  return children;
}

// Whether process `pid` still runs: neither gone nor a zombie.
bool still_runs(pid_t pid) {
  const std::optional<char> state = process_state(pid);
  return state && *state != 'Z';
}

// Closing the real program's window and waiting for it to end.
class ClosingTest : public JobTest {
 protected:
  // However the test ends: kills the program unless `program` was set to -1
  // once it was reaped, and kills the children it left.
  struct KillOnExit {
    pid_t program = -1;
    std::vector<pid_t> children;
    ~KillOnExit() {
      if (program > 0) {
        ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
      }
      for (pid_t child : children) ::kill(child, SIGKILL);
    }
  };

  // Starts the program's own start-up and event loop with `yt_dlp` as the
  // yt-dlp its jobs run (brelquin_with_yt_dlp), with its own HOME. Returns
  // its Tk application name once it answers.
  std::string start_with_yt_dlp(const std::string& yt_dlp) {
    const char* program = std::getenv("BRELQUIN_WITH_YT_DLP");
    EXPECT_NE(program, nullptr) << "BRELQUIN_WITH_YT_DLP is not set (test_main.cpp sets it)";
    if (!program) return "";
    return start_and_find({program, yt_dlp}, yt_dlp);
  }

  // Starts the program itself with its own HOME, in a private mount
  // namespace where `tool_dir` is bound over /usr/local/bin, so that it
  // finds the yt-dlp_linux there, whatever this system has installed.
  // Without root, an unprivileged user namespace allows the mount.
  std::string start_with_tool_dir(const std::string& tool_dir) {
    const char* binary = std::getenv("BRELQUIN_BINARY");
    EXPECT_NE(binary, nullptr) << "BRELQUIN_BINARY is not set (test_main.cpp sets it)";
    if (!binary) return "";
    std::vector<std::string> command = namespace_command(tool_dir);
    command.push_back(binary);
    return start_and_find(command, "/usr/local/bin/yt-dlp_linux");
  }

  // unshare's command line that binds `tool_dir` over /usr/local/bin and
  // runs the program appended to it.
  static std::vector<std::string> namespace_command(const std::string& tool_dir) {
    std::vector<std::string> command{"/usr/bin/unshare", "--mount"};
    if (::geteuid() != 0) command = {"/usr/bin/unshare", "--user", "--map-root-user", "--mount"};
    command.insert(command.end(),
                   {"/bin/sh", "-c", "mount --bind \"$1\" /usr/local/bin && exec \"$2\"", "sh",
                    tool_dir});
    return command;
  }

  // Why the program cannot be started in such a namespace here, or "".
  static std::string why_no_private_mount(const std::string& tool_dir) {
    std::vector<std::string> probe = namespace_command(tool_dir);
    probe.push_back("/bin/true");
    const ProgramResult result = run_program(probe.front(), {probe.begin() + 1, probe.end()});
    if (result.status == 0) return "";
    return "'" + probe.front() + "' cannot bind a folder over /usr/local/bin here" +
           (::geteuid() != 0 ? " (as a normal user that needs unprivileged user namespaces, "
                               "which user.max_user_namespaces=0 turns off)"
                             : "") +
           ": " + result.output;
  }

  // Starts `command` (the program first), then waits for its window to
  // answer and checks that its footer names `yt_dlp`; the application name,
  // or "".
  std::string start_and_find(const std::vector<std::string>& command, const std::string& yt_dlp) {
    output_file_ = program_home_.file("output.txt");
    running_.program = start_program(command.front(), program_home_.path(), output_file_,
                                     {command.begin() + 1, command.end()});
    if (running_.program <= 0) return "";
    const std::string app = application_of_pid(running_.program, std::chrono::seconds(30), [&] {
      if (::waitpid(running_.program, nullptr, WNOHANG) != running_.program) return false;
      running_.program = -1;
      return true;
    });
    EXPECT_NE(app, "") << "the program did not come up: " << program_output();
    if (app.empty()) return "";
    const std::string footer = call(
        {"send", Obj::text(app), Obj::list({Obj::text(widget::footer_lbl), "cget", "-text"})});
    EXPECT_EQ(footer.rfind("Using binary: " + yt_dlp + "\n", 0), 0u) << footer;
    return app;
  }

  // Presses `button` of the program `app` `times` times and waits for as
  // many children: its jobs' yt-dlp processes.
  void start_jobs(const std::string& app, const std::string& button, std::size_t times) {
    for (std::size_t i = 0; i < times; ++i)
      call({"send", Obj::text(app), Obj::list({Obj::text(button), "invoke"})});
    pump_until([&] { return children_of(running_.program).size() >= times; },
               std::chrono::seconds(60));
    running_.children = children_of(running_.program);
    ASSERT_EQ(running_.children.size(), times);
  }

  // Waits until every job's yt-dlp has written more than a pipe holds: the
  // window is reading them all.
  void wait_until_all_stream() {
    ASSERT_TRUE(pump_until(
        [&] {
          return std::all_of(running_.children.begin(), running_.children.end(),
                             [](pid_t job) { return process_io_counter(job, "wchar") > 1 << 17; });
        },
        std::chrono::seconds(60)));
  }

  // Destroys the window of `app` and waits up to 10 s for the program to
  // end with status 0. The program must not wait for its jobs, which never
  // end on their own in that time: each must still run when it has ended.
  void close_and_expect_the_end(const std::string& app) {
    call({"send", "-async", Obj::text(app), "destroy ."});
    const auto closed_at = Clock::now();
    // Pumping our own events also flushes the send to the X server.
    std::optional<int> status;
    std::vector<pid_t> ended_first;
    pump_until(
        [&] {
          int wait_status = 0;
          if (::waitpid(running_.program, &wait_status, WNOHANG) != running_.program) return false;
          status = wait_status;
          for (pid_t job : running_.children)
            if (!still_runs(job)) ended_first.push_back(job);
          return true;
        },
        std::chrono::seconds(10));
    const double seconds = std::chrono::duration<double>(Clock::now() - closed_at).count();
    std::cout << "the program ended " << seconds << " s after its window was closed\n";
    ASSERT_TRUE(status) << "the program still runs 10 s after its window was closed";
    running_.program = -1;
    EXPECT_EQ(ended_first, std::vector<pid_t>{}) << "jobs that ended before the program";
    EXPECT_TRUE(WIFEXITED(*status)) << "wait status " << *status;
    if (WIFEXITED(*status)) {
      EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
  }

  std::string program_output() const { return read_text_file(output_file_).value_or(""); }

  TempDir program_home_;
  std::string output_file_;
  KillOnExit running_;
};

// Each of Debian's yt-dlp (which setup.sh installs) waits on a server that
// never answers, until its own socket timeout (20 s): far longer than the
// program may take to end.
TEST_F(ClosingTest, WithDownloadsRunningTheProgramEndsAtOnce) {
  ASSERT_EQ(::access("/usr/bin/yt-dlp", X_OK), 0) << "no /usr/bin/yt-dlp (setup.sh installs it)";
  // Our own copy of the window only tells us the widgets' path names.
  make_window_running("exit 0\n");
  SilentServer server;
  const std::string app = start_with_yt_dlp("/usr/bin/yt-dlp");
  ASSERT_FALSE(app.empty());

  const std::string address = "http://127.0.0.1:" + std::to_string(server.port()) + "/x";
  call({"send", Obj::text(app),
        Obj::list({Obj::text(widget::url_entry), "insert", "0", Obj::text(address)})});
  constexpr std::size_t JOBS = 5;
  ASSERT_NO_FATAL_FAILURE(start_jobs(app, widget::btn_download, JOBS));
  // Every yt-dlp is waiting for an answer that never comes.
  ASSERT_TRUE(pump_until([&] { return server.accept_waiting() >= JOBS; }, std::chrono::seconds(60)))
      << server.accept_waiting() << " connections";

  close_and_expect_the_end(app);
  EXPECT_EQ(program_output().find("terminate called"), std::string::npos) << program_output();
}

// A fake yt-dlp that prints without end while it has a reader, then sleeps
// until killed: it never ends on its own.
const char* const ENDLESS_PRINTER = R"(trap '' PIPE
i=0
while echo "line $i of $$"; do i=$((i+1)); done
exec sleep 1000
)";

// Five "Update yt-dlp" jobs stream into the window when it is closed.
TEST_F(ClosingTest, WhileFiveJobsStreamTheProgramEndsAtOnce) {
  make_window_running("exit 0\n");
  const std::string app =
      start_with_yt_dlp(program_home_.write_script("tools/yt-dlp", ENDLESS_PRINTER));
  ASSERT_FALSE(app.empty());

  constexpr std::size_t JOBS = 5;
  ASSERT_NO_FATAL_FAILURE(start_jobs(app, widget::btn_update, JOBS));
  ASSERT_NO_FATAL_FAILURE(wait_until_all_stream());

  close_and_expect_the_end(app);
  // Nothing on the program's own output: no crash report, no sanitizer report.
  EXPECT_EQ(program_output(), "");
}

// The program itself, as installed: it finds the yt-dlp_linux under
// /usr/local/bin first, its job runs that one, and closing the window while
// the job streams ends it at once. Needs a private mount namespace; where
// none can be had, the test says why it did not run.
TEST_F(ClosingTest, TheProgramRunsTheYtDlpLinuxUnderUsrLocalBinAndEndsAtOnce) {
  make_window_running("exit 0\n");
  const std::string tool_dir = program_home_.make_dir("tools");
  if (const std::string why = why_no_private_mount(tool_dir); !why.empty()) GTEST_SKIP() << why;
  program_home_.write_script("tools/yt-dlp_linux", ENDLESS_PRINTER);
  const std::string app = start_with_tool_dir(tool_dir);
  ASSERT_FALSE(app.empty());

  ASSERT_NO_FATAL_FAILURE(start_jobs(app, widget::btn_update, 1));
  // The fake is a script: /bin/sh runs it by the name the job gave.
  std::string command = read_text_file("/proc/" + std::to_string(running_.children[0]) +
                                       "/cmdline").value_or("");
  std::replace(command.begin(), command.end(), '\0', ' ');
  EXPECT_NE(command.find(" /usr/local/bin/yt-dlp_linux -U"), std::string::npos) << command;
  ASSERT_NO_FATAL_FAILURE(wait_until_all_stream());

  close_and_expect_the_end(app);
  EXPECT_EQ(program_output(), "");
}

}  // namespace
}  // namespace brelquin
