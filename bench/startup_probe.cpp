#include "startup_probe.h"

#include "figures.h"
#include "scratch_dir.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "tk/interp.h"
#include "tk/tk_app.h"

#include <signal.h>
#include <tk.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace brelquin::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto POLL_PAUSE = std::chrono::milliseconds(2);
// A program without a mapped window by then counts as failed.
constexpr auto GIVE_UP_AFTER = std::chrono::seconds(30);

// Programs still starting when asked are asked again this often.
constexpr auto ASK_AGAIN_AFTER = std::chrono::milliseconds(10);

// Once process `pid` has answered (see app_of_pid.tcl), asks it whether its
// main window is mapped: "" until then, then its answer.
constexpr const char* PROBE_SCRIPT = R"tcl(
proc ::bench_ask {pid} {
  if {![info exists ::bench_app]} {
    set app [::app_of_pid::found $pid]
    if {$app eq ""} { return "" }
    set ::bench_app $app
  }
  if {[catch {send $::bench_app {winfo ismapped .}} mapped]} { return "" }
  return $mapped
}
)tcl";

}  // namespace

int run_startup_probe(const char* argv0, const std::vector<std::string>& command,
                      int rss_delay_ms) {
  tk::init_tcl_library(argv0);
  const tk::Interp tk(tk::create_tk_interp("BrelquinBenchProbe"));
  tk.call({"wm", "withdraw", "."});
  tk.call({"source", tk::Obj::text(BENCH_APP_OF_PID_TCL)});
  if (Tcl_Eval(tk.raw(), PROBE_SCRIPT) != TCL_OK) throw std::runtime_error("probe script failed");

  const ScratchDir home;
  EnvMap env = clean_subprocess_env();
  env["HOME"] = home.path();
  const std::vector<std::string> args(command.begin() + 1, command.end());

  const auto start = Clock::now();
  ChildProcess child = ChildProcess::spawn(command.front(), args, env);
  const std::string pid = std::to_string(child.pid());
  bool mapped = false;
  auto next_ask = start;
  while (!mapped && Clock::now() - start < GIVE_UP_AFTER) {
    if (Clock::now() >= next_ask) {
      tk.call({"::app_of_pid::ask_all"});
      next_ask = Clock::now() + ASK_AGAIN_AFTER;
    }
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
    mapped = tk.call({"::bench_ask", tk::Obj::text(pid)}).str() == "1";
    if (!mapped) std::this_thread::sleep_for(POLL_PAUSE);
  }
  const std::chrono::duration<double, std::milli> took = Clock::now() - start;
  if (mapped) {
    report("startup_ms", took.count());
    std::this_thread::sleep_for(std::chrono::milliseconds(rss_delay_ms));
    report("rss_idle_kib", static_cast<double>(resident_kib(child.pid())));
    // Most of the resident pages are shared libraries' code, which other
    // programs of the desktop map as well: the program's own share, and
    // what is its alone.
    report("pss_idle_kib", static_cast<double>(smaps_rollup_kib(child.pid(), "Pss")));
    report("private_dirty_idle_kib",
           static_cast<double>(smaps_rollup_kib(child.pid(), "Private_Dirty")));
  }
  ::kill(child.pid(), SIGTERM);
  child.wait();
  report("ok", mapped ? "1" : "0");
  if (!mapped) std::fprintf(stderr, "bench: %s never showed a mapped window\n", command.front().c_str());
  return mapped ? 0 : 1;
}

}  // namespace brelquin::bench
