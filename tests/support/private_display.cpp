#include "support/private_display.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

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
                  "-nolisten", "tcp", "-noreset"},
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

void load_x_resources(const std::string& resources) {
  TempDir folder;
  const std::string file = folder.write_file("resources", resources);
  // No C preprocessor here: xrdb would run cpp on the file otherwise.
  const ProgramResult loaded = run_program("xrdb", {"-nocpp", "-merge", file});
  if (loaded.status != 0) throw std::runtime_error("xrdb failed: " + loaded.output);
}

}  // namespace brelquin
