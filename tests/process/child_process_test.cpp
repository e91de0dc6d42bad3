/*
 * Runs real programs and small shell scripts through ChildProcess and checks what a caller relies
 * on: statuses, spawn errors, merged output, program lookup, inherited and reset process state,
 * group signals and ownership. Many tests go through run(), which spawns, reads the output to its
 * end and only then waits; wait() leaves the output closed, so anything unread by then is lost.
 * Tests that need the pid, a descriptor or the group drive a ChildProcess directly. Several change
 * the environment, folder, stdin or signal dispositions of the whole test process through scoped
 * objects, so they must not run beside other tests in one process.
 */
#include "process/child_process.h"
#include "process/posix_call.h"

#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scoped_env.h"
#include "support/scoped_signal.h"
#include "support/temp_dir.h"

namespace brelquin {
namespace {

// A small fixed environment, so that results do not depend on the one the tests were started in.
const EnvMap kPlainEnv = {{"PATH", "/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};

// read() gives 0 at the end of the output, which comes once every holder of the pipe's write end
// has closed it. A grandchild that still holds it keeps this loop waiting even after the child
// itself has ended.
std::string read_all(ChildProcess& child) {
  std::string output;
  char buffer[4096];
  while (std::size_t n = child.read(buffer, sizeof buffer)) output.append(buffer, n);
  return output;
}

// The status is the exit code, or the negated signal number if a signal ended the child: "exit 3"
// gives 3, SIGKILL gives -9.
struct Finished {
  std::string output;
  int status;
};

Finished run(const std::string& program, const std::vector<std::string>& args = {},
             const EnvMap& env = kPlainEnv) {
  ChildProcess child = ChildProcess::spawn(program, args, env);
  std::string output = read_all(child);
  return {output, child.wait()};
}

// A final newline adds no empty line: "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(ChildProcess, ReportsExitCodes) {
  TempDir temp;
  for (int code : {0, 3, 100}) {
    SCOPED_TRACE(code);
    const std::string number = std::to_string(code);
    std::string script = temp.write_script("exit" + number, "exit " + number + "\n");
    EXPECT_EQ(run(script).status, code);
  }
}

TEST(ChildProcess, ReportsTheKillingSignalAsANegativeNumber) {
  TempDir temp;
  for (int signal_number : {SIGKILL, SIGTERM, SIGSEGV}) {
    SCOPED_TRACE(signal_number);
    std::string script =
        temp.write_script("kill" + std::to_string(signal_number),
                          "kill -" + std::to_string(signal_number) + " $$\nexit 7\n");
    // The script signals its own pid, so "exit 7" is not reached. For SIGKILL the status must be
    // -9, neither 7 nor the 137 (128 + 9) that a shell would report.
    EXPECT_EQ(run(script).status, -signal_number);
  }
}

struct SpawnFailure {
  const char* description;
  std::string program;
  EnvMap env;
  int error_number;
  // Quotes the program as the caller gave it: a bare name stays bare, whatever folders were
  // searched for it.
  std::string message;
};

TEST(ChildProcess, SpawnFailuresReadLikeOsErrors) {
  TempDir temp;
  const std::string missing = temp.file("missing/yt-dlp_linux");
  // Without any execute bit exec fails with EACCES, even for root.
  const std::string not_executable = temp.write_script("plain/tool", "exit 0\n", 0644);
  // A folder that bears the tool's name. With the 0644 file it makes up the "only unusable" case:
  // the name is found twice but cannot be run, so the error is EACCES and not ENOENT.
  temp.make_dir("folder/tool");
  const SpawnFailure cases[] = {
      {"missing path", missing, kPlainEnv, ENOENT,
       "[Errno 2] No such file or directory: '" + missing + "'"},
      {"mode 0644 path", not_executable, kPlainEnv, EACCES,
       "[Errno 13] Permission denied: '" + not_executable + "'"},
      {"bare name nowhere", "brelquin-no-such-tool", kPlainEnv, ENOENT,
       "[Errno 2] No such file or directory: 'brelquin-no-such-tool'"},
      {"bare name only unusable", "tool",
       {{"PATH", temp.file("plain") + ":" + temp.file("folder")}}, EACCES,
       "[Errno 13] Permission denied: 'tool'"},
  };
  for (const SpawnFailure& c : cases) {
    SCOPED_TRACE(c.description);
    try {
      ChildProcess::spawn(c.program, {}, c.env);
      // Without this line a spawn that wrongly succeeds would throw nothing and the case would
      // pass unchecked.
      ADD_FAILURE() << "spawn succeeded";
    } catch (const SpawnError& error) {
      EXPECT_EQ(error.error_number, c.error_number);
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ChildProcess, MergesStdoutAndStderrInWriteOrder) {
  TempDir temp;
  // The writes alternate between the two streams: "c", "warn\n", "d", "e\n". One shared pipe keeps
  // that order, while two pipes read one after the other would give "cd" and then "warn\ne\n".
  std::string script = temp.write_script(
      "talk", "printf c; printf 'warn\\n' >&2; printf 'd'; printf 'e\\n' >&2\n");
  Finished result = run(script);
  EXPECT_EQ(result.output, "cwarn\nde\n");
  EXPECT_EQ(result.status, 0);
}

TEST(ChildProcess, PassesArgumentsVerbatimWithoutAShell) {
  TempDir temp;
  std::string script =
      temp.write_script("args", "for a in \"$0\" \"$@\"; do printf '[%s]' \"$a\"; done\n");
  // A shell would split the first argument, expand $HOME and *, and drop an unquoted empty one.
  // The brackets the script prints make the empty argument visible as [].
  Finished result = run(script, {"two words", "$HOME", "*", ""});
  EXPECT_EQ(result.output, "[" + script + "][two words][$HOME][*][]");
}

TEST(ChildProcess, ReadsLargeOutputCompletely) {
  // 300000 bytes are more than a Linux pipe holds by default (64 KiB), so the child can finish
  // only while its output is being read, and the reader needs many rounds of its 4096-byte buffer.
  Finished result = run("/bin/sh", {"-c", "head -c 300000 /dev/zero"});
  EXPECT_EQ(result.output, std::string(300000, '\0'));
  EXPECT_EQ(result.status, 0);
}

TEST(ChildProcess, ChildSeesExactlyTheGivenEnvironment) {
  ScopedEnvVar parent_only("BRELQUIN_PARENT_ONLY", "must not leak");
  const EnvMap env = {{"A", "1"}, {"B", "two words"}, {"EMPTY", ""}, {"WEIRD", "x=y"}};
  Finished result = run("/usr/bin/env", {}, env);
  std::vector<std::string> lines = lines_of(result.output);
  // The order of the variables is not part of what is checked, so the lines are sorted before
  // comparing. The exact match also shows that nothing was added to the given map.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"A=1", "B=two words", "EMPTY=", "WEIRD=x=y"}));
}

TEST(ChildProcess, FindsABareNameThroughTheChildsPathNotOurs) {
  TempDir temp;
  temp.write_script("ours/brelquin-fake-tool", "echo ours\n");
  temp.write_script("plain/brelquin-fake-tool", "echo not executable\n", 0644);
  temp.make_dir("folder/brelquin-fake-tool");
  temp.write_script("theirs/brelquin-fake-tool", "echo theirs\n");
  // Our own PATH offers a runnable tool of the same name, so a lookup through the wrong PATH
  // prints "ours" instead of failing unnoticed.
  ScopedEnvVar our_path("PATH", temp.file("ours"));

  // The search has to go past an entry without the tool, a file without the execute bit and a
  // folder of that name before it reaches the script that runs. None of the three may end it
  // early.
  const EnvMap env = {{"PATH", temp.file("empty") + ":" + temp.file("plain") + ":" +
                                   temp.file("folder") + ":" + temp.file("theirs")}};
  Finished result = run("brelquin-fake-tool", {}, env);
  EXPECT_EQ(result.output, "theirs\n");

  // And the other way round: only our PATH has it.
  EXPECT_THROW(ChildProcess::spawn("brelquin-fake-tool", {}, kPlainEnv), SpawnError);
}

TEST(ChildProcess, EmptyPathEntryMeansTheCurrentFolder) {
  TempDir temp;
  temp.write_script("here/brelquin-fake-tool", "echo here\n");
  ScopedCurrentDir cwd(temp.file("here"));
  // An empty entry arises in three ways: the whole PATH is empty, it ends with a colon, or it
  // begins with one. "/nonexistent:" reads as "/nonexistent" followed by "".
  for (const char* path : {"", "/nonexistent:", ":/nonexistent"}) {
    SCOPED_TRACE(std::string("PATH=") + path);
    EXPECT_EQ(run("brelquin-fake-tool", {}, {{"PATH", path}}).output, "here\n");
  }
}

TEST(ChildProcess, InheritsTheWorkingDirectory) {
  TempDir temp;
  ScopedCurrentDir cwd(temp.path());
  // Both sides have symbolic links resolved, -P here and canonical() below, so a temporary folder
  // reached through a link still compares equal.
  EXPECT_EQ(run("/bin/pwd", {"-P"}).output,
            std::filesystem::canonical(temp.path()).string() + "\n");
}

// Redirects our stdin to a file for the lifetime of the object.
class ScopedStdin {
 public:
  // The copy of the old stdin gets a number of 3 or more, clear of the standard streams, and is
  // close-on-exec so that no child inherits it.
  explicit ScopedStdin(const std::string& path) : saved_(::fcntl(0, F_DUPFD_CLOEXEC, 3)) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    // The copy that dup2 makes on descriptor 0 does not carry close-on-exec over, so the child
    // still has it after exec although the file was opened with O_CLOEXEC.
    EXPECT_EQ(::dup2(fd, 0), 0);
    ::close(fd);
  }
  ~ScopedStdin() {
    if (saved_ >= 0) {
      ::dup2(saved_, 0);
      ::close(saved_);
    } else {
      ::close(0);
    }
  }

 private:
  // The earlier stdin, or -1 if there was none to copy; the destructor then closes 0 again instead
  // of restoring it.
  int saved_;
};

TEST(ChildProcess, InheritsStdin) {
  TempDir temp;
  ScopedStdin input(temp.write_file("input.txt", "from our stdin\n"));
  EXPECT_EQ(run("/bin/cat").output, "from our stdin\n");
}

// fd number -> link target, from `ls -l /proc/self/fd` run in the child.
std::map<int, std::string> descriptors_listed(const std::string& output) {
  std::map<int, std::string> fds;
  for (const std::string& line : lines_of(output)) {
    std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;  // the "total 0" line
    // The name is the last word before the arrow. In "... 00:00 3 -> pipe:[42]" the search starts
    // at the "3", just before the arrow's own space, and goes back to the space in front of it,
    // which yields 3 mapped to "pipe:[42]".
    std::size_t name_start = line.rfind(' ', arrow - 1) + 1;
    fds[std::stoi(line.substr(name_start, arrow - name_start))] = line.substr(arrow + 4);
  }
  return fds;
}

TEST(ChildProcess, PassesNoDescriptorButItsOutputPipe) {
  // Another child's pipe stays open in us while the second one starts.
  ChildProcess holder = ChildProcess::spawn("/bin/sh", {"-c", "exit 0"}, kPlainEnv);
  ASSERT_GE(holder.output_fd(), 0);
  // Close-on-exec from birth, or a concurrent fork+exec elsewhere would inherit it.
  EXPECT_NE(::fcntl(holder.output_fd(), F_GETFD) & FD_CLOEXEC, 0);
  // A descriptor opened without O_CLOEXEC, as a careless library might.
  int inheritable = ::open("/dev/null", O_RDONLY);
  // A number below 3 would mean it had taken the place of a standard stream, and the loop below,
  // which skips 0 to 2, would not notice it leaking.
  ASSERT_GE(inheritable, 3);
  ASSERT_EQ(::fcntl(inheritable, F_GETFD) & FD_CLOEXEC, 0);

  ChildProcess lister = ChildProcess::spawn("/bin/ls", {"-l", "/proc/self/fd"}, kPlainEnv);
  std::string output = read_all(lister);
  const pid_t lister_pid = lister.pid();
  EXPECT_EQ(lister.wait(), 0) << output;
  ::close(inheritable);
  EXPECT_EQ(holder.wait(), 0);

  std::map<int, std::string> fds = descriptors_listed(output);
  ASSERT_TRUE(fds.contains(1) && fds.contains(2)) << output;
  EXPECT_TRUE(fds[1].starts_with("pipe:")) << output;
  EXPECT_EQ(fds[1], fds[2]) << output;
  // ls has to open the folder it lists, and that descriptor appears in its own listing. It is the
  // one target above 2 that is allowed.
  const std::string own_listing = "/proc/" + std::to_string(lister_pid) + "/fd";
  for (const auto& [fd, target] : fds) {
    if (fd <= 2) continue;
    EXPECT_EQ(target, own_listing) << "fd " << fd << " leaked into the child:\n" << output;
  }
  EXPECT_FALSE(fds.contains(inheritable)) << output;
  // The tests may themselves run without a stdin, so descriptor 0 is checked only if the child has
  // one; it must not be the output pipe.
  if (fds.contains(0)) {
    EXPECT_NE(fds[0], fds[1]) << output;
  }
}

// Reads one "Name:\t<hex>" line of the child's /proc/self/status. grep runs
// directly (not under sh, which blocks signals while it waits).
unsigned long long child_status_mask(const std::string& field) {
  Finished result = run("/bin/grep", {"^" + field + ":", "/proc/self/status"});
  EXPECT_EQ(result.status, 0) << result.output;
  std::size_t tab = result.output.find('\t');
  if (tab == std::string::npos) {
    ADD_FAILURE() << "unexpected status line: " << result.output;
    // With all bits set, the callers' checks for cleared bits fail as well instead of passing on a
    // made-up zero.
    return ~0ULL;
  }
  // The mask is hexadecimal without a prefix, hence base 16: "0000000000001000" is 0x1000.
  return std::stoull(result.output.substr(tab + 1), nullptr, 16);
}

// Signal n sits at bit n - 1 of the kernel's masks: SIGPIPE is 13, so its bit is 1 << 12, or
// 0x1000.
unsigned long long signal_bit(int signal_number) { return 1ULL << (signal_number - 1); }

TEST(ChildProcess, ChildGetsDefaultSigpipeAndSigxfszEvenWhenWeIgnoreThem) {
  // exec turns handled signals back to their default but leaves ignored ones ignored, so the child
  // needs them reset explicitly. With SIGPIPE ignored, a child writing to a closed pipe would get
  // EPIPE rather than end.
  ScopedIgnoredSignal pipe_ignored(SIGPIPE);
  ScopedIgnoredSignal xfsz_ignored(SIGXFSZ);
  ScopedIgnoredSignal usr2_ignored(SIGUSR2);
  unsigned long long ignored = child_status_mask("SigIgn");
  EXPECT_EQ(ignored & signal_bit(SIGPIPE), 0u) << std::hex << ignored;
  EXPECT_EQ(ignored & signal_bit(SIGXFSZ), 0u) << std::hex << ignored;
  // Only those two are reset; other ignored signals stay ignored across exec.
  EXPECT_NE(ignored & signal_bit(SIGUSR2), 0u) << std::hex << ignored;
}

// A stop sends SIGINT, then SIGTERM: both must act on the child even when
// we were started with them ignored (a shell's background job has SIGINT
// ignored).
TEST(ChildProcess, ChildGetsDefaultSigintAndSigtermEvenWhenWeIgnoreThem) {
  ScopedIgnoredSignal int_ignored(SIGINT);
  ScopedIgnoredSignal term_ignored(SIGTERM);
  unsigned long long ignored = child_status_mask("SigIgn");
  EXPECT_EQ(ignored & signal_bit(SIGINT), 0u) << std::hex << ignored;
  EXPECT_EQ(ignored & signal_bit(SIGTERM), 0u) << std::hex << ignored;
}

// The process group id (field 5 of /proc/PID/stat) of `pid`.
pid_t process_group_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  // The command name in parentheses may contain spaces or ')' itself, so parsing starts two
  // characters after the last ')'. From "12 (sleep) S 10 20" that leaves "S 10 20": state S,
  // parent 10, group 20.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string state;
  pid_t parent = 0, group = 0;
  fields >> state >> parent >> group;
  return group;
}

TEST(ChildProcess, ChildLeadsAProcessGroupOfItsOwn) {
  ChildProcess child = ChildProcess::spawn("/bin/sleep", {"600"}, kPlainEnv);
  EXPECT_EQ(process_group_of(child.pid()), child.pid());
  // With a group apart from ours, a signal sent to the child's group cannot hit the test process.
  EXPECT_NE(process_group_of(child.pid()), ::getpgrp());
  // Ends the long sleep, which destroying the object would not do. True means the child was still
  // running when the signal went out.
  ASSERT_TRUE(child.group().signal(SIGKILL));
  EXPECT_EQ(child.wait(), -SIGKILL);
}

// The group's signal reaches what the child started, and says whether the
// child itself still ran; once the child is reaped it sends nothing, for
// its pid may be another process's by then.
TEST(ChildProcess, GroupSignalsReachGrandchildrenButNeverAReapedChild) {
  // The shell prints the pid of its background sleep and then becomes a sleep itself through exec,
  // so the child's pid stays the same and both processes are in the child's group.
  ChildProcess child = ChildProcess::spawn(
      "/bin/sh", {"-c", "sleep 600 & echo $!; exec sleep 600"}, kPlainEnv);
  char buffer[64];
  std::string line;
  // Reads just to the first newline. Both sleeps keep the pipe's write end open, so waiting for
  // the end of the output would block for as long as they run.
  while (line.find('\n') == std::string::npos) {
    const std::size_t count = child.read(buffer, sizeof buffer);
    ASSERT_GT(count, 0u);
    line.append(buffer, count);
  }
  const pid_t grandchild = std::stoi(line);
  // Taken before wait(), so the later call shows that even a group obtained while the child ran
  // refuses once it is reaped.
  const ChildGroup group = child.group();
  EXPECT_TRUE(group.signal(SIGTERM));
  EXPECT_EQ(child.wait(), -SIGTERM);
  EXPECT_FALSE(group.signal(SIGKILL)) << "sent to a reaped child's group";
  // The grandchild got the SIGTERM too; it is gone or a zombie of init.
  for (int tries = 0; tries < 200; ++tries) {
    // Up to 200 looks, 10 ms apart, give the signal about two seconds to act. A stat file that is
    // gone, or state Z after the name, ends the test as passed.
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string text;
    if (!std::getline(stat, text) || text.find(") Z ") != std::string::npos) return;
    ::usleep(10'000);
  }
  ADD_FAILURE() << "the grandchild " << grandchild << " still runs";
  ::kill(grandchild, SIGKILL);
}

TEST(ChildProcess, AGroupSignalAfterTheChildEndedSaysSo) {
  ChildProcess child = ChildProcess::spawn("/bin/sh", {"-c", "exit 3"}, kPlainEnv);
  char byte;
  // Zero bytes show only that the output is closed, which can come a moment before the exit
  // itself; the poll below waits for that.
  EXPECT_EQ(child.read(&byte, 1), 0u);
  // Ended, not yet reaped: the group may still be signalled, but the child
  // did not get it while it ran.
  pollfd ended{child.exit_fd(), POLLIN, 0};
  // poll() skips negative descriptors, so without this check a missing one would show only as a
  // ten-second timeout.
  ASSERT_GE(child.exit_fd(), 0);
  ASSERT_EQ(::poll(&ended, 1, 10'000), 1);
  EXPECT_FALSE(child.group().signal(SIGINT));
  EXPECT_EQ(child.wait(), 3);
  EXPECT_EQ(child.exit_fd(), -1);
  // A group made without a child has nothing to signal and must answer false.
  EXPECT_FALSE(ChildGroup().signal(SIGINT));
}

TEST(ChildProcess, ChildBlocksNoSignalEvenWhenTheSpawningThreadDoes) {
  // Starts with all bits set, so the last check also fails if the thread returns before it has
  // stored a mask, as a failed ASSERT inside the lambda makes it do.
  unsigned long long blocked = ~0ULL;
  // A separate thread keeps the mask change away from the rest of the tests.
  std::thread spawner([&] {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    // A thread's mask passes through fork and exec, so SIGUSR1 would stay blocked in the child
    // unless spawn clears the mask.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &block, nullptr), 0);
    blocked = child_status_mask("SigBlk");
  });
  spawner.join();
  EXPECT_EQ(blocked, 0u) << std::hex << blocked;
}

TEST(ChildProcess, WaitClosesTheOutputAndCanBeRepeated) {
  ChildProcess child = ChildProcess::spawn("/bin/sh", {"-c", "echo hi; exit 5"}, kPlainEnv);
  EXPECT_EQ(read_all(child), "hi\n");
  EXPECT_EQ(child.wait(), 5);
  EXPECT_EQ(child.output_fd(), -1);
  // The status has to be remembered: the child is reaped by the first call, and asking the system
  // for it again would fail with ECHILD.
  EXPECT_EQ(child.wait(), 5);
  char byte;
  EXPECT_EQ(child.read(&byte, 1), 0u);
}

// A signal handled on the job's thread interrupts its read or its wait:
// each is made again, and the output and the exit status come whole.
TEST(ChildProcess, ReadAndWaitAreMadeAgainWhenInterrupted) {
  ChildProcess child = ChildProcess::spawn("/bin/sh", {"-c", "echo hi; exit 5"}, kPlainEnv);
  // Two interruptions in a row, so that code which tries again just once would still fail.
  posix_call::interrupt_next(2);
  EXPECT_EQ(read_all(child), "hi\n");
  posix_call::interrupt_next(2);  // waitid
  EXPECT_EQ(child.wait(), 5);

  // Needs a new child, since the first is already reaped and leaves nothing to wait for.
  ChildProcess second = ChildProcess::spawn("/bin/sh", {"-c", "exit 6"}, kPlainEnv);
  posix_call::interrupt_next(2, 1);  // waitpid, after waitid
  EXPECT_EQ(second.wait(), 6);
  // Leaves no interruption pending for the tests that follow.
  posix_call::interrupt_next(0);
}

TEST(ChildProcess, MovesOwnership) {
  ChildProcess first = ChildProcess::spawn("/bin/sh", {"-c", "echo moved; exit 4"}, kPlainEnv);
  const pid_t pid = first.pid();
  const int fd = first.output_fd();
  ChildProcess second = std::move(first);
  // The source gives up both the pid and the descriptor, so just one object can reap the child or
  // close its pipe.
  EXPECT_EQ(first.pid(), -1);
  EXPECT_EQ(first.output_fd(), -1);
  EXPECT_EQ(second.pid(), pid);
  EXPECT_EQ(second.output_fd(), fd);

  ChildProcess third = ChildProcess::spawn("/bin/sh", {"-c", "exit 0"}, kPlainEnv);
  // Reaped before the assignment below, so replacing it drops no running child.
  EXPECT_EQ(third.wait(), 0);
  third = std::move(second);
  EXPECT_EQ(third.pid(), pid);
  EXPECT_EQ(read_all(third), "moved\n");
  EXPECT_EQ(third.wait(), 4);
  // With no child left there is no status to give back, so the call throws instead of returning a
  // number that could pass for one.
  EXPECT_THROW(first.wait(), std::logic_error);
}

TEST(ChildProcess, DestructorLeavesTheChildRunning) {
  pid_t pid = -1;
  {
    ChildProcess child = ChildProcess::spawn("/bin/sleep", {"600"}, kPlainEnv);
    // Copied out because the object is gone by the time the child is checked.
    pid = child.pid();
  }
  // Still ours and not reaped: waitpid would report ECHILD otherwise.
  int status = 0;
  // With WNOHANG, 0 means the child exists and has not changed state, so it is still running.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // Reaps by hand what the destructor left alone; otherwise a zombie would remain for as long as
  // the tests run.
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace
}  // namespace brelquin
