/*
 * Starts a child with posix_spawnp and collects it with waitpid. The constructor fills pid_,
 * poll_status zeroes it once the child is reaped, and the destructor kills and reaps a child still
 * running. end_status and poll_exit both go through poll_status, so whichever sees the end first
 * takes the only status, and asking again throws std::logic_error.
 */
#include "support/background_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <thread>

extern char** environ;

namespace brelquin {

BackgroundProgram::BackgroundProgram(std::vector<std::string> command,
                                     const std::optional<std::string>& home,
                                     const std::string& log) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry)
    if (!std::string_view(*entry).starts_with("HOME=")) env.emplace_back(*entry);
  if (home) env.push_back("HOME=" + *home);
  // envp and argv hold pointers into the strings of env and command, so neither vector may change
  // before posix_spawnp returns.
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  int rc = posix_spawn_file_actions_init(&actions);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "spawn actions");
  rc = posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                        0644);
  // Descriptor 2 duplicates 1 and shares its file offset; opening the log twice would let the two
  // streams overwrite each other.
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (rc == 0) rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = 0;
    throw std::system_error(rc, std::generic_category(), "posix_spawn");
  }
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

std::optional<int> BackgroundProgram::poll_status() {
  if (pid_ <= 0) throw std::logic_error("BackgroundProgram: reaped already");
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == 0 || (done < 0 && errno == EINTR)) return std::nullopt;
  if (done < 0) throw std::system_error(errno, std::generic_category(), "waitpid");
  // The kernel may reuse a reaped process's number, so the destructor must no longer signal it.
  pid_ = 0;
  return status;
}

std::optional<int> BackgroundProgram::end_status(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Polled before the deadline is checked, so a zero timeout still looks once.
    if (const std::optional<int> status = poll_status()) return status;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::optional<int> BackgroundProgram::poll_exit() {
  const std::optional<int> status = poll_status();
  if (!status) return std::nullopt;
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
  return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
}

}  // namespace brelquin
