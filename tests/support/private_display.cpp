#include "support/private_display.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <signal.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace brelquin {
namespace {

// The servers this process started. Stopped and reaped when the process
// ends, so that their time counts as the test run's; by then no test talks
// to them any more.
class Servers {
 public:
  ~Servers() {
    for (ChildProcess& server : servers_) ::kill(server.pid(), SIGTERM);
    for (ChildProcess& server : servers_) {
      try {
        server.wait();
      } catch (const std::exception&) {
        // Already reaped: nothing left to do.
      }
    }
  }
  ChildProcess& add(ChildProcess server) { return servers_.emplace_back(std::move(server)); }

 private:
  std::vector<ChildProcess> servers_;
};

}  // namespace

std::string start_private_display(int width, int height) {
  static Servers servers;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -displayfd 1: once it accepts clients, the server writes its display
  // number on standard output (the pipe we read, merged with its messages).
  // Should this process be killed, the server goes with it.
  ChildProcess& server = servers.add(ChildProcess::spawn(
      "setpriv", {"--pdeathsig", "SIGTERM", "--", "Xvfb", "-displayfd", "1", "-screen", "0", screen,
                  "-nolisten", "tcp", "-noreset"},
      clean_subprocess_env()));
  std::string output;
  std::array<char, 256> buffer;
  while (const std::size_t count = server.read(buffer.data(), buffer.size())) {
    output.append(buffer.data(), count);
    // The number is a line of its own, after any warnings.
    for (std::size_t end; (end = output.find('\n')) != std::string::npos;) {
      const std::string line = output.substr(0, end);
      output.erase(0, end + 1);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
        return ":" + line;
    }
  }
  throw std::runtime_error("Xvfb did not start: " + output);
}

std::string test_display() {
  if (const char* shared = std::getenv("BRELQUIN_TEST_DISPLAY"); shared && *shared) return shared;
  static const std::string own = start_private_display(1280, 1024);
  return own;
}

void load_x_resources(const std::string& resources) {
  TempDir folder;
  const std::string file = folder.write_file("resources", resources);
  // No C preprocessor here: xrdb would run cpp on the file otherwise.
  const ProgramResult loaded = run_program("xrdb", {"-nocpp", "-merge", file});
  if (loaded.status != 0) throw std::runtime_error("xrdb failed: " + loaded.output);
}

}  // namespace brelquin
