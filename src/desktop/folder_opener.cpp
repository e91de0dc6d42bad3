#include "desktop/folder_opener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace brelquin {
namespace {

// posix_spawn's attributes and file actions, released however we leave.
struct SpawnSetup {
  SpawnSetup() {
    ok = ::posix_spawnattr_init(&attributes) == 0;
    ok = ::posix_spawn_file_actions_init(&actions) == 0 && ok;
  }
  ~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
  }
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  bool ok;
};

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void open_folder(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
  SpawnSetup setup;
  if (!setup.ok) return;
  // The file manager it may start lives on as the user's: it gets the
  // signals a program started from a terminal gets, and none of our
  // descriptors (the X connection, the bus, job pipes).
  sigset_t to_default;
  sigemptyset(&to_default);
  for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT}) sigaddset(&to_default, signal);
  sigset_t nothing_blocked;
  sigemptyset(&nothing_blocked);
  if (::posix_spawnattr_setsigdefault(&setup.attributes, &to_default) != 0 ||
      ::posix_spawnattr_setsigmask(&setup.attributes, &nothing_blocked) != 0 ||
      ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) !=
          0 ||
      ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) != 0)
    return;
  std::string program = "xdg-open";
  std::string argument = folder;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0)
    return;
  try {
    std::thread(reap, pid).detach();
  } catch (const std::system_error&) {
    // No thread to be had: reap it now if it is already done, else it
    // stays a zombie until the program ends.
    ::waitpid(pid, nullptr, WNOHANG);
  }
}

}  // namespace brelquin
