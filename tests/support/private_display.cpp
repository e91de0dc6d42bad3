#include "support/private_display.h"

#include "process/child_env.h"
#include "process/child_process.h"

#include <array>
#include <stdexcept>
#include <vector>

namespace brelquin {

std::string start_private_display(int width, int height) {
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -displayfd 1: once it accepts clients, the server writes its display
  // number on standard output (the pipe we read, merged with its messages).
  // Kept until the process ends: destroying a ChildProcess closes our end
  // of its pipe but leaves the server running, as it must.
  static std::vector<ChildProcess> servers;
  ChildProcess* server = &servers.emplace_back(ChildProcess::spawn(
      "setpriv", {"--pdeathsig", "SIGTERM", "--", "Xvfb", "-displayfd", "1", "-screen", "0", screen,
                  "-nolisten", "tcp"},
      clean_subprocess_env()));
  std::string output;
  std::array<char, 256> buffer;
  while (const std::size_t count = server->read(buffer.data(), buffer.size())) {
    output.append(buffer.data(), count);
    // The number is a line of its own, after any warnings.
    for (std::size_t end; (end = output.find('\n')) != std::string::npos;) {
      const std::string line = output.substr(0, end);
      output.erase(0, end + 1);
      if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
        return ":" + line;
    }
  }
  server->wait();
  throw std::runtime_error("Xvfb did not start: " + output);
}

}  // namespace brelquin
