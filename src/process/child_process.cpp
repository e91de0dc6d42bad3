#include "process/child_process.h"

#include "process/posix_call.h"
#include "process/search_path.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

namespace brelquin {

// What a ChildProcess and its ChildGroups share: reaping happens under the
// mutex, and a signal is sent under it only while `reaped` is false.
struct ReapGuard {
  explicit ReapGuard(pid_t pid) : pid(pid) {}
  std::mutex mutex;
  const pid_t pid;     // the child's, and its group's id
  bool reaped = false;
};

namespace {

std::string spawn_error_text(int error_number, const std::string& program) {
  return "[Errno " + std::to_string(error_number) + "] " + std::strerror(error_number) + ": '" +
         program + "'";
}

class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { reset(); }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    // No retry on EINTR: Linux has released the descriptor either way.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Every posix_spawn_* call reports failure as a returned error number.
void check_spawn_call(int rc, const std::string& program) {
  if (rc != 0) throw SpawnError(rc, program);
}

class SpawnFileActions {
 public:
  explicit SpawnFileActions(const std::string& program) {
    check_spawn_call(::posix_spawn_file_actions_init(&actions_), program);
  }
  ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  explicit SpawnAttributes(const std::string& program) {
    check_spawn_call(::posix_spawnattr_init(&attributes_), program);
  }
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// NUL-terminated char* view over owned strings, valid while this lives.
class CStringArray {
 public:
  explicit CStringArray(std::vector<std::string> strings) : strings_(std::move(strings)) {
    pointers_.reserve(strings_.size() + 1);
    for (std::string& text : strings_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  CStringArray(const CStringArray&) = delete;
  CStringArray& operator=(const CStringArray&) = delete;
  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Strings with a NUL byte would be cut short silently; refuse them instead.
std::vector<std::string> argv_strings(const std::string& program,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  for (const std::string& arg : argv) {
    if (has_nul(arg)) throw SpawnError(EINVAL, program);
  }
  return argv;
}

std::vector<std::string> envp_strings(const EnvMap& env, const std::string& program) {
  std::vector<std::string> envp;
  envp.reserve(env.size());
  for (const auto& [name, value] : env) {
    if (name.empty() || name.find('=') != std::string::npos || has_nul(name) || has_nul(value)) {
      throw SpawnError(EINVAL, program);
    }
    envp.push_back(name + "=" + value);
  }
  return envp;
}

// posix_spawnp would search OUR PATH; the child's own PATH is what counts.
// Mirrors execvp: the first executable regular file wins; EACCES if only
// unusable matches were seen, else ENOENT.
std::string resolve_program(const std::string& program, const EnvMap& env) {
  if (program.empty()) throw SpawnError(ENOENT, program);
  if (program.find('/') != std::string::npos) return program;

  const auto path_entry = env.find("PATH");
  const SearchResult result = search_command(
      program, path_entry != env.end() ? std::optional(path_entry->second) : std::nullopt,
      {CommandSearch::EmptyPath::current_folder, CommandSearch::Runnable::regular_file});
  if (result.found) return *result.found;
  throw SpawnError(result.saw_unusable ? EACCES : ENOENT, program);
}

void route_output_to_pipe(SpawnFileActions& actions, int write_fd, const std::string& program) {
  // dup2 onto 1 and 2 also clears close-on-exec there, even when write_fd is
  // already 1 or 2.
  check_spawn_call(::posix_spawn_file_actions_adddup2(actions.get(), write_fd, STDOUT_FILENO),
                   program);
  check_spawn_call(::posix_spawn_file_actions_adddup2(actions.get(), write_fd, STDERR_FILENO),
                   program);
  // Whatever else we hold (the X connection, Tcl's notifier pipes, other
  // jobs' pipes) stays out of the child, CLOEXEC or not.
  check_spawn_call(::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1),
                   program);
}

// The child starts with default SIGPIPE/SIGXFSZ and nothing blocked, whatever
// the spawning thread has ignored or masked; SIGINT and SIGTERM at their
// defaults too, since a stop sends them (a program started in the background
// by a shell has SIGINT ignored, and exec would keep that). It leads a
// process group of its own, so a stop reaches the programs it starts, and
// nothing aimed at our group (a Ctrl+C in our terminal) reaches it.
void set_child_attributes(SpawnAttributes& attributes, const std::string& program) {
  sigset_t to_default;
  sigemptyset(&to_default);
  for (const int signal_number : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM})
    sigaddset(&to_default, signal_number);
  check_spawn_call(::posix_spawnattr_setsigdefault(attributes.get(), &to_default), program);

  sigset_t nothing_blocked;
  sigemptyset(&nothing_blocked);
  check_spawn_call(::posix_spawnattr_setsigmask(attributes.get(), &nothing_blocked), program);

  check_spawn_call(::posix_spawnattr_setpgroup(attributes.get(), 0), program);

  check_spawn_call(::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGDEF |
                                                                    POSIX_SPAWN_SETSIGMASK |
                                                                    POSIX_SPAWN_SETPGROUP),
                   program);
}

// A pidfd for `pid` (readable once it has ended), or -1 on a kernel without
// them. Safe against pid reuse: the child is ours and not yet reaped.
int open_exit_fd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

void close_fd(int& fd) {
  // No retry on EINTR: Linux has released the descriptor either way.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

SpawnError::SpawnError(int error_number, const std::string& program)
    : std::runtime_error(spawn_error_text(error_number, program)), error_number(error_number) {}

ChildProcess ChildProcess::spawn(const std::string& program, const std::vector<std::string>& args,
                                 const EnvMap& env) {
  const std::string executable = resolve_program(program, env);
  const CStringArray argv(argv_strings(program, args));
  const CStringArray envp(envp_strings(env, program));

  // O_CLOEXEC from the start: other threads spawn children concurrently.
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw SpawnError(errno, program);
  OwnedFd read_end(pipe_fds[0]);
  OwnedFd write_end(pipe_fds[1]);

  SpawnFileActions actions(program);
  route_output_to_pipe(actions, write_end.get(), program);
  SpawnAttributes attributes(program);
  set_child_attributes(attributes, program);

  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(),
                         envp.data());
  // Our copy of the write end would keep the output open after the child exits.
  write_end.reset();
  if (rc != 0) throw SpawnError(rc, program);
  return ChildProcess(pid, read_end.release());
}

bool ChildGroup::signal(int signal_number) const {
  if (!guard_) return false;
  const std::lock_guard lock(guard_->mutex);
  if (guard_->reaped) return false;
  // Whether the child has ended, looked at without reaping it. Should even
  // that fail (SIGCHLD ignored: the kernel reaps by itself), the pid may be
  // another process's already: send nothing.
  siginfo_t info{};
  if (::waitid(P_PID, guard_->pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  // An ended child's group may still hold what it started; while the child
  // is unreaped, its group id cannot be anyone else's.
  const bool running = info.si_pid == 0;
  const bool to_group = ::kill(-guard_->pid, signal_number) == 0;
  // A child that moved itself into another group is signalled by itself.
  // One still in its group got the signal already: a second SIGINT could
  // reach its handler twice, so only SIGKILL goes to it both ways.
  bool to_child = false;
  if (running && (signal_number == SIGKILL || ::getpgid(guard_->pid) != guard_->pid))
    to_child = ::kill(guard_->pid, signal_number) == 0;
  return running && (to_group || to_child);
}

ChildProcess::ChildProcess(pid_t pid, int output_fd)
    : pid_(pid),
      output_fd_(output_fd),
      exit_fd_(open_exit_fd(pid)),
      guard_(std::make_shared<ReapGuard>(pid)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_fd_(std::exchange(other.output_fd_, -1)),
      exit_fd_(std::exchange(other.exit_fd_, -1)),
      guard_(std::move(other.guard_)),
      exit_status_(std::exchange(other.exit_status_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    close_output();
    close_exit_fd();
    pid_ = std::exchange(other.pid_, -1);
    output_fd_ = std::exchange(other.output_fd_, -1);
    exit_fd_ = std::exchange(other.exit_fd_, -1);
    guard_ = std::move(other.guard_);
    exit_status_ = std::exchange(other.exit_status_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  close_output();
  close_exit_fd();
}

std::size_t ChildProcess::read(char* buffer, std::size_t size) {
  if (output_fd_ < 0) return 0;
  for (;;) {
    ssize_t n = BRELQUIN_POSIX_CALL(read(output_fd_, buffer, size));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "read child output");
    }
  }
}

int ChildProcess::wait() {
  if (exit_status_) return *exit_status_;
  if (pid_ <= 0) throw std::logic_error("ChildProcess::wait without a child");
  close_output();
  // First only wait for the end, without reaping and without the lock: a
  // stop may signal the group meanwhile. Reaping a child that has ended
  // then takes no time under the lock.
  siginfo_t info{};
  while (BRELQUIN_POSIX_CALL(waitid(P_PID, pid_, &info, WEXITED | WNOWAIT)) < 0) {
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitid");
  }
  int status = 0;
  {
    const std::lock_guard lock(guard_->mutex);
    while (BRELQUIN_POSIX_CALL(waitpid(pid_, &status, 0)) < 0) {
      if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    guard_->reaped = true;
  }
  close_exit_fd();
  exit_status_ = WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
  return *exit_status_;
}

bool ChildProcess::has_ended() const {
  if (exit_status_) return true;
  if (pid_ <= 0) return true;
  siginfo_t info{};
  // Failing (SIGCHLD ignored: the kernel reaped it), the child is gone too.
  if (::waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid != 0;
}

void ChildProcess::close_output() { close_fd(output_fd_); }

void ChildProcess::close_exit_fd() { close_fd(exit_fd_); }

}  // namespace brelquin
