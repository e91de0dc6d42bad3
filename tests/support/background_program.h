// A program the test starts and goes on beside (the real program, or a
// launcher in front of it): its own HOME, its standard output and error in
// a log file; killed and reaped if the test ends before it does.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace brelquin {

class BackgroundProgram {
 public:
  // Starts `command` (its first word looked up in PATH) in this process's
  // environment with HOME set to `home`, or unset for nullopt; throws when
  // it cannot be started.
  BackgroundProgram(std::vector<std::string> command, const std::optional<std::string>& home,
                    const std::string& log);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  pid_t pid() const { return pid_; }

  // The wait status once the program has ended, or nothing yet.
  std::optional<int> poll_status();
  // The same, looked at until `timeout` has passed.
  std::optional<int> end_status(std::chrono::milliseconds timeout);
  // The exit status once the program has ended (128 plus the signal's
  // number for one a signal ended, as a shell has it), or nothing yet.
  std::optional<int> poll_exit();

 private:
  pid_t pid_ = 0;  // 0 once reaped
};

}  // namespace brelquin
