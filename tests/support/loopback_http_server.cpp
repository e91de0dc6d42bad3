/*
 * Runs a Python script as a child process and learns its port from the first line it prints. The
 * constructor makes a pipe, spawns the server with the write end as its standard output, closes
 * its own copy and waits for that line; url() then builds addresses from the port. stop() ends and
 * reaps the child, both on destruction and when start-up fails.
 */
#include "support/loopback_http_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <vector>

extern char** environ;

namespace brelquin {
namespace {

constexpr const char* PYTHON = "/usr/bin/python3";
constexpr auto STARTUP_TIMEOUT = std::chrono::seconds(10);

// Takes the error number as an argument because the posix_spawn functions return it instead of
// setting errno.
[[noreturn]] void throw_error(int error_number, const std::string& what) {
  throw std::system_error(error_number, std::generic_category(), what);
}

// Owns one descriptor and closes it once; -1 means none, so reset may be called again.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Starts the server with its standard output on `out_fd`; standard error
// stays the test's, so a failing server explains itself there.
pid_t spawn_server(const std::string& script, const std::string& folder,
                   const std::vector<std::string>& more_args, int out_fd) {
  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawn_file_actions_init(&actions)) throw_error(rc, "posix_spawn_file_actions_init");
  // The copy made by dup2 stays open across exec, while the pipe's own ends are closed there by
  // O_CLOEXEC. A failure is kept in rc, so that the actions are still destroyed below.
  int rc = posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  // -I: no PYTHON* variables and no user site, whatever this shell carries.
  std::vector<std::string> args = {PYTHON, "-I", script, folder};
  args.insert(args.end(), more_args.begin(), more_args.end());
  // The pointers refer into the strings of args, so they are taken only after its last insertion,
  // which could move them.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (rc == 0) rc = posix_spawn(&pid, PYTHON, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw_error(rc, std::string("posix_spawn ") + PYTHON);
  return pid;
}

// The first line the server prints, read within STARTUP_TIMEOUT.
std::string read_first_line(int fd) {
  std::string text;
  // One fixed deadline for the whole line: partial reads and interrupted calls do not extend the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + STARTUP_TIMEOUT;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the HTTP server did not report its port");
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0) {
      if (errno == EINTR) continue;
      throw_error(errno, "poll");
    }
    if (polled == 0) continue;
    char buffer[256];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      throw_error(errno, "read");
    }
    if (count == 0) throw std::runtime_error("the HTTP server ended before reporting its port");
    text.append(buffer, static_cast<std::size_t>(count));
  }
  return text.substr(0, text.find('\n'));
}

int parse_port(const std::string& line) {
  std::size_t used = 0;
  int port = 0;
  try {
    port = std::stoi(line, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The whole line must be a number from 1 to 65535: "8080" passes, "8080x" fails because only 4
  // of its 5 characters were used.
  if (used == 0 || used != line.size() || port <= 0 || port > 65535)
    throw std::runtime_error("the HTTP server reported no port but: " + line);
  return port;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(const std::string& script, const std::string& folder,
                                       const std::vector<std::string>& more_args) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) throw_error(errno, "pipe2");
  Fd read_end(ends[0]);
  Fd write_end(ends[1]);
  pid_ = spawn_server(script, folder, more_args, write_end.get());
  write_end.reset();  // so a server that dies shows up as end of output
  // The destructor does not run when a constructor throws, so the child has to be stopped here.
  try {
    port_ = parse_port(read_first_line(read_end.get()));
  } catch (...) {
    stop();
    throw;
  }
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

std::string LoopbackHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

void LoopbackHttpServer::stop() {
  // Makes a second call harmless and keeps -1 away from kill, where it would mean every process
  // this one may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace brelquin
