// A window manager of the test's own on the test's display (metacity,
// openbox), and what it says about the window it frames.
#pragma once

#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <signal.h>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brelquin {

class WindowManager {
 public:
  // Starts `program` with `args` and a HOME of its own on DISPLAY, and
  // waits until it runs: once it names the frame requests among what it
  // supports. Throws when it does not within 20 s.
  WindowManager(const std::string& program, const std::vector<std::string>& args = {}) {
    EnvMap env = clean_subprocess_env();
    env["HOME"] = home_.make_dir("home");
    process_ = std::make_unique<ChildProcess>(ChildProcess::spawn(program, args, env));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run_program("xprop", {"-root", "_NET_SUPPORTED"}).output.find("_NET_REQUEST_FRAME_EXTENTS") ==
           std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error(program + " did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~WindowManager() {
    ::kill(process_->pid(), SIGTERM);
    process_->wait();
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  const TempDir& folder() const { return home_; }

 private:
  TempDir home_;
  std::unique_ptr<ChildProcess> process_;
};

// The window of WM_CLASS `window_class` the window manager sees (Tk's
// wrapper), as xdotool names it; "" while there is none.
inline std::string client_window(const std::string& window_class = "Tovaskel") {
  const ProgramResult found = run_program("xdotool", {"search", "--class", window_class});
  if (found.status != 0) return {};
  return found.output.substr(0, found.output.find('\n'));
}

// The frame the window manager put around that window (left, right, top,
// bottom); empty until it has.
inline std::vector<long> frame_extents(const std::string& window_class = "Tovaskel") {
  const std::string wrapper = client_window(window_class);
  if (wrapper.empty()) return {};
  const ProgramResult read = run_program("xprop", {"-id", wrapper, "-notype", "_NET_FRAME_EXTENTS"});
  const std::size_t equals = read.output.find(" = ");
  if (read.status != 0 || equals == std::string::npos) return {};
  std::vector<long> values;
  std::istringstream text(read.output.substr(equals + 3));
  for (std::string value; std::getline(text, value, ',');) values.push_back(std::stol(value));
  return values.size() == 4 ? values : std::vector<long>{};
}

}  // namespace brelquin
