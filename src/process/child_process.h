// Starting yt-dlp as a child process without a shell and reading its merged
// standard output and error from one pipe. Each child leads a process group
// of its own, so that it can be stopped together with what it starts
// (ffmpeg), from any thread, without ever signalling a process that only
// reuses its pid.
#pragma once

#include "process/child_env.h"

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelquin {

// Starting a child failed. what() reads "[Errno N] <strerror(N)>: '<program>'"
// so it can be shown to the user as is.
struct SpawnError : std::runtime_error {
  SpawnError(int error_number, const std::string& program);
  int error_number;
};

struct ReapGuard;

// Signals one child and its process group from any thread, but only until
// the child is reaped: from then on its pid, and so its group's id, may
// belong to an unrelated process. Copies share the child.
class ChildGroup {
 public:
  // A group of no child: signal() does nothing.
  ChildGroup() = default;
  bool has_child() const { return guard_ != nullptr; }

  // Sends `signal_number` to every process of the child's group, and to
  // the child itself should it have moved to another group, unless the
  // child has been reaped. True when the signal reached the child while it
  // still ran (it had not ended); false when it had ended or been reaped,
  // or for no child.
  bool signal(int signal_number) const;

 private:
  friend class ChildProcess;
  explicit ChildGroup(std::shared_ptr<ReapGuard> guard) : guard_(std::move(guard)) {}
  std::shared_ptr<ReapGuard> guard_;
};

// One running child whose stdout and stderr arrive merged in one pipe.
class ChildProcess {
 public:
  // Starts `program` with argv {program, args...} and exactly the environment
  // `env`; no shell. stdin and the working directory are inherited. The
  // child leads a new process group, and starts with SIGPIPE, SIGXFSZ,
  // SIGINT and SIGTERM at their defaults (even where we ignore them, or
  // were started with them ignored) and no signal blocked. A program
  // without "/" is looked up in env's PATH (not ours); an empty entry means
  // the current folder. Throws SpawnError on any failure (ENOENT when nothing
  // was found, EACCES when only non-executable matches were).
  static ChildProcess spawn(const std::string& program, const std::vector<std::string>& args,
                            const EnvMap& env);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Closes the pipe but does NOT wait: a child not waited for is left behind
  // (as a zombie once it exits). Callers always wait().
  ~ChildProcess();

  // Reads up to `size` bytes of output; 0 means end of output (or the pipe
  // was already closed by wait()). Retries on EINTR; throws std::system_error
  // on a read error.
  std::size_t read(char* buffer, std::size_t size);

  // Closes the pipe (a child still writing then gets SIGPIPE) and waits for
  // the child: its exit code, or minus the signal number that ended it.
  // A second call returns the same value. Throws std::system_error if
  // waiting fails, std::logic_error on a moved-from object.
  int wait();

  // True once the child has ended (it may still wait to be reaped), looked
  // at without reaping it.
  bool has_ended() const;

  // Closes our end of the output pipe without waiting for its end: a
  // descendant that still holds the pipe gets EPIPE (or SIGPIPE) when it
  // next writes. read() then returns 0.
  void close_output();

  pid_t pid() const { return pid_; }
  // The read end of the output pipe, or -1 once closed.
  int output_fd() const { return output_fd_; }
  // A descriptor that polls readable once the child has ended (a pidfd),
  // for waiting with a time-out; -1 where the kernel offers none, or once
  // reaped.
  int exit_fd() const { return exit_fd_; }
  // The child's process group, for signalling it from another thread.
  ChildGroup group() const { return ChildGroup(guard_); }

 private:
  ChildProcess(pid_t pid, int output_fd);
  void close_exit_fd();

  pid_t pid_ = -1;
  int output_fd_ = -1;
  int exit_fd_ = -1;
  std::shared_ptr<ReapGuard> guard_;  // shared with every ChildGroup of this child
  std::optional<int> exit_status_;
};

}  // namespace brelquin
