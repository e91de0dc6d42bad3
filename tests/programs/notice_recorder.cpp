// notice_recorder ADDRESS LOG
// A desktop's notification service on the session bus at ADDRESS, which
// answers every notice and shows none. Prints "ready" once it owns the
// service's name; on SIGTERM or SIGINT it appends every notice it got to
// LOG, one line each ("<summary> | <body>", line feeds shown as "\n"), and
// ends. scripts/run_ctest.sh gives the tests this bus as the caller's own:
// a notice recorded there is one that would have reached the desktop.
#include "support/session_bus.h"

#include <signal.h>

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::string one_line(std::string text) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.replace(at, 1, "\\n");
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: notice_recorder ADDRESS LOG\n";
    return 2;
  }
  // Blocked before the service's thread starts, so only sigwait sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  try {
    using brelquin::FakeNotificationService;
    const FakeNotificationService service(argv[1], FakeNotificationService::Answer::at_once);
    std::cout << "ready" << std::endl;
    int signal = 0;
    sigwait(&stop, &signal);
    std::ofstream log(argv[2], std::ios::app);
    for (const FakeNotificationService::Call& call : service.calls())
      log << one_line(call.summary) << " | " << one_line(call.body) << '\n';
    return log ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "notice_recorder: " << error.what() << '\n';
    return 1;
  }
}
