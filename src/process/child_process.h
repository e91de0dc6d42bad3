// Starting yt-dlp as a child process without a shell and reading its merged
// standard output and error from one pipe.
#pragma once

#include "process/child_env.h"

#include <sys/types.h>

#include <cstddef>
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

// One running child whose stdout and stderr arrive merged in one pipe.
class ChildProcess {
 public:
  // Starts `program` with argv {program, args...} and exactly the environment
  // `env`; no shell. stdin and the working directory are inherited. A program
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
  // waitpid fails, std::logic_error on a moved-from object.
  int wait();

  pid_t pid() const { return pid_; }
  // The read end of the output pipe, or -1 once closed.
  int output_fd() const { return output_fd_; }

 private:
  ChildProcess(pid_t pid, int output_fd) : pid_(pid), output_fd_(output_fd) {}
  void close_output();

  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::optional<int> exit_status_;
};

}  // namespace brelquin
